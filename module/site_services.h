// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "tavro/com_ptr.h"
#include "src/shared/hmi_services.h"
#include "tavro/site.h"

#include <QString>

#include <memory>
#include <optional>

namespace tavro::module {

using namespace tavro::com;

// A site's answers as the module's code takes them. Every call that fails throws a Failure
// with the number, description and source the host gave.
class SiteAccess {
public:
    explicit SiteAccess(ITavroSite* site) : site_(ComPtr<ITavroSite>::share(site)) {}
    ITavroSite* site() const { return site_.get(); }

    std::unique_ptr<VariableService> variables() const;
    std::unique_ptr<ApplicationService> application() const;
    std::unique_ptr<ErrorSink> errorSink() const;
    std::unique_ptr<ProjectTexts> projectTexts() const;
    // The display language and texts by key; without a language service, 1033 and no texts.
    std::int32_t language() const;
    std::optional<QString> textForKey(const QString& key) const;
    void* parentWidget() const;
    std::optional<QString> ambientText(const char* name) const;
    std::optional<bool> ambientBoolean(const char* name) const;

private:
    ComPtr<ITavroSite> site_;
    mutable ComPtr<ITavroLanguage> language_;
    mutable bool languageAsked_ = false;
};

// Throws a Failure for a failed result, with what the callee put in the EXCEPINFO, which it
// frees. what names the call for a failure without a description. The failure is the HMI's,
// and is logged under its area.
void checkResult(HRESULT status, EXCEPINFO& failure, const char* what);

}  // namespace tavro::module

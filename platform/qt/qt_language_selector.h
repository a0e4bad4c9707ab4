// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/qt/panel_context.h"
#include "src/shared/controls.h"

namespace tavro::qt {

// VWSLangSelect: the host's current language and texts by key.
class QtLanguageSelector : public LanguageSelector {
public:
    explicit QtLanguageSelector(PanelContext& context) : context_(context) {}
    std::int32_t currentLanguage() override { return context_.texts ? context_.texts->language() : 1033; }
    QString languageText(const QString& key) override { return context_.texts ? context_.texts->textForKey(key) : key; }

private:
    PanelContext& context_;
};

}  // namespace tavro::qt

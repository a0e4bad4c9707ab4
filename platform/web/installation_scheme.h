// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/web/installation_pages.h"

#include <QWebEngineUrlSchemeHandler>

namespace tavro::web {

// Help pages are served through a URL scheme of our own, never as file:// URLs: a page, and
// everything it loads, comes from the files InstallationPages finds, when they are regular
// files (not a FIFO, a device or a folder), so that no page waits on a pipe. A file is read as
// the page takes it, never held whole.
class InstallationSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    // refused hears of every request that was not answered.
    InstallationSchemeHandler(InstallationPages pages, std::function<void(const QString&)> refused, QObject* parent);
    void requestStarted(QWebEngineUrlRequestJob* job) override;
    const InstallationPages& pages() const { return pages_; }

    // Must run before the web engine starts; later calls do nothing.
    static void registerScheme();

private:
    InstallationPages pages_;
    std::function<void(const QString&)> refused_;
};

}  // namespace tavro::web

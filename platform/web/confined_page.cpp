// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "platform/web/confined_page.h"

#include "platform/web/installation_scheme.h"

#include <QWebEngineDownloadRequest>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineSettings>

#include <algorithm>

namespace tavro::web {

namespace {

// The empty documents a frame starts with load nothing.
bool isEmptyDocument(const QUrl& url)
{
    // A fragment is not part of the path, so about:blank#top passes, while about:version does not.
    return url.scheme() == QLatin1String("about") &&
           (url.path() == QLatin1String("blank") || url.path() == QLatin1String("srcdoc"));
}

}  // namespace

// The handler is given the member refused_, because the parameter has been moved from by then. The
// interceptor keeps a reference to that same member, so refused_ must stay declared before
// interceptor_, which also makes it outlive the interceptor.
ConfinedProfile::ConfinedProfile(const QString& root, std::function<QString(const QString&, QString&)> resolve,
                                 std::function<void(const QString&)> refused, QObject* parent)
    : QWebEngineProfile(parent), refused_(std::move(refused)),
      handler_(new InstallationSchemeHandler(InstallationPages(root, std::move(resolve)), refused_, this))
{
    setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    // The engine knows this scheme only if registerScheme ran before it started.
    installUrlSchemeHandler(InstallationPages::scheme, handler_);
    setUrlRequestInterceptor(&interceptor_);
    connect(this, &QWebEngineProfile::downloadRequested, this, [this](QWebEngineDownloadRequest* download) {
        // refused_ may be empty, and calling an empty std::function throws; the download is
        // cancelled either way.
        if (refused_)
            refused_(QStringLiteral("%1 download refused").arg(download->url().toDisplayString()));
        download->cancel();
    });
}

QUrl ConfinedProfile::urlOf(const QString& fullPath) const { return handler_->pages().urlOf(fullPath); }

void ConfinedProfile::Interceptor::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    if (InstallationPages::serves(info.requestUrl()) || isEmptyDocument(info.requestUrl()))
        return;
    if (refused_)
        refused_(QStringLiteral("%1 is not a page of the installation").arg(info.requestUrl().toDisplayString()));
    info.block(true);
}

// log must hold a function, since it is called without a test; console may be empty. The settings
// belong to this page, not to the whole profile.
ConfinedPage::ConfinedPage(QWebEngineProfile* profile, std::function<void(const QString&)> log,
                           std::function<void(const QString&)> console, QObject* parent)
    : QWebEnginePage(profile, parent), log_(std::move(log)), console_(std::move(console))
{
    QWebEngineSettings* s = settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    // This covers windows a script opens without a user's action; one that follows a click can
    // still reach createWindow, which refuses it.
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    // Otherwise a file or link dropped on the view would start a navigation.
    s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    s->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
    s->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    connect(this, &QWebEnginePage::featurePermissionRequested, this, [this](const QUrl& origin, Feature feature) {
        log_(QStringLiteral("permission %1 for %2 denied").arg(int(feature)).arg(origin.toDisplayString()));
        // The denial has to be given explicitly, as the script's request waits for an answer.
        setFeaturePermission(origin, feature, PermissionDeniedByUser);
    });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this, [this](QWebEngineFileSystemAccessRequest request) {
        log_(QStringLiteral("file system access to %1 denied").arg(request.filePath().toDisplayString()));
        request.reject();
    });
}

bool ConfinedPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame)
{
    // Lets through the same URLs as the interceptor, but judges the navigation before any request
    // is made. The navigation type plays no part: a clicked link, a reload and a script's redirect
    // are treated alike. An https link followed inside an iframe is logged as a "frame navigation"
    // and the frame keeps its document.
    if (InstallationPages::serves(url) || isEmptyDocument(url))
        return true;
    log_(QStringLiteral("%1 navigation to %2 refused")
             .arg(isMainFrame ? QStringLiteral("page") : QStringLiteral("frame"), url.toDisplayString()));
    return false;
}

QWebEnginePage* ConfinedPage::createWindow(WebWindowType)
{
    log_(QStringLiteral("new window refused"));
    // Null tells the engine that no window was made; the current page stays as it is.
    return nullptr;
}

void ConfinedPage::javaScriptAlert(const QUrl&, const QString& text)
{
    // Returning is the answer: the script goes on at once, where the base class would show a modal
    // dialog.
    log_(QStringLiteral("alert answered: %1").arg(text));
}

bool ConfinedPage::javaScriptConfirm(const QUrl&, const QString& text)
{
    log_(QStringLiteral("confirm answered as cancelled: %1").arg(text));
    // The script's confirm() returns false.
    return false;
}

bool ConfinedPage::javaScriptPrompt(const QUrl&, const QString& text, const QString&, QString*)
{
    log_(QStringLiteral("prompt answered as cancelled: %1").arg(text));
    // With false the script's prompt() returns null, not an empty text, so the result parameter is
    // left unset.
    return false;
}

QStringList ConfinedPage::chooseFiles(FileSelectionMode, const QStringList&, const QStringList&)
{
    log_(QStringLiteral("file chooser answered with no file"));
    // An empty list counts as a cancelled chooser.
    return {};
}

void ConfinedPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                            const QString& sourceID)
{
    if (!console_)
        return;
    static const char* const levels[] = {"info", "warning", "error"};
    // The engine's levels run from 0 (info) to 2 (error) and index the array directly. The clamp
    // keeps any other value inside it: 3 would be reported as "error".
    const int index = std::clamp(int(level), 0, 2);
    console_(
        QStringLiteral("console %1: %2 (%3:%4)").arg(QLatin1String(levels[index]), message, sourceID).arg(lineNumber));
}

}  // namespace tavro::web

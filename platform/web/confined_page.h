// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>

#include <functional>

namespace tavro::web {

class InstallationSchemeHandler;

// A help page's own browser profile: private (nothing stored on disk), serving the
// installation through its scheme, with every other request blocked and every download
// cancelled. refused hears of each, with the reason.
class ConfinedProfile : public QWebEngineProfile {
public:
    ConfinedProfile(const QString& root, std::function<QString(const QString&, QString&)> resolve,
                    std::function<void(const QString&)> refused, QObject* parent);
    // The URL a page of the installation is loaded from; empty for a file outside it.
    QUrl urlOf(const QString& fullPath) const;

private:
    class Interceptor : public QWebEngineUrlRequestInterceptor {
    public:
        explicit Interceptor(std::function<void(const QString&)>& refused) : refused_(refused) {}
        void interceptRequest(QWebEngineUrlRequestInfo& info) override;

    private:
        std::function<void(const QString&)>& refused_;
    };
    std::function<void(const QString&)> refused_;
    Interceptor interceptor_{refused_};
    InstallationSchemeHandler* handler_;  // a child of the profile
};

// A help page with JavaScript on that cannot leave the installation: navigations to other
// schemes, new windows and pop-ups are refused; its dialogs never block the panel (alert,
// confirm and prompt are logged and answered as cancelled, a file chooser chooses nothing);
// permissions are denied. What its scripts write to the console goes to console.
class ConfinedPage : public QWebEnginePage {
public:
    ConfinedPage(QWebEngineProfile* profile, std::function<void(const QString&)> log,
                 std::function<void(const QString&)> console, QObject* parent);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl& origin, const QString& text) override;
    bool javaScriptConfirm(const QUrl& origin, const QString& text) override;
    bool javaScriptPrompt(const QUrl& origin, const QString& text, const QString& value, QString* result) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList& oldFiles,
                            const QStringList& acceptedMimeTypes) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                  const QString& sourceID) override;

private:
    std::function<void(const QString&)> log_;
    std::function<void(const QString&)> console_;
};

}  // namespace tavro::web

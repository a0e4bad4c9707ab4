// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/qt/qt_placed.h"
#include "platform/web/web_page_view.h"

#include <QElapsedTimer>
#include <QTimer>

#include <functional>
#include <memory>

namespace tavro::qt {

// The web browser on Qt WebEngine, which is loaded (from its plugin) and started only at the
// first Navigate, so that topics without a page pay nothing for it. Its pages are confined to
// the installation (see ConfinedPage). Download-complete follows the end of every load,
// successful or not; a load that has not ended within its time budget is stopped and counts
// as ended, so the help stays usable and the host can exit whatever the page does.
class QtWebBrowser : public QtPlaced<WebBrowser> {
public:
    static constexpr int loadBudgetMs = 10000;
    // Of each page, this many notes and this many console lines are logged; the rest is
    // counted, so that a page cannot flood the log.
    static constexpr int linesLoggedPerPage = 100;

    QtWebBrowser(PanelContext& context, QWidget* parent, const ChildSpec& spec);
    void Navigate(const QString& fullPath) override;
    void Stop() override;
    void Quit() override;
    void onDownloadComplete(std::function<void()> handler) override { downloadComplete_ = std::move(handler); }
    bool started() const { return view_ != nullptr; }
    // The page of the last Navigate, or empty.
    QString page() const { return page_; }
    bool loaded() const { return loaded_; }
    // Asks the page to tell when it has painted what it loaded (see WebPageView::whenLoadPainted),
    // for settled.
    void askWhenPainted();
    // Whether the page of the last Navigate has loaded and painted what it loaded: it told so,
    // asked by askWhenPainted, or, a page that does not tell, it has painted and not painted
    // again for ms.
    bool settled(int ms) const
    {
        return loaded_ && (loadPainted_ || (sincePaint_.isValid() && sincePaint_.elapsed() >= ms));
    }
    // How many times pages were refused or answered (requests outside the installation,
    // dialogs, windows, downloads, a load past its budget) in the browser's life. Each is
    // logged, as a warning of tavro.web, up to linesLoggedPerPage of each page.
    qint64 notes() const { return notes_; }

private:
    void note(const QString& what);
    void console(const QString& line);
    void finishLoad();

    std::unique_ptr<web::WebPageView> view_;
    QTimer budget_;
    QElapsedTimer sincePaint_;
    qint64 notes_ = 0;
    int notesOfPage_ = 0;
    int consoleLinesOfPage_ = 0;
    QString page_;
    bool quit_ = false;
    bool loaded_ = false;
    bool loadPainted_ = false;
    std::function<void()> downloadComplete_;
};

}  // namespace tavro::qt

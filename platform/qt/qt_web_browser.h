#pragma once

#include "platform/qt/qt_placed.h"
#include "platform/web/web_page_view.h"

#include <QStringList>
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

    QtWebBrowser(PanelContext& context, QWidget* parent, const ChildSpec& spec);
    void Navigate(const QString& fullPath) override;
    void Stop() override;
    void Quit() override;
    void onDownloadComplete(std::function<void()> handler) override { downloadComplete_ = std::move(handler); }
    bool started() const { return view_ != nullptr; }
    // The widget the page is painted through, or null before the first Navigate.
    QWidget* pageWidget() const { return view_ ? view_->paintedWidget() : nullptr; }
    // The page of the last Navigate, or empty.
    QString page() const { return page_; }
    bool loaded() const { return loaded_; }
    // What pages were refused or answered: requests outside the installation, dialogs,
    // windows, downloads, a load past its budget. Each is also logged.
    const QStringList& refusals() const { return refusals_; }

private:
    void note(const QString& what);
    void finishLoad();

    std::unique_ptr<web::WebPageView> view_;
    QTimer budget_;
    QStringList refusals_;
    QString page_;
    bool quit_ = false;
    bool loaded_ = false;
    std::function<void()> downloadComplete_;
};

}  // namespace tavro::qt

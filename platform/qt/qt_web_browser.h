#pragma once

#include "tavro/qt/qt_placed.h"

#include <QPointer>
#include <QWebEngineView>
#include <functional>

namespace tavro::qt {

// The web browser on Qt WebEngine, which starts only at the first Navigate so that topics
// without a page pay nothing for it. Download-complete follows the end of every load,
// successful or not.
class QtWebBrowser : public QtPlaced<WebBrowser> {
public:
    QtWebBrowser(PanelContext& context, QWidget* parent, const ChildSpec& spec);
    void Navigate(const QString& fullPath) override;
    void Stop() override;
    void Quit() override;
    void onDownloadComplete(std::function<void()> handler) override { downloadComplete_ = std::move(handler); }
    bool started() const { return view_ != nullptr; }
    // The page of the last Navigate, or empty.
    QString page() const { return page_; }
    bool loaded() const { return loaded_; }

private:
    QPointer<QWebEngineView> view_;
    QString page_;
    bool quit_ = false;
    bool loaded_ = false;
    bool probing_ = false;
    std::function<void()> downloadComplete_;
};

}  // namespace tavro::qt

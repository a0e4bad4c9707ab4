#include "tavro/qt/qt_web_browser.h"

#include "tavro/qt/qt_logging.h"

#include "tavro/shared/failure.h"

#include <QVBoxLayout>

#include <optional>

namespace tavro::qt {

QtWebBrowser::QtWebBrowser(PanelContext& context, QWidget* parent, const ChildSpec& spec)
    : QtPlaced(context, new QWidget(parent), spec)
{
    typeName_ = QStringLiteral("WebBrowser");
    auto* layout = new QVBoxLayout(widget_);
    layout->setContentsMargins(0, 0, 0, 0);
}

void QtWebBrowser::Navigate(const QString& fullPath)
{
    if (quit_)
        throw Failure(ObjectNotSet, QStringLiteral("the web browser has quit"), QStringLiteral("WebBrowser"));
    page_ = fullPath;
    loaded_ = false;
    // The engine starts with the first page, and says a good deal about it.
    std::optional<WebEngineDiagnostics> diagnostics;
    if (!view_) {
        diagnostics.emplace();
        view_.reset(webEnginePlugin()(widget_));
        widget_->layout()->addWidget(view_->widget());
        view_->onLoadFinished([this] {
            loaded_ = true;
            if (downloadComplete_)
                downloadComplete_();
        });
    }
    view_->load(fullPath);
}

void QtWebBrowser::Stop()
{
    if (quit_)
        throw Failure(ObjectNotSet, QStringLiteral("the web browser has quit"), QStringLiteral("WebBrowser"));
    if (view_)
        view_->stop();
}

void QtWebBrowser::Quit()
{
    if (quit_)
        throw Failure(ObjectNotSet, QStringLiteral("the web browser has quit"), QStringLiteral("WebBrowser"));
    quit_ = true;
    if (view_)
        view_->stop();
    // The view's widget goes with the next turn of the event loop, as the browser's own
    // widget would.
    view_.reset();
}

}  // namespace tavro::qt

// The web engine plugin: the only code that links the web engine.
#include "tavro/qt/web_page_view.h"

#include <QPointer>
#include <QUrl>
#include <QWebEngineView>

namespace tavro::qt {

namespace {

// The QWebEngineView belongs to its parent widget, which may delete it before this object goes.
// The QPointer then turns null: widget() returns null, and load and stop do nothing.
class WebEngineView : public WebPageView {
public:
    explicit WebEngineView(QWidget* parent) : view_(new QWebEngineView(parent))
    {
        // The success flag is ignored, since a failed load has ended as well.
        QObject::connect(view_, &QWebEngineView::loadFinished, view_, [this](bool) {
            if (loadFinished_)
                loadFinished_();
        });
    }
    ~WebEngineView() override
    {
        if (view_) {
            view_->stop();
            // The view goes in a later turn of the event loop, not within this destructor.
            view_->deleteLater();
        }
    }
    QWidget* widget() override { return view_; }
    QWidget* paintedWidget() override
    {
        if (!view_)
            return nullptr;
        // The engine draws in an inner widget that it makes the view's focus proxy; until there is
        // one, the view itself is returned.
        return view_->focusProxy() ? view_->focusProxy() : view_.data();
    }
    void load(const QString& fullPath) override
    {
        if (view_)
            view_->load(QUrl::fromLocalFile(fullPath));
    }
    void stop() override
    {
        if (view_)
            view_->stop();
    }
    void onLoadFinished(std::function<void()> handler) override { loadFinished_ = std::move(handler); }

private:
    QPointer<QWebEngineView> view_;
    std::function<void()> loadFinished_;
};

}  // namespace

}  // namespace tavro::qt

// C linkage keeps the symbol's name unmangled, so that it can be looked up by name. The parent
// owns the inner view only, not the object returned.
extern "C" __attribute__((visibility("default"))) tavro::qt::WebPageView* tavroMakeWebPageView(QWidget* parent)
{
    return new tavro::qt::WebEngineView(parent);
}

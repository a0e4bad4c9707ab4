// The web engine plugin: the only code that links the web engine.
#include "platform/web/web_page_view.h"

#include "platform/web/confined_page.h"
#include "platform/web/installation_scheme.h"
#include "platform/web/offline_engine.h"

#include <QChildEvent>
#include <QEvent>
#include <QPointer>
#include <QUrl>
#include <QWebEngineView>

namespace tavro::web {

namespace {

// Hears of the paints of a widget and of every widget that is later added inside it: the view
// paints its page through a widget of its own that it makes only when the page starts to
// render.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget* widget, std::function<void()>& painted) : QObject(widget), painted_(painted)
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && painted_)
            painted_();
        if (event->type() == QEvent::ChildAdded)
            if (QObject* child = static_cast<QChildEvent*>(event)->child(); child && child->isWidgetType())
                child->installEventFilter(this);
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()>& painted_;
};

class WebEngineView : public WebPageView {
public:
    WebEngineView(QWidget* parent, const PageConfinement& confinement)
        : view_(new QWebEngineView(parent)), note_(confinement.note)
    {
        // Made after the view, so that the page goes before the profile it uses.
        profile_ = new ConfinedProfile(confinement.root, confinement.resolve, confinement.note, parent);
        view_->setPage(new ConfinedPage(profile_, confinement.note, confinement.console, view_));
        watch_ = new PaintWatch(view_, painted_);
        loadConnection_ = QObject::connect(view_, &QWebEngineView::loadFinished, view_, [this](bool) {
            if (loadFinished_)
                loadFinished_();
        });
    }
    ~WebEngineView() override
    {
        // The view goes later; nothing it does from now on reaches this object.
        QObject::disconnect(loadConnection_);
        delete watch_;
        if (view_) {
            view_->stop();
            view_->deleteLater();
        }
        if (profile_)
            profile_->deleteLater();
    }
    QWidget* widget() override { return view_; }
    void load(const QString& fullPath) override
    {
        if (!view_ || !profile_)
            return;
        const QUrl url = profile_->urlOf(fullPath);
        if (url.isEmpty()) {
            note_(QStringLiteral("%1 is not in the installation").arg(fullPath));
            return;
        }
        view_->load(url);
    }
    void stop() override
    {
        if (view_)
            view_->stop();
    }
    void onLoadFinished(std::function<void()> handler) override { loadFinished_ = std::move(handler); }
    void onPainted(std::function<void()> handler) override { painted_ = std::move(handler); }

private:
    QPointer<QWebEngineView> view_;
    QPointer<ConfinedProfile> profile_;
    std::function<void(const QString&)> note_;
    std::function<void()> loadFinished_;
    std::function<void()> painted_;
    QPointer<PaintWatch> watch_;  // a child of the view, calls painted_
    QMetaObject::Connection loadConnection_;
};

}  // namespace

}  // namespace tavro::web

extern "C" __attribute__((visibility("default"))) tavro::web::WebPageView*
tavroMakeWebPageView(QWidget* parent, const tavro::web::PageConfinement& confinement)
{
    // The engine has not started yet: it starts with the first view.
    tavro::web::InstallationSchemeHandler::registerScheme();
    tavro::web::keepTheEngineOffline();
    return new tavro::web::WebEngineView(parent, confinement);
}

// The web engine plugin: the only code that links the web engine.
#include "platform/web/web_page_view.h"

#include "platform/web/confined_page.h"
#include "platform/web/installation_scheme.h"

#include <QPointer>
#include <QUrl>
#include <QWebEngineView>

namespace tavro::web {

namespace {

class WebEngineView : public WebPageView {
public:
    WebEngineView(QWidget* parent, const PageConfinement& confinement)
        : view_(new QWebEngineView(parent)), note_(confinement.note)
    {
        // Made after the view, so that the page goes before the profile it uses.
        profile_ = new ConfinedProfile(confinement.root, confinement.resolve, confinement.note, parent);
        view_->setPage(new ConfinedPage(profile_, confinement.note, view_));
        QObject::connect(view_, &QWebEngineView::loadFinished, view_, [this](bool) {
            if (loadFinished_)
                loadFinished_();
        });
    }
    ~WebEngineView() override
    {
        if (view_) {
            view_->stop();
            view_->deleteLater();
        }
        if (profile_)
            profile_->deleteLater();
    }
    QWidget* widget() override { return view_; }
    QWidget* paintedWidget() override
    {
        if (!view_)
            return nullptr;
        return view_->focusProxy() ? view_->focusProxy() : view_.data();
    }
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

private:
    QPointer<QWebEngineView> view_;
    QPointer<ConfinedProfile> profile_;
    std::function<void(const QString&)> note_;
    std::function<void()> loadFinished_;
};

}  // namespace

}  // namespace tavro::web

extern "C" __attribute__((visibility("default"))) tavro::web::WebPageView*
tavroMakeWebPageView(QWidget* parent, const tavro::web::PageConfinement& confinement)
{
    // The engine has not started yet: it starts with the first view.
    tavro::web::InstallationSchemeHandler::registerScheme();
    return new tavro::web::WebEngineView(parent, confinement);
}

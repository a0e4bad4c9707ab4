// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// The web engine plugin: the only code that links the web engine.
#include "platform/web/web_page_view.h"

#include "platform/web/confined_page.h"
#include "platform/web/installation_scheme.h"
#include "platform/web/offline_engine.h"

#include <QChildEvent>
#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QUrl>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <utility>

namespace tavro::web {

namespace {

// Hears of the paints of a widget and of every widget that is later added inside it: the view
// paints its page through a widget of its own that it makes only when the page starts to
// render.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget* widget, std::function<void()> painted) : QObject(widget), painted_(std::move(painted))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted_();
        if (event->type() == QEvent::ChildAdded)
            if (QObject* child = static_cast<QChildEvent*>(event)->child(); child && child->isWidgetType())
                child->installEventFilter(this);
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> painted_;
};

// The engine paints a page in its own processes and hands the view its frames later, in turn.
// To know when the frame that shows what a page loaded is on the screen, the page is asked for
// a mark of one pixel over the view's corner once its fonts are ready and its loaded pictures
// decoded (the scripts run in a world of their own, beside the page's): the frame that shows the
// mark comes after every frame of the page before it, and the frame after the mark is taken away
// again is the page as it stays.
constexpr QRgb markColour = 0xfffe01fd;
const QString showMark = QStringLiteral(
    "(() => {"
    "  const documents = [document];"
    "  for (const frame of document.querySelectorAll('iframe, frame'))"
    "    try { if (frame.contentDocument) documents.push(frame.contentDocument); } catch (e) {}"
    "  const ready = documents.map(d => d.fonts.ready);"
    "  for (const d of documents)"
    "    for (const image of d.images)"
    "      if (image.complete) ready.push(image.decode().catch(() => {}));"
    "  Promise.all(ready).then(() => {"
    "    window.tavroMark = document.createElement('tavro-mark');"
    "    window.tavroMark.style.cssText = 'all: initial; position: fixed; left: 0; top: 0; width: 1px; height: 1px;"
    " z-index: 2147483647; pointer-events: none; background: #fe01fd';"
    "    document.documentElement.appendChild(window.tavroMark);"
    "  });"
    "})()");
const QString hideMark = QStringLiteral("window.tavroMark && window.tavroMark.remove()");

class WebEngineView : public WebPageView {
public:
    WebEngineView(QWidget* parent, const PageConfinement& confinement)
        : view_(new QWebEngineView(parent)), note_(confinement.note)
    {
        // Made after the view, so that the page goes before the profile it uses.
        profile_ = new ConfinedProfile(confinement.root, confinement.resolve, confinement.note, parent);
        view_->setPage(new ConfinedPage(profile_, confinement.note, confinement.console, view_));
        watch_ = new PaintWatch(view_, [this] { paintedNow(); });
        loadConnection_ = QObject::connect(view_, &QWebEngineView::loadFinished, view_, [this](bool ok) {
            loaded_ = ok;
            if (ok && loadPainted_)
                askForTheMark();
            if (loadFinished_)
                loadFinished_();
        });
        startConnection_ = QObject::connect(view_, &QWebEngineView::loadStarted, view_, [this] {
            loaded_ = false;
            mark_ = Mark::None;
        });
    }
    ~WebEngineView() override
    {
        // The view goes later; nothing it does from now on reaches this object.
        QObject::disconnect(loadConnection_);
        QObject::disconnect(startConnection_);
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
    void whenLoadPainted(std::function<void()> painted) override
    {
        loadPainted_ = std::move(painted);
        if (loaded_ && mark_ == Mark::None)
            askForTheMark();
    }

private:
    enum class Mark { None, Asked, Shown };

    void askForTheMark()
    {
        mark_ = Mark::Asked;
        view_->page()->runJavaScript(showMark, QWebEngineScript::ApplicationWorld);
    }

    void paintedNow()
    {
        if (grabbing_)
            return;
        if (painted_)
            painted_();
        if (mark_ != Mark::None && !checkQueued_) {
            checkQueued_ = true;
            QMetaObject::invokeMethod(
                watch_,
                [this] {
                    checkQueued_ = false;
                    checkMark();
                },
                Qt::QueuedConnection);
        }
    }

    // After a paint: whether the view shows the mark now.
    void checkMark()
    {
        if (!view_ || mark_ == Mark::None)
            return;
        grabbing_ = true;
        const bool marked = view_->grab(QRect(0, 0, 1, 1)).toImage().pixel(0, 0) == markColour;
        grabbing_ = false;
        if (mark_ == Mark::Asked && marked) {
            mark_ = Mark::Shown;
            view_->page()->runJavaScript(hideMark, QWebEngineScript::ApplicationWorld);
        } else if (mark_ == Mark::Shown && !marked) {
            mark_ = Mark::None;
            if (const auto painted = std::exchange(loadPainted_, nullptr))
                painted();
        }
    }

    QPointer<QWebEngineView> view_;
    QPointer<ConfinedProfile> profile_;
    std::function<void(const QString&)> note_;
    std::function<void()> loadFinished_;
    std::function<void()> painted_;
    std::function<void()> loadPainted_;
    QPointer<PaintWatch> watch_;  // a child of the view, calls paintedNow
    QMetaObject::Connection loadConnection_, startConnection_;
    bool loaded_ = false;  // the last load has ended well
    Mark mark_ = Mark::None;
    bool checkQueued_ = false;
    bool grabbing_ = false;  // paints of its own grabs are no paints of the page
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

#include "qt_media.h"

#include "failure.h"

#include <QMediaMetaData>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoSink>
#include <QWebEngineView>

namespace tavro::qt {

namespace {

std::int32_t playerState(QMediaPlayer::PlaybackState s)
{
    switch (s) {
    case QMediaPlayer::PlayingState: return 2;
    case QMediaPlayer::PausedState: return 1;
    case QMediaPlayer::StoppedState: break;
    }
    return 0;
}

}  // namespace

QtVideoPlayer::QtVideoPlayer(PanelContext& context, QWidget* parent, const ChildSpec& spec)
    : QtPlaced(context, new QVideoWidget(parent), spec), view_(static_cast<QVideoWidget*>(widget_.data()))
{
    typeName_ = QStringLiteral("ActiveMovie");
    view_->setAspectRatioMode(Qt::IgnoreAspectRatio);
    player_ = new QMediaPlayer(view_);
    player_->setVideoOutput(view_);
    QObject::connect(player_, &QMediaPlayer::mediaStatusChanged, view_, [this](QMediaPlayer::MediaStatus status) {
        if (opened_ || (status != QMediaPlayer::LoadedMedia && status != QMediaPlayer::BufferedMedia))
            return;
        opened_ = true;
        natural_ = player_->metaData().value(QMediaMetaData::Resolution).toSize();
        if (openComplete_)
            openComplete_();
    });
    QObject::connect(view_->videoSink(), &QVideoSink::videoSizeChanged, view_, [this] {
        if (!natural_.isValid() || natural_.isEmpty())
            natural_ = view_->videoSink()->videoSize();
    });
    QObject::connect(player_, &QMediaPlayer::playbackStateChanged, view_, [this](QMediaPlayer::PlaybackState s) {
        const std::int32_t old = state_;
        state_ = playerState(s);
        if (state_ == 0 && fullScreen_)
            showFullScreen(false);
        if (stateChange_ && old != state_)
            stateChange_(old, state_);
    });
}

void QtVideoPlayer::setFileName(const QString& fullPath)
{
    fileName_ = fullPath;
    opened_ = false;
    natural_ = QSize();
    player_->setSource(QUrl::fromLocalFile(fullPath));
}

void QtVideoPlayer::setMovieWindowSize(int size)
{
    // 0 is the video's natural size; the other sizes are multiples the panel does not use.
    if (size != 0)
        throw Failure(380, QStringLiteral("Invalid property value: MovieWindowSize %1").arg(size), QStringLiteral("ActiveMovie"));
    if (natural_.isValid() && !natural_.isEmpty()) {
        width_ = natural_.width() * context_.twipsPerPixel;
        height_ = natural_.height() * context_.twipsPerPixel;
        place();
    }
}

void QtVideoPlayer::setFullScreenMode(bool on) { fullScreen_ = on; }

void QtVideoPlayer::showFullScreen(bool on)
{
    if (!view_)
        return;
    if (on && view_->parentWidget()) {
        view_->setGeometry(view_->parentWidget()->rect());
        view_->raise();
    } else {
        place();
    }
}

void QtVideoPlayer::Run()
{
    showFullScreen(fullScreen_);
    player_->play();
}

void QtVideoPlayer::Stop()
{
    player_->stop();
    showFullScreen(false);
}

QJsonObject QtVideoPlayer::describe() const
{
    QJsonObject o = QtPlaced::describe();
    o.insert("fileName", fileName_);
    o.insert("opened", opened_);
    o.insert("state", state_);
    return o;
}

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
    if (!view_) {
        view_ = new QWebEngineView(widget_);
        widget_->layout()->addWidget(view_);
        QObject::connect(view_, &QWebEngineView::loadFinished, view_, [this](bool) {
            loaded_ = true;
            if (downloadComplete_)
                downloadComplete_();
        });
    }
    view_->load(QUrl::fromLocalFile(fullPath));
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
    if (view_) {
        view_->stop();
        view_->deleteLater();
    }
}

QJsonObject QtWebBrowser::describe() const
{
    QJsonObject o = QtPlaced::describe();
    o.insert("page", page_.isEmpty() ? QJsonValue() : QJsonValue(page_));
    o.insert("loaded", loaded_);
    return o;
}

}  // namespace tavro::qt

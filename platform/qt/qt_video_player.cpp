#include "platform/qt/qt_video_player.h"

#include "src/shared/failure.h"

#include <QMediaMetaData>
#include <QUrl>
#include <QVideoSink>

namespace tavro::qt {

namespace {

std::int32_t playerState(QMediaPlayer::PlaybackState s)
{
    switch (s) {
    case QMediaPlayer::PlayingState: return static_cast<std::int32_t>(PlayerState::Running);
    case QMediaPlayer::PausedState: return static_cast<std::int32_t>(PlayerState::Paused);
    case QMediaPlayer::StoppedState: break;
    }
    return static_cast<std::int32_t>(PlayerState::Stopped);
}

}  // namespace

QtVideoPlayer::QtVideoPlayer(PanelContext& context, QWidget* parent, const ChildSpec& spec)
    : QtPlaced(context, new VideoFrameWidget(parent), spec), view_(static_cast<VideoFrameWidget*>(widget_.data()))
{
    typeName_ = QStringLiteral("ActiveMovie");
    view_->onClick = [this] { leaveFullScreen(); };
}

void QtVideoPlayer::learnSize(const QSize& size)
{
    if (size.isValid() && !size.isEmpty() && (!natural_.isValid() || natural_.isEmpty()))
        natural_ = size;
}

void QtVideoPlayer::reportOpen()
{
    if (opened_ || !loaded_ || !natural_.isValid() || natural_.isEmpty())
        return;
    if (probing_) {
        player_->stop();
        probing_ = false;
    }
    opened_ = true;
    if (openComplete_)
        openComplete_();
}

void QtVideoPlayer::makePlayer()
{
    if (player_ || !view_)
        return;
    view_->makePlayer();
    player_ = view_->player();
    // The file counts as open when it is loaded and its picture size is known, so that the
    // natural size is there when the control asks for it.
    QObject::connect(player_, &QMediaPlayer::mediaStatusChanged, view_, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia) {
            loaded_ = true;
            learnSize(player_->metaData().value(QMediaMetaData::Resolution).toSize());
            for (const QMediaMetaData& track : player_->videoTracks())
                learnSize(track.value(QMediaMetaData::Resolution).toSize());
            // Without a size from the file's description, decode the first picture: pausing
            // a stopped player prerolls it. The operator sees none of this.
            if (!opened_ && (!natural_.isValid() || natural_.isEmpty()) && !probing_) {
                probing_ = true;
                player_->pause();
            }
            reportOpen();
        }
    });
    // Queued: the sink holds its lock while it signals.
    QObject::connect(
        view_->sink(), &QVideoSink::videoSizeChanged, view_,
        [this] {
            if (view_)
                learnSize(view_->sink()->videoSize());
            reportOpen();
        },
        Qt::QueuedConnection);
    // Told once per file: a file the machine cannot decode fails at every attempt to play it.
    QObject::connect(player_, &QMediaPlayer::errorOccurred, view_,
                     [this](QMediaPlayer::Error error, const QString& why) {
                         if (failed_ || error == QMediaPlayer::NoError)
                             return;
                         failed_ = true;
                         // 321: invalid file format; 75: file access error.
                         const std::int32_t number = error == QMediaPlayer::FormatError ? 321 : 75;
                         if (error_)
                             error_(number, QStringLiteral("cannot play the video %1: %2").arg(fileName_, why),
                                    QStringLiteral("ActiveMovie"));
                     });
    QObject::connect(player_, &QMediaPlayer::playbackStateChanged, view_, [this](QMediaPlayer::PlaybackState s) {
        if (probing_)
            return;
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
    makePlayer();
    fileName_ = fullPath;
    opened_ = false;
    loaded_ = false;
    probing_ = false;
    failed_ = false;
    natural_ = QSize();
    if (player_)
        player_->setSource(QUrl::fromLocalFile(fullPath));
}

void QtVideoPlayer::setMovieWindowSize(int size)
{
    // 0 is the video's natural size; the other sizes are multiples the panel does not use.
    if (size != 0)
        throw Failure(InvalidPropertyValue, QStringLiteral("Invalid property value: MovieWindowSize %1").arg(size),
                      QStringLiteral("ActiveMovie"), lcMedia);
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
    covering_ = on && view_->parentWidget();
    if (covering_) {
        view_->setGeometry(view_->parentWidget()->rect());
        view_->raise();
    } else {
        place();
    }
}

void QtVideoPlayer::leaveFullScreen()
{
    if (!covering_)
        return;
    setFullScreenMode(false);
    Run();
}

void QtVideoPlayer::Run()
{
    showFullScreen(fullScreen_);
    started_ = true;
    if (view_)
        picturesAtRun_ = view_->pictures();
    if (player_)
        player_->play();
}

void QtVideoPlayer::Stop()
{
    started_ = false;
    if (player_)
        player_->stop();
    showFullScreen(false);
}

}  // namespace tavro::qt

// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "platform/qt/qt_video_player.h"

#include "platform/qt/plugin_entry.h"
#include "src/shared/failure.h"
#include "src/shared/outside_file.h"

#include <QEvent>

namespace tavro::qt {

namespace {

std::int32_t playerState(media::PlaybackState s)
{
    switch (s) {
    case media::PlaybackState::Playing: return static_cast<std::int32_t>(PlayerState::Running);
    case media::PlaybackState::Paused: return static_cast<std::int32_t>(PlayerState::Paused);
    case media::PlaybackState::Stopped: break;
    }
    return static_cast<std::int32_t>(PlayerState::Stopped);
}

bool usable(const QSize& size) { return size.isValid() && !size.isEmpty(); }

// Runs then once, after the first paint of a widget: queued behind that paint.
class AfterFirstPaint : public QObject {
public:
    AfterFirstPaint(QWidget& widget, std::function<void()> then) : QObject(&widget), then_(std::move(then))
    {
        widget.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this,
                [this] {
                    const auto then = std::move(then_);
                    deleteLater();
                    then();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<void()> then_;
};

}  // namespace

QtVideoPlayer::QtVideoPlayer(PanelContext& context, QWidget* parent, const ChildSpec& spec)
    : QtPlaced(context, new VideoFrameWidget(parent), spec), view_(static_cast<VideoFrameWidget*>(widget_.data()))
{
    typeName_ = QStringLiteral("ActiveMovie");
    view_->onClick = [this] { leaveFullScreen(); };
}

// The playback goes first: nothing it does from now on reaches this object.
QtVideoPlayer::~QtVideoPlayer()
{
    delete firstPaint_;
    playback_.reset();
}

void QtVideoPlayer::openAfterFirstPaintOf(QWidget& screen)
{
    delete firstPaint_;
    firstPaint_ = new AfterFirstPaint(screen, [this] {
        firstPaint_.clear();
        if (!fileName_.isEmpty())
            open();
    });
}

void QtVideoPlayer::learnSize(const QSize& size)
{
    if (usable(size) && !usable(natural_))
        natural_ = size;
}

void QtVideoPlayer::reportOpen()
{
    if (opened_ || !loaded_ || !usable(natural_))
        return;
    if (probing_) {
        playback_->stop();
        probing_ = false;
    }
    opened_ = true;
    if (openComplete_)
        openComplete_();
}

void QtVideoPlayer::makePlayback()
{
    media::PlaybackEvents events;
    // The file counts as open when it is loaded and its picture size is known, so that the
    // natural size is there when the control asks for it.
    events.loaded = [this](QSize described) { loaded(described); };
    events.pictureSize = [this](QSize decoded) {
        if (view_)
            learnSize(decoded);
        reportOpen();
    };
    events.picture = [this](const QImage& picture) {
        if (view_)
            view_->showPicture(picture);
    };
    // 321: invalid file format; 75: file access error.
    events.failed = [this](bool formatError, const QString& why) {
        failed(formatError ? 321 : 75, why, QStringLiteral("cannot play the video %1: %2").arg(fileName_, why));
    };
    events.stateChanged = [this](media::PlaybackState s) { stateChanged(s); };
    const auto make = pluginEntry<media::MakeVideoPlayback>(context_.mediaPlugin, media::makeVideoPlaybackName,
                                                            QStringLiteral("the video player"),
                                                            QStringLiteral("ActiveMovie"), lcMedia);
    playback_.reset(make(events));
}

void QtVideoPlayer::loaded(const QSize& described)
{
    loaded_ = true;
    learnSize(described);
    // Without a size from the file's description, decode the first picture: pausing a
    // stopped player prerolls it. The operator sees none of this.
    if (!opened_ && !usable(natural_) && !probing_) {
        probing_ = true;
        playback_->pause();
    }
    reportOpen();
}

// Told once per file: a file the machine cannot decode fails at every attempt to play it.
void QtVideoPlayer::failed(std::int32_t number, const QString& why, const QString& description)
{
    if (failed_)
        return;
    failed_ = true;
    failure_ = why;
    if (error_)
        error_(number, description, QStringLiteral("ActiveMovie"));
}

void QtVideoPlayer::stateChanged(media::PlaybackState s)
{
    if (probing_)
        return;
    const std::int32_t old = state_;
    state_ = playerState(s);
    if (state_ == 0 && fullScreen_)
        showFullScreen(false);
    if (stateChange_ && old != state_)
        stateChange_(old, state_);
}

void QtVideoPlayer::open()
{
    if (!view_)
        return;
    // A video passes the reader a picture passes: a regular file of the installation after
    // every link, of a size a file of it may have. The player then opens it by the name the
    // reader found, and a refused video is a file access error like one the player cannot read.
    const OutsideFile file(fileName_, FileKind::InstallationFile, context_.installationRoot);
    if (!file.isOpen()) {
        failed(75, file.why(), QStringLiteral("cannot play the video %1: %2").arg(fileName_, file.why()));
        return;
    }
    if (!playback_) {
        try {
            makePlayback();
        } catch (const Failure& f) {
            failed(f.number(), f.description(), f.description());
            return;
        }
    }
    playback_->open(file.realPath());
}

void QtVideoPlayer::setFileName(const QString& fullPath)
{
    fileName_ = fullPath;
    opened_ = false;
    loaded_ = false;
    probing_ = false;
    failed_ = false;
    failure_.clear();
    natural_ = QSize();
    if (!firstPaint_)
        open();
}

void QtVideoPlayer::setMovieWindowSize(int size)
{
    // 0 is the video's natural size; the other sizes are multiples the panel does not use.
    if (size != 0)
        throw Failure(InvalidPropertyValue, QStringLiteral("Invalid property value: MovieWindowSize %1").arg(size),
                      QStringLiteral("ActiveMovie"), lcMedia);
    if (usable(natural_)) {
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
    if (playback_)
        playback_->play();
}

void QtVideoPlayer::Stop()
{
    started_ = false;
    if (playback_)
        playback_->stop();
    showFullScreen(false);
}

}  // namespace tavro::qt

/*
 * Adapts Qt's media player and web view to the panel's video and browser controls. A video opens
 * in steps: setFileName() loads it, the player's signals tell that it is loaded and how large its
 * picture is, and reportOpen() informs the control once both are known. Decoded frames go from the
 * sink through pictureOf() to the widget, which keeps the latest one and paints it. The browser
 * makes its view at the first Navigate() and refuses commands after Quit().
 */
#include "tavro/qt/qt_media.h"

#include "tavro/shared/failure.h"

#include <QMediaMetaData>
#include <QPainter>
#include <QVideoFrame>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoSink>
#include <QWebEngineView>

namespace tavro::qt {

namespace {

// A decoded frame as a picture. The planar formats the decoders hand out are converted here
// (BT.601); Qt's own conversion is used only for the rest.
QImage pictureOf(const QVideoFrame& source)
{
    // map() is not const, so it is called on a copy, which shares the frame's buffer.
    QVideoFrame frame(source);
    if (!frame.isValid() || !frame.map(QVideoFrame::ReadOnly))
        return QImage();
    const int w = frame.width(), h = frame.height();
    const auto format = frame.pixelFormat();
    QImage out;
    if (format == QVideoFrameFormat::Format_YUV420P || format == QVideoFrameFormat::Format_NV12) {
        out = QImage(w, h, QImage::Format_RGB32);
        const bool nv12 = format == QVideoFrameFormat::Format_NV12;
        for (int y = 0; y < h; ++y) {
            const uchar* Y = frame.bits(0) + y * frame.bytesPerLine(0);
            const uchar* U = frame.bits(1) + (y / 2) * frame.bytesPerLine(1);
            // NV12 keeps U and V interleaved in plane 1, so V starts one byte after U and pixels 4
            // and 5 both read the pair at byte 4. YUV420P has a plane for each. Either way two
            // rows and two columns share one colour sample.
            const uchar* V = nv12 ? U + 1 : frame.bits(2) + (y / 2) * frame.bytesPerLine(2);
            auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const int c = Y[x] - 16, d = (nv12 ? U[(x / 2) * 2] : U[x / 2]) - 128,
                          e = (nv12 ? V[(x / 2) * 2] : V[x / 2]) - 128;
                // Fixed-point factors scaled by 256, with 128 added for rounding. With neutral
                // colour (d = e = 0), Y = 16 gives 0 and Y = 235 gives (298 * 219 + 128) >> 8 =
                // 255. The clamp catches values outside that range.
                line[x] = qRgb(std::clamp((298 * c + 409 * e + 128) >> 8, 0, 255),
                               std::clamp((298 * c - 100 * d - 208 * e + 128) >> 8, 0, 255),
                               std::clamp((298 * c + 516 * d + 128) >> 8, 0, 255));
            }
        }
    }
    frame.unmap();
    // Still null here means another pixel format, which Qt converts from the source after the
    // mapping is released.
    return out.isNull() ? source.toImage() : out;
}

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

VideoFrameWidget::VideoFrameWidget(QWidget* parent)
    : QWidget(parent), player_(new QMediaPlayer(this)), sink_(new QVideoSink(this))
{
    player_->setVideoSink(sink_);
    connect(sink_, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        frame_ = pictureOf(frame);
        update();
    });
}

VideoFrameWidget::~VideoFrameWidget()
{
    // The pipeline goes down with the file closed and the sink still there.
    player_->stop();
    player_->setSource(QUrl());
    delete player_;
}

void VideoFrameWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!frame_.isNull())
        p.drawImage(rect(), frame_);
}

QtVideoPlayer::QtVideoPlayer(PanelContext& context, QWidget* parent, const ChildSpec& spec)
    : QtPlaced(context, new VideoFrameWidget(parent), spec), view_(static_cast<VideoFrameWidget*>(widget_.data()))
{
    typeName_ = QStringLiteral("ActiveMovie");
    player_ = view_->player();
    // The file counts as open when it is loaded and its picture size is known, so that the
    // natural size is there when the control asks for it.
    QObject::connect(player_, &QMediaPlayer::mediaStatusChanged, view_, [this](QMediaPlayer::MediaStatus status) {
        // The first usable size wins in learnSize(), so the file's own description takes
        // precedence over its tracks.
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
    QObject::connect(player_, &QMediaPlayer::playbackStateChanged, view_, [this](QMediaPlayer::PlaybackState s) {
        // The pause and stop of the size probe are internal, so neither state_ nor the handler
        // learns of them.
        if (probing_)
            return;
        const std::int32_t old = state_;
        state_ = playerState(s);
        // A video that ends by itself also leaves full screen here, before the handler is told of
        // the stop.
        if (state_ == 0 && fullScreen_)
            showFullScreen(false);
        if (stateChange_ && old != state_)
            stateChange_(old, state_);
    });
}

// Keeps the first usable size until setFileName() clears it; later or empty sizes are ignored.
void QtVideoPlayer::learnSize(const QSize& size)
{
    if (size.isValid() && !size.isEmpty() && (!natural_.isValid() || natural_.isEmpty()))
        natural_ = size;
}

// Called whenever a part of the opening completes, in either order. A file loaded without a size
// returns early here; when 640 by 360 arrives later, the next call reports it.
void QtVideoPlayer::reportOpen()
{
    if (opened_ || !loaded_ || !natural_.isValid() || natural_.isEmpty())
        return;
    // probing_ is cleared after stop(), so that a state change signalled during the stop is still
    // ignored.
    if (probing_) {
        player_->stop();
        probing_ = false;
    }
    // Set before the handler runs, so that a call arriving from within it cannot report the same
    // file twice.
    opened_ = true;
    if (openComplete_)
        openComplete_();
}

void QtVideoPlayer::setFileName(const QString& fullPath)
{
    fileName_ = fullPath;
    // All that is known of the previous file is cleared before the new source is set, as the
    // player's signals may follow at once. A size left in natural_ would stick, because
    // learnSize() does not replace a usable one.
    opened_ = false;
    loaded_ = false;
    probing_ = false;
    natural_ = QSize();
    player_->setSource(QUrl::fromLocalFile(fullPath));
}

void QtVideoPlayer::setMovieWindowSize(int size)
{
    // 0 is the video's natural size; the other sizes are multiples the panel does not use.
    if (size != 0)
        throw Failure(380, QStringLiteral("Invalid property value: MovieWindowSize %1").arg(size), QStringLiteral("ActiveMovie"));
    // Before the size is known the control keeps its geometry. At 15 twips per pixel, a video 640
    // pixels wide gets a width of 9600.
    if (natural_.isValid() && !natural_.isEmpty()) {
        width_ = natural_.width() * context_.twipsPerPixel;
        height_ = natural_.height() * context_.twipsPerPixel;
        place();
    }
}

// Only recorded: the view covers its parent at the next Run().
void QtVideoPlayer::setFullScreenMode(bool on) { fullScreen_ = on; }

void QtVideoPlayer::showFullScreen(bool on)
{
    if (!view_)
        return;
    // Sets the widget's pixels directly and leaves the stored twips alone, so that place() can
    // bring it back to its old position.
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

// The view and its connection are made once and reused by later calls. loaded_ is reset before
// each load and means that loading has ended, even if it failed.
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
    // Quitting is final: the flag blocks further calls while the view still exists. deleteLater()
    // lets Quit() be called from the download-complete handler, which runs inside a signal of that
    // view.
    quit_ = true;
    if (view_) {
        view_->stop();
        view_->deleteLater();
    }
}

QJsonObject QtWebBrowser::describe() const
{
    QJsonObject o = QtPlaced::describe();
    // Before the first Navigate() the page is described as JSON null.
    o.insert("page", page_.isEmpty() ? QJsonValue() : QJsonValue(page_));
    o.insert("loaded", loaded_);
    return o;
}

}  // namespace tavro::qt

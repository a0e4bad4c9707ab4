// The media plugin: the only code that links Qt Multimedia.
#include "platform/media/video_playback.h"

#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>
#include <memory>

namespace tavro::media {

namespace {

// A decoded frame as a picture. The planar formats the decoders hand out are converted here
// (BT.601); Qt's own conversion is used only for the rest.
QImage pictureOf(const QVideoFrame& source)
{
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
            const uchar* V = nv12 ? U + 1 : frame.bits(2) + (y / 2) * frame.bytesPerLine(2);
            auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const int c = Y[x] - 16, d = (nv12 ? U[(x / 2) * 2] : U[x / 2]) - 128,
                          e = (nv12 ? V[(x / 2) * 2] : V[x / 2]) - 128;
                line[x] = qRgb(std::clamp((298 * c + 409 * e + 128) >> 8, 0, 255),
                               std::clamp((298 * c - 100 * d - 208 * e + 128) >> 8, 0, 255),
                               std::clamp((298 * c + 516 * d + 128) >> 8, 0, 255));
            }
        }
    }
    frame.unmap();
    return out.isNull() ? source.toImage() : out;
}

PlaybackState stateOf(QMediaPlayer::PlaybackState s)
{
    switch (s) {
    case QMediaPlayer::PlayingState: return PlaybackState::Playing;
    case QMediaPlayer::PausedState: return PlaybackState::Paused;
    case QMediaPlayer::StoppedState: break;
    }
    return PlaybackState::Stopped;
}

bool usable(const QSize& size) { return size.isValid() && !size.isEmpty(); }

class MultimediaPlayback : public VideoPlayback {
public:
    explicit MultimediaPlayback(const PlaybackEvents& events)
        : events_(events), player_(std::make_unique<QMediaPlayer>()), sink_(std::make_unique<QVideoSink>())
    {
        QMediaPlayer* player = player_.get();
        player->setVideoSink(sink_.get());
        QObject::connect(sink_.get(), &QVideoSink::videoFrameChanged, player, [this](const QVideoFrame& frame) {
            if (events_.picture)
                events_.picture(pictureOf(frame));
        });
        QObject::connect(player, &QMediaPlayer::mediaStatusChanged, player, [this](QMediaPlayer::MediaStatus status) {
            if (status != QMediaPlayer::LoadedMedia && status != QMediaPlayer::BufferedMedia)
                return;
            // The file's own size first, else its first video track's that gives one.
            QSize described = player_->metaData().value(QMediaMetaData::Resolution).toSize();
            for (const QMediaMetaData& track : player_->videoTracks())
                if (!usable(described))
                    described = track.value(QMediaMetaData::Resolution).toSize();
            if (events_.loaded)
                events_.loaded(described);
        });
        // Queued: the sink holds its lock while it signals.
        QObject::connect(
            sink_.get(), &QVideoSink::videoSizeChanged, player,
            [this] {
                if (events_.pictureSize)
                    events_.pictureSize(sink_->videoSize());
            },
            Qt::QueuedConnection);
        QObject::connect(player, &QMediaPlayer::errorOccurred, player,
                         [this](QMediaPlayer::Error error, const QString& why) {
                             if (error != QMediaPlayer::NoError && events_.failed)
                                 events_.failed(error == QMediaPlayer::FormatError, why);
                         });
        QObject::connect(player, &QMediaPlayer::playbackStateChanged, player, [this](QMediaPlayer::PlaybackState s) {
            if (events_.stateChanged)
                events_.stateChanged(stateOf(s));
        });
    }
    ~MultimediaPlayback() override
    {
        // The pipeline goes down with the file closed and the sink still there.
        player_->stop();
        player_->setSource(QUrl());
        player_.reset();
        sink_.reset();
    }
    void open(const QString& fullPath) override { player_->setSource(QUrl::fromLocalFile(fullPath)); }
    void play() override { player_->play(); }
    void pause() override { player_->pause(); }
    void stop() override { player_->stop(); }

private:
    PlaybackEvents events_;
    std::unique_ptr<QMediaPlayer> player_;
    std::unique_ptr<QVideoSink> sink_;
};

}  // namespace

}  // namespace tavro::media

extern "C" __attribute__((visibility("default"))) tavro::media::VideoPlayback*
tavroMakeVideoPlayback(const tavro::media::PlaybackEvents& events)
{
    return new tavro::media::MultimediaPlayback(events);
}

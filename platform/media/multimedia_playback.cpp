// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// The media plugin: the only code that links Qt Multimedia.
#include "platform/media/video_playback.h"

#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QThread>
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

// Qt's video sink on GStreamer hands each decoded frame to the thread its sink lives on and holds
// the pipeline until that thread has taken it (or for up to 300 ms). A sink on the GUI thread
// and a stop there, which waits for the pipeline, would wait for each other; so the sink lives on
// a thread of its own, which converts the frames to pictures and passes them on as queued calls.
class MultimediaPlayback : public VideoPlayback {
public:
    explicit MultimediaPlayback(const PlaybackEvents& events)
        : events_(events), player_(std::make_unique<QMediaPlayer>())
    {
        QMediaPlayer* player = player_.get();
        frames_.setObjectName(QStringLiteral("video frames"));
        frames_.start();
        // Made on its thread: the sink's renderer takes the thread of the sink it is made for.
        auto* anchor = new QObject;
        anchor->moveToThread(&frames_);
        QMetaObject::invokeMethod(
            anchor,
            [this, anchor] {
                sink_ = new QVideoSink;
                delete anchor;
            },
            Qt::BlockingQueuedConnection);
        QObject::connect(
            sink_, &QVideoSink::videoFrameChanged, sink_,
            [this, player](const QVideoFrame& frame) {
                const QSize size = frame.size();
                const bool resized = size != framesSize_;
                framesSize_ = size;
                QMetaObject::invokeMethod(
                    player,
                    [this, picture = pictureOf(frame), size, resized] {
                        if (events_.picture)
                            events_.picture(picture);
                        if (resized && events_.pictureSize)
                            events_.pictureSize(size);
                    },
                    Qt::QueuedConnection);
            },
            Qt::DirectConnection);
        player->setVideoSink(sink_);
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
        // The pipeline goes down with the file closed and the sink still there; then the sink's
        // thread ends, so that no picture is passed on any more, and the pictures on their way
        // go with the player.
        player_->stop();
        player_->setSource(QUrl());
        frames_.quit();
        frames_.wait();
        player_.reset();
        delete sink_;
    }
    void open(const QString& fullPath) override { player_->setSource(QUrl::fromLocalFile(fullPath)); }
    void play() override { player_->play(); }
    void pause() override { player_->pause(); }
    void stop() override { player_->stop(); }

private:
    PlaybackEvents events_;
    QThread frames_;
    std::unique_ptr<QMediaPlayer> player_;
    QVideoSink* sink_ = nullptr;  // lives on frames_
    QSize framesSize_;  // of the last frame, on frames_
};

}  // namespace

}  // namespace tavro::media

extern "C" __attribute__((visibility("default"))) tavro::media::VideoPlayback*
tavroMakeVideoPlayback(const tavro::media::PlaybackEvents& events)
{
    return new tavro::media::MultimediaPlayback(events);
}

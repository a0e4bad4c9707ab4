#include "platform/qt/video_frame_widget.h"

#include <QPainter>
#include <QVideoFrame>
#include <QUrl>
#include <QVideoSink>

namespace tavro::qt {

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

}  // namespace

VideoFrameWidget::VideoFrameWidget(QWidget* parent) : QWidget(parent) {}

void VideoFrameWidget::makePlayer()
{
    if (player_)
        return;
    player_ = new QMediaPlayer(this);
    sink_ = new QVideoSink(this);
    player_->setVideoSink(sink_);
    connect(sink_, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        frame_ = pictureOf(frame);
        if (!frame_.isNull())
            ++pictures_;
        update();
    });
}

VideoFrameWidget::~VideoFrameWidget()
{
    // The pipeline goes down with the file closed and the sink still there.
    if (!player_)
        return;
    player_->stop();
    player_->setSource(QUrl());
    delete player_;
}

void VideoFrameWidget::mousePressEvent(QMouseEvent*)
{
    if (onClick)
        onClick();
}

void VideoFrameWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!frame_.isNull())
        p.drawImage(rect(), frame_);
}

}  // namespace tavro::qt

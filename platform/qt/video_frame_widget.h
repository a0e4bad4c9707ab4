#pragma once

#include <QImage>
#include <QMediaPlayer>
#include <QVideoSink>
#include <QWidget>

#include <functional>

namespace tavro::qt {

// Shows the frames of a video sink, stretched to the widget; drawn like any other widget, so
// that it appears in screenshots. The player and its sink are made for the first video: making
// a player loads the media back end and its plugins, which a topic without a video never needs.
class VideoFrameWidget : public QWidget {
public:
    explicit VideoFrameWidget(QWidget* parent);
    ~VideoFrameWidget() override;
    // Null until makePlayer.
    QMediaPlayer* player() const { return player_; }
    QVideoSink* sink() const { return sink_; }
    void makePlayer();
    // How many pictures the sink has handed over since the player was made.
    qint64 pictures() const { return pictures_; }
    std::function<void()> onClick;  // a mouse press on the picture

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;

private:
    // Both children of the widget; the destructor deletes the player itself while the sink
    // still exists, so that the pipeline lets go of the sink before Qt deletes it.
    QMediaPlayer* player_ = nullptr;
    QVideoSink* sink_ = nullptr;
    QImage frame_;
    qint64 pictures_ = 0;
};

}  // namespace tavro::qt

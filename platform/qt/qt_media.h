#pragma once

#include "tavro/qt/qt_controls.h"

#include <QMediaPlayer>
#include <QPointer>
#include <QVideoSink>
#include <QWebEngineView>



namespace tavro::qt {

// Shows the frames of a video sink, stretched to the widget; drawn like any other widget, so
// that it appears in screenshots.
class VideoFrameWidget : public QWidget {
public:
    explicit VideoFrameWidget(QWidget* parent);
    ~VideoFrameWidget() override;
    QMediaPlayer* player() const { return player_; }
    QVideoSink* sink() const { return sink_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    // Made before the sink, so that Qt deletes it first: the player lets go of its sink.
    QMediaPlayer* player_;
    QVideoSink* sink_;
    QImage frame_;
};

// The video player on Qt Multimedia. Opening is asynchronous: open-complete follows when the
// media is loaded, and never for a file the machine cannot decode. States: 0 stopped,
// 1 paused, 2 running.
class QtVideoPlayer : public QtPlaced<VideoPlayer> {
public:
    QtVideoPlayer(PanelContext& context, QWidget* parent, const ChildSpec& spec);
    void setFileName(const QString& fullPath) override;
    void setMovieWindowSize(int size) override;
    void setFullScreenMode(bool on) override;
    void Run() override;
    void Stop() override;
    void onOpenComplete(std::function<void()> handler) override { openComplete_ = std::move(handler); }
    void onStateChange(std::function<void(std::int32_t, std::int32_t)> handler) override { stateChange_ = std::move(handler); }
    QJsonObject describe() const override;
    bool opened() const { return opened_; }
    std::int32_t state() const { return state_; }

private:
    void showFullScreen(bool on);
    void learnSize(const QSize& size);
    void reportOpen();
    QPointer<VideoFrameWidget> view_;
    QPointer<QMediaPlayer> player_;
    QString fileName_;
    QSize natural_;
    bool loaded_ = false;
    bool probing_ = false;
    bool opened_ = false;
    bool fullScreen_ = false;
    std::int32_t state_ = 0;
    std::function<void()> openComplete_;
    std::function<void(std::int32_t, std::int32_t)> stateChange_;
};

// The web browser on Qt WebEngine, which starts only at the first Navigate so that topics
// without a page pay nothing for it. Download-complete follows the end of every load,
// successful or not.
class QtWebBrowser : public QtPlaced<WebBrowser> {
public:
    QtWebBrowser(PanelContext& context, QWidget* parent, const ChildSpec& spec);
    void Navigate(const QString& fullPath) override;
    void Stop() override;
    void Quit() override;
    void onDownloadComplete(std::function<void()> handler) override { downloadComplete_ = std::move(handler); }
    QJsonObject describe() const override;
    bool started() const { return view_ != nullptr; }
    bool loaded() const { return loaded_; }

private:
    QPointer<QWebEngineView> view_;
    QString page_;
    bool quit_ = false;
    bool loaded_ = false;
    bool probing_ = false;
    std::function<void()> downloadComplete_;
};

}  // namespace tavro::qt

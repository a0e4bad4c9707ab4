// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/media/video_playback.h"
#include "platform/qt/qt_placed.h"
#include "platform/qt/video_frame_widget.h"

#include <QPointer>
#include <QSize>
#include <functional>
#include <memory>

namespace tavro::qt {

// The video player on the media plugin (Qt Multimedia), which is loaded with the first file,
// so that topics without a video pay nothing for it. Opening is asynchronous: open-complete
// follows when the media is loaded, and never for a file the machine cannot decode. States:
// 0 stopped, 1 paused, 2 running.
// A player on a screen opens its file once the screen has first been painted: loading the
// media back end holds the GUI thread for a while, and the screen comes first.
class QtVideoPlayer : public QtPlaced<VideoPlayer> {
public:
    QtVideoPlayer(PanelContext& context, QWidget* parent, const ChildSpec& spec);
    ~QtVideoPlayer() override;
    // From now on, the file set is opened after the first paint of screen, not at once.
    void openAfterFirstPaintOf(QWidget& screen);
    void setFileName(const QString& fullPath) override;
    void setMovieWindowSize(int size) override;
    void setFullScreenMode(bool on) override;
    void Run() override;
    void Stop() override;
    void onOpenComplete(std::function<void()> handler) override { openComplete_ = std::move(handler); }
    void onStateChange(std::function<void(std::int32_t, std::int32_t)> handler) override
    {
        stateChange_ = std::move(handler);
    }
    void onError(std::function<void(std::int32_t, const QString&, const QString&)> handler) override
    {
        error_ = std::move(handler);
    }
    QString fileName() const { return fileName_; }
    bool opened() const { return opened_; }
    // Why the file cannot be played, in the media back end's words (or why the player cannot be
    // loaded); empty while it has not failed.
    QString failure() const { return failure_; }
    std::int32_t state() const { return state_; }
    // Started by Run and not stopped, and its first picture is still to come (none shown
    // since Run), unless the file has failed.
    bool awaitingFirstPicture() const { return started_ && !failed_ && !(view_ && view_->pictures() > picturesAtRun_); }
    // Full-screen playback covers the whole control, footer included. A click on it, Escape, or
    // the keys of footer keys 7 and 8 leave it as the normal play key does: full-screen mode
    // off, then Run.
    bool coversTheControl() const { return covering_; }
    void leaveFullScreen();

private:
    void open();
    void makePlayback();
    void loaded(const QSize& described);
    void failed(std::int32_t number, const QString& why, const QString& description);
    void stateChanged(media::PlaybackState s);
    void showFullScreen(bool on);
    void learnSize(const QSize& size);
    void reportOpen();
    QPointer<VideoFrameWidget> view_;
    std::unique_ptr<media::VideoPlayback> playback_;
    QPointer<QObject> firstPaint_;  // while the screen has not painted
    QString fileName_;
    QString failure_;
    QSize natural_;
    bool loaded_ = false;
    bool probing_ = false;
    bool opened_ = false;
    bool fullScreen_ = false;
    bool covering_ = false;
    bool failed_ = false;
    std::int32_t state_ = 0;
    qint64 picturesAtRun_ = 0;
    bool started_ = false;
    std::function<void()> openComplete_;
    std::function<void(std::int32_t, std::int32_t)> stateChange_;
    std::function<void(std::int32_t, const QString&, const QString&)> error_;
};

}  // namespace tavro::qt

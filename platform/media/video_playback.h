// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

namespace tavro::media {

enum class PlaybackState { Stopped, Paused, Playing };

// What a playback tells of its file, on the thread it was made on. Plain types only, since the
// plugin shares no code with the module.
struct PlaybackEvents {
    // The file is loaded; described is the picture size the file's description gives, or an
    // invalid size when it gives none.
    std::function<void(QSize described)> loaded;
    // The size of the pictures decoded so far.
    std::function<void(QSize decoded)> pictureSize;
    // Each decoded picture.
    std::function<void(const QImage&)> picture;
    // The file cannot be played: its format is not one the machine decodes (formatError), or it
    // cannot be read. why is the back end's text.
    std::function<void(bool formatError, const QString& why)> failed;
    std::function<void(PlaybackState)> stateChanged;
};

// A video file played on Qt Multimedia, its pictures handed out as images. Qt Multimedia and
// the media back end it loads (GStreamer and its plugins) are large and slow to start, so they
// live in a plugin of their own next to the module, opened at the first video a control opens:
// a topic without a video never loads them.
class VideoPlayback {
public:
    // Closes the file and lets go of the back end's pipeline.
    virtual ~VideoPlayback() = default;
    // Opening is asynchronous: loaded follows, or failed.
    virtual void open(const QString& fullPath) = 0;
    virtual void play() = 0;
    // From a stopped state, decodes the first picture and holds it.
    virtual void pause() = 0;
    virtual void stop() = 0;
};

// The plugin's entry point: a new playback, owned by the caller, telling its events as said.
using MakeVideoPlayback = VideoPlayback* (*)(const PlaybackEvents& events);
inline constexpr char makeVideoPlaybackName[] = "tavroMakeVideoPlayback";
inline constexpr char mediaPluginFile[] = "TavroMedia.so";

}  // namespace tavro::media

// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// Topic videos: each is probed by a demuxer (ffprobe, in a process of its own) from the file the
// reader checked, and its natural size is measured against the band it is shown in; the
// player never scales a video.
#include "apps/check/installation_check.h"

#include "platform/process/process_launcher.h"
#include "src/shared/outside_file.h"

#include <QRegularExpression>

namespace tavro::check {

namespace {

// The size of the first video stream of the open file, as the demuxer reads it, or why there
// is none. The demuxer reads the checked file through its descriptor, whatever the name leads
// to by now.
struct Probe {
    QSize size;
    QString why;
};

Probe probeVideo(const OutsideFile& file, int timeoutMs)
{
    process::Launch launch;
    launch.program = QStringLiteral("ffprobe");
    launch.arguments = {QStringLiteral("-v"),       QStringLiteral("error"),
                        QStringLiteral("-select_streams"), QStringLiteral("v:0"),
                        QStringLiteral("-show_entries"),   QStringLiteral("stream=width,height"),
                        QStringLiteral("-of"),      QStringLiteral("csv=p=0:s=x"),
                        QStringLiteral("/proc/self/fd/0")};
    launch.input = file.descriptor();
    launch.timeout = std::chrono::milliseconds(timeoutMs);
    launch.largestOutput = 4096;
    const process::Finished f = process::run(launch);
    if (!f.started)
        return {{}, QStringLiteral("ffprobe, which reads the videos for the check, cannot be started: install "
                                   "the package ffmpeg")};
    if (f.overdue)
        return {{}, QStringLiteral("no picture within %1 s").arg(timeoutMs / 1000)};
    static const QRegularExpression size(QStringLiteral("^(\\d+)x(\\d+)"));
    const auto m = size.match(QString::fromLatin1(f.output).trimmed());
    if (!f.succeeded() || !m.hasMatch() || m.captured(1).toInt() <= 0 || m.captured(2).toInt() <= 0)
        return {{}, QStringLiteral("it holds no video stream that can be read")};
    return {QSize(m.captured(1).toInt(), m.captured(2).toInt()), QString()};
}

}  // namespace

void checkVideos(CheckContext& c)
{
    InstallationSurvey& s = c.survey;
    int done = 0, total = 0;
    for (const auto& [key, topic] : s.topics)
        total += topic.video.isEmpty() ? 0 : 1;
    for (const auto& [key, topic] : s.topics) {
        if (topic.video.isEmpty())
            continue;
        c.progress(QStringLiteral("videos"), done++, total);
        const QString where = s.location(topic.video);
        // The demuxer gets a video only through the reader that refuses what is no regular file
        // of the installation, as the picture loader does with a picture.
        const OutsideFile file(topic.video, FileKind::InstallationFile, s.root());
        if (!file.isOpen()) {
            c.add(topic, Severity::Error, QStringLiteral("video-unreadable"), {}, 0, where,
                  QStringLiteral("The video cannot be shown, because %1.").arg(file.why()));
            continue;
        }
        const Probe probe = probeVideo(file, c.settings.videoTimeoutMs);
        if (!probe.why.isEmpty()) {
            c.add(topic, Severity::Error, QStringLiteral("video-unreadable"), {}, 0, where,
                  QStringLiteral("The player cannot open the video (%1), so the video key stays disabled: save it "
                                 "again as MPEG-1 or MPEG-2.")
                      .arg(probe.why));
            continue;
        }
        const QSize video = probe.size;
        for (const PanelGeometry& screen : c.screens) {
            const QSize band = screen.bandPixels();
            if (video.width() > band.width() || video.height() > band.height())
                c.add(topic, Severity::Warning, QStringLiteral("video-size"), {}, screen.resolution, where,
                      QStringLiteral("The %1 x %2 video is shown unscaled and is larger than the %3 x %4 band "
                                     "between heading and footer, which it covers: make it at most %3 x %4 pixels.")
                          .arg(video.width())
                          .arg(video.height())
                          .arg(band.width())
                          .arg(band.height()));
        }
    }
}

}  // namespace tavro::check

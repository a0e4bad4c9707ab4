// Topic videos: each is opened by the panel's own player, without a window, and its natural
// size is measured against the band it is shown in; the player never scales a video.
#include "apps/check/installation_check.h"

#include "src/packaging/design_layout.h"
#include "src/shared/outside_file.h"
#include "platform/media/video_playback.h"
#include "platform/qt/plugin_entry.h"
#include "platform/qt/qt_video_player.h"
#include "tavro/class_registry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QWidget>

#include <memory>

namespace tavro::check {

namespace {

// Videos opened at the same time.
constexpr size_t openTogether = 8;

// One video being opened by the player of the Help control.
struct Opening {
    const Topic* topic = nullptr;
    std::unique_ptr<QWidget> holder;
    std::unique_ptr<qt::QtVideoPlayer> player;
    bool opened = false;
    QString error;
};

}  // namespace

void checkVideos(CheckContext& c)
{
    InstallationSurvey& s = c.survey;
    std::vector<const Topic*> withVideo;
    for (const auto& [key, topic] : s.topics) {
        if (topic.video.isEmpty())
            continue;
        // The player gets a video only through the reader that refuses what is no regular file
        // of the installation, as the picture loader does with a picture.
        const OutsideFile file(topic.video, FileKind::InstallationFile, s.root());
        if (!file.isOpen()) {
            c.add(topic, Severity::Error, QStringLiteral("video-unreadable"), {}, 0, s.location(topic.video),
                  QStringLiteral("The video cannot be shown, because %1.").arg(file.why()));
            continue;
        }
        withVideo.push_back(&topic);
    }
    if (withVideo.empty())
        return;

    qt::PanelContext context;
    context.twipsPerPixel = 15.0f;
    // The player's media plugin lies beside the module the class registry names, as the panel
    // loads it; without one, each video says that the player cannot be loaded.
    if (const auto help = com::findClass("Tavro.Help", nullptr))
        context.mediaPlugin = qt::pluginBeside(QFile::decodeName(help->module.c_str()), media::mediaPluginFile);
    ChildSpec spec;
    for (const ChildSpec& child : helpLayout().children)
        if (child.kind == ChildKind::VideoPlayer)
            spec = child;

    for (size_t first = 0; first < withVideo.size(); first += openTogether) {
        c.progress(QStringLiteral("videos"), static_cast<int>(first), static_cast<int>(withVideo.size()));
        std::vector<std::unique_ptr<Opening>> batch;
        for (size_t i = first; i < std::min(withVideo.size(), first + openTogether); ++i) {
            auto o = std::make_unique<Opening>();
            o->topic = withVideo[i];
            o->holder = std::make_unique<QWidget>();
            o->player = std::make_unique<qt::QtVideoPlayer>(context, o->holder.get(), spec);
            Opening* raw = o.get();
            o->player->onOpenComplete([raw] { raw->opened = true; });
            o->player->onError([raw](std::int32_t, const QString&, const QString&) {
                raw->error =
                    raw->player->failure().isEmpty() ? QStringLiteral("unknown error") : raw->player->failure();
            });
            o->player->setFileName(o->topic->video);
            batch.push_back(std::move(o));
        }
        QElapsedTimer clock;
        clock.start();
        const auto pending = [&] {
            for (const auto& o : batch)
                if (!o->opened && o->error.isEmpty())
                    return true;
            return false;
        };
        while (pending() && clock.elapsed() < c.settings.videoTimeoutMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
        for (const auto& o : batch) {
            const Topic& topic = *o->topic;
            const QString where = s.location(topic.video);
            if (!o->opened) {
                c.add(topic, Severity::Error, QStringLiteral("video-unreadable"), {}, 0, where,
                      QStringLiteral("The player cannot open the video (%1), so the video key stays disabled: save it "
                                     "again as MPEG-1 or MPEG-2.")
                          .arg(o->error.isEmpty()
                                   ? QStringLiteral("no picture within %1 s").arg(c.settings.videoTimeoutMs / 1000)
                                   : o->error));
                continue;
            }
            o->player->setMovieWindowSize(0);
            const QSize video(static_cast<int>(o->player->width() / context.twipsPerPixel),
                              static_cast<int>(o->player->height() / context.twipsPerPixel));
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
        // The players let go of their files before the next batch opens.
        for (auto& o : batch)
            o->player->Stop();
        batch.clear();
        QCoreApplication::processEvents();
    }
}

}  // namespace tavro::check

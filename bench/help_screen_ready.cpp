// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// One help screen until it is ready: the panel host creates the Help control for a fault of the
// example installation through the registered module, as tavro-panel does, shows it offscreen
// and, as soon as the screen has been painted for the first time, writes one byte to descriptor
// 3. help_screen_bench times a screen from its start to that byte. What the control does after
// its first paint (opening a video) comes after the byte; then the help is released.
//
//   build/bench/help_screen_ready FAULT 3>READY
#include "apps/panel/panel_host.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace tavro::panel {
namespace {

constexpr QEvent::Type painted = QEvent::User;

// Tells of the shown widget's first paint once the paint is done: an event posted before
// anything else that paint starts, so the byte goes out before what follows the paint.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget& shown) { shown.installEventFilter(this); }
    bool ready = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QCoreApplication::postEvent(this, new QEvent(painted), Qt::HighEventPriority);
        }
        return false;
    }
    bool event(QEvent* event) override
    {
        if (event->type() != painted)
            return QObject::event(event);
        ready = true;
        if (write(3, "r", 1) != 1)
            std::perror("help_screen_ready: descriptor 3");
        return true;
    }
};

int run(const QString& fault)
{
    HostOptions options;
    options.root = QStringLiteral(TAVRO_EXAMPLE);
    options.headless = true;
    options.sets = {{QStringLiteral("Ch-1.intern<.hilfe_fehler>"), fault}};
    PanelHost host(options);
    host.createHelp();
    FirstPaint watch(*host.shownWidget());
    host.showHelp();
    QElapsedTimer clock;
    clock.start();
    while (!watch.ready && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    QCoreApplication::processEvents();
    host.destroyHelp();
    return watch.ready ? 0 : 1;
}

}  // namespace
}  // namespace tavro::panel

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: help_screen_ready FAULT 3>READY\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return tavro::panel::run(QString::fromLocal8Bit(argv[1]));
}

// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// The floor of a help screen: a bare Qt Widgets program that opens a window of the design
// screen's size offscreen and paints it once; given a file name, it saves a screenshot as
// well, as the headless host does with --screenshot.
#include <QApplication>
#include <QPixmap>
#include <QWidget>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1280, 1024);
    window.show();
    QCoreApplication::processEvents();
    const QPixmap painted = window.grab();
    if (argc > 1 && !painted.save(QString::fromLocal8Bit(argv[1]), "PNG"))
        return 1;
    return 0;
}

// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// A complete host of its own, under a hundred lines with its site, against an installed Tavro: the Help
// control made through the class registry, sited in a window shown full screen and worked by its keys
// until it hands the HMI a code that leaves it. Usage: tavro_consumer INSTALLATION [--screenshot PNG]
#include "consumer_site.h"
#include <tavro/class_registry.h>
#include <tavro/tavro.h>
#include <QFile>
#include <QJsonDocument>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    auto site = ComPtr<Site>::adopt(new Site);
    const std::string root = site->hmi->root = argc >= 2 ? argv[1] : ".";
    QFile seed(QString::fromStdString(root) + QStringLiteral("/variables.json"));
    if (!seed.open(QIODevice::ReadOnly))
        return std::fprintf(stderr, "tavro_consumer: no variables.json in %s\n", root.c_str()), 1;
    site->variables->values = QJsonDocument::fromJson(seed.readAll()).object();
    std::string problem;
    ComPtr<ITavroControl> help;
    if (FAILED(openInstallationTexts(root, 1033, site->texts.put(), &problem)) ||
        FAILED(createInstance(PROGID_Help, IID_ITavroControl, help.putVoid(), &problem)))
        return std::fprintf(stderr, "tavro_consumer: %s\n", problem.c_str()), 1;
    QWidget window;  // the panel's screen, which the help fills
    window.setWindowTitle(QStringLiteral("Tavro consumer")), site->window = &window;
    help->SetSite(site.get()), help->Show();
    window.showFullScreen();  // the help takes the keyboard itself: no click needed
    if (argc == 4 && QByteArray(argv[2]) == "--screenshot")
        QTimer::singleShot(0, &window, [&] { app.exit(window.grab().save(QString::fromLocal8Bit(argv[3])) ? 0 : 1); });
    const int status = app.exec();
    return help.reset(), status;  // the last reference terminates the control
}

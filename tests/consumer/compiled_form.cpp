// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// The consumer's site with a form from Qt Designer compiled by uic (AUTOUIC, the example form
// help.ui): setupUi makes the form with a placeholder where Designer placed the Help control, and
// bringToLife creates, sites and shows the control in it, as tavro-panel --form does with a form it
// loads. Usage: tavro_compiled_form INSTALLATION [--screenshot PNG]
#include "consumer_site.h"
#include <ui_help.h>  // uic makes it from the example form help.ui
#include <tavro/form_loader.h>
#include <QFile>
#include <QJsonDocument>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    auto site = ComPtr<Site>::adopt(new Site);
    const std::string root = site->hmi->root = argc >= 2 ? argv[1] : ".";
    QFile seed(QString::fromStdString(root) + QStringLiteral("/variables.json"));
    if (!seed.open(QIODevice::ReadOnly))
        return std::fprintf(stderr, "tavro_compiled_form: no variables.json in %s\n", root.c_str()), 1;
    site->variables->values = QJsonDocument::fromJson(seed.readAll()).object();
    std::string problem;
    if (FAILED(openInstallationTexts(root, 1033, site->texts.put(), &problem)))
        return std::fprintf(stderr, "tavro_compiled_form: %s\n", problem.c_str()), 1;
    QWidget window;
    Ui::HelpPanel form;
    form.setupUi(&window);
    // One control, so one site: its parent widget is the control's placeholder.
    auto controls = tavro::forms::bringToLife(
        window,
        [&](const QString&, QWidget* placeholder) {
            site->window = placeholder;
            return ComPtr<ITavroSite>::share(site.get());
        },
        &problem, QStringLiteral("help.ui"));
    if (!controls)
        return std::fprintf(stderr, "tavro_compiled_form: %s\n", problem.c_str()), 1;
    window.show();
    if (argc == 4 && QByteArray(argv[2]) == "--screenshot")
        QTimer::singleShot(0, &window, [&] { app.exit(window.grab().save(QString::fromLocal8Bit(argv[3])) ? 0 : 1); });
    const int status = app.exec();
    return controls.reset(), status;  // the controls go before the window they are placed in
}

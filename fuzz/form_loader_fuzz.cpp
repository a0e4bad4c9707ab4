// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// The form loader on arbitrary bytes: the form is refused with a reason, or Qt's form loader
// builds it from the screened bytes with only the widget classes a panel form holds, the
// module's controls as placeholders. Its pictures come from the scratch folder, which holds
// a picture, a FIFO and a link out, as a form's folder might.
#include "scratch_file.h"

#include "tavro/form_loader.h"

#include <QApplication>
#include <QImage>

#include <sys/stat.h>

using namespace tavro;

namespace {

QApplication& application()
{
    static int argc = 1;
    static char name[] = "fuzz_form_loader";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* a = new QApplication(argc, argv);
        const QString folder = fuzz::scratchFolder();
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        picture.save(folder + QStringLiteral("/red.png"));
        ::mkfifo(QFile::encodeName(folder + QStringLiteral("/pipe")).constData(), 0600);
        QFile::link(QStringLiteral("/etc/hostname"), folder + QStringLiteral("/out.png"));
        return a;
    }();
    return *app;
}

}  // namespace

// fontconfig keeps what it allocated for the offscreen fonts until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    application();
    const QString path = fuzz::scratchFile(QStringLiteral("form.ui"), data, size);
    QString why;
    const std::optional<QByteArray> bytes = forms::readFormFile(path, &why);
    if (bytes.has_value() == !why.isEmpty())
        __builtin_trap();
    if (!bytes)
        return 0;
    QBuffer in;
    in.setData(*bytes);
    in.open(QIODevice::ReadOnly);
    forms::detail::PlaceholderLoader loader;
    const std::unique_ptr<QWidget> window(loader.load(&in));
    if (window)
        for (const QWidget* w : window->findChildren<QWidget*>()) {
            const QString cls = QString::fromLatin1(w->metaObject()->className());
            if (cls != QLatin1String("QWidget") && cls != QLatin1String("QFrame") && cls != QLatin1String("QLabel"))
                __builtin_trap();
        }
    return 0;
}

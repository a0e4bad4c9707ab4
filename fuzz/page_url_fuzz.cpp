// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// Where a page's URL leads: arbitrary URLs of the page scheme (and others) against a scratch
// installation that holds pages, a picture, its configuration files, symbolic links out of it
// and onto its configuration, and a FIFO. Whatever is found is a real path inside the
// installation, reached without a symbolic link out, and a page, picture, style, script or
// medium; the configuration is never found.
#include "scratch_file.h"

#include "platform/hmi/installation.h"
#include "platform/web/installation_pages.h"
#include "src/shared/failure.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

using namespace tavro;

namespace {

const QString& installation()
{
    static const QString root = [] {
        const QString r = fuzz::scratchFolder() + QStringLiteral("/installation");
        for (const char* name :
             {"Program/Help/M1/12.htm", "Program/Help/M1/door.png", "Program/Help/M1/style.css", "variables.json",
              "Tavro/Tavro.ini", "Parameter/Program.ini", "Program/Kestrano.vws", "Program/HelpText.mdb"}) {
            const QString path = r + u'/' + QLatin1String(name);
            QDir().mkpath(QFileInfo(path).path());
            QFile f(path);
            if (f.open(QIODevice::WriteOnly))
                f.write("x");
        }
        const QByteArray help = QFile::encodeName(r + QStringLiteral("/Program/Help/M1/"));
        ::symlink("/etc/passwd", (help + "out.htm").constData());
        ::symlink("../../../variables.json", (help + "variables.htm").constData());
        ::symlink("/", (help + "root").constData());
        ::mkfifo((help + "pipe.htm").constData(), 0600);
        return r;
    }();
    return root;
}

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "%s\n", what);
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const hmi::Installation files(installation());
    const web::InstallationPages pages(installation(), [&](const QString& name, QString& why) {
        try {
            return files.resolve(name);
        } catch (const Failure& f) {
            why = f.description();
        }
        return QString();
    });
    // Mostly a name inside the page scheme, sometimes a whole URL of any kind.
    const QString text = fuzz::utf8(data + 1, size - 1);
    const QUrl url = data[0] & 1 ? QUrl(text) : QUrl(QStringLiteral("tavro://installation/") + text);
    const web::InstallationPages::Found found = pages.find(url);
    if (found.path.isEmpty()) {
        check(!found.why.isEmpty(), "a refusal without a reason");
        return 0;
    }
    const QString root = QFileInfo(installation()).canonicalFilePath();
    check(found.path.startsWith(root + u'/'), "a file outside the installation was found");
    check(QFileInfo::exists(found.path), "a file that does not exist was found");
    check(QFileInfo(found.path).canonicalFilePath() == found.path, "the path found is not the real one");
    const QString suffix = QFileInfo(found.path).suffix().toLower();
    for (const char* configuration : {"json", "ini", "vws", "mdb"})
        check(suffix != QLatin1String(configuration), "a configuration file was found");
    check(!pages.urlOf(found.path).isEmpty(), "the file found has no URL");
    return 0;
}

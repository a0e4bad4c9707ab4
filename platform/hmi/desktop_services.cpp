#include "platform/hmi/desktop_services.h"

#include "platform/hmi/report_categories.h"

#include "src/shared/failure.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <cstdio>
#include <dlfcn.h>

namespace tavro::hmi {

bool NormalFileQuery::isNormalFile(const QString& fullPath)
{
    if (fullPath.isEmpty())
        return false;
    const QFileInfo info(fullPath);
    return info.isFile() && !info.fileName().startsWith(u'.');
}

Picture ImagePictureLoader::load(const QString& fullPath)
{
    QImageReader reader(fullPath);
    const QByteArray format = reader.format().toLower();
    if (format != "bmp" && format != "gif" && format != "jpeg" && format != "jpg")
        throw Failure(InvalidPicture, QStringLiteral("Invalid picture: %1").arg(fullPath),
                      QStringLiteral("Tavro.Pictures"));
    const QSize size = reader.size();
    if (!size.isValid() || !reader.canRead())
        throw Failure(InvalidPicture, QStringLiteral("Invalid picture: %1").arg(fullPath),
                      QStringLiteral("Tavro.Pictures"));
    return Picture{fullPath, size};
}

QString LoadedModuleFile::fileName()
{
    Dl_info info{};
    if (dladdr(address_, &info) == 0 || !info.dli_fname)
        throw Failure(FileNotFound, QStringLiteral("the module's file name is unknown"),
                      QStringLiteral("Tavro.Module"));
    return QFile::decodeName(info.dli_fname);
}

void RecordingMessageBoxes::show(const QString& text)
{
    texts_.append(text);
    qCWarning(lcHmi).noquote() << QStringLiteral("message: ") + QString(text).replace(u'\n', u' ');
}

}  // namespace tavro::hmi

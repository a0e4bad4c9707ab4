// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "platform/hmi/desktop_services.h"

#include "src/shared/failure.h"
#include "src/shared/outside_file.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace tavro::hmi {

// True for an existing regular file, or a link to one, whose own name has no leading dot. Folders
// on the way are not looked at: "/.a/b.bmp" can pass, "/a/.b.bmp" cannot.
bool NormalFileQuery::isNormalFile(const QString& fullPath)
{
    if (fullPath.isEmpty())
        return false;
    const QFileInfo info(fullPath);
    return info.isFile() && !info.fileName().startsWith(u'.');
}

Picture ImagePictureLoader::load(const QString& fullPath, const QString& folder)
{
    // Shared because the returned picture goes on holding the opened file after this call.
    auto checked = std::make_shared<OutsideFile>(fullPath, FileKind::Picture, folder);
    const OutsideFile& file = *checked;
    QFile stream;
    // Reads through the descriptor already open instead of opening the path again. DontCloseHandle
    // leaves the descriptor open when the stream goes out of scope, as the picture still holds its
    // file.
    if (!file.isOpen() || !stream.open(file.descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        throw Failure(InvalidPicture, QStringLiteral("Invalid picture: %1").arg(file.isOpen() ? fullPath : file.why()),
                      QStringLiteral("Tavro.Pictures"), lcMedia);
    QImageReader reader(&stream);
    const QByteArray format = reader.format().toLower();
    // An unrecognised format comes back empty and so fails here as well.
    if (format != "bmp" && format != "gif" && format != "jpeg" && format != "jpg")
        throw Failure(InvalidPicture, QStringLiteral("Invalid picture: %1").arg(fullPath),
                      QStringLiteral("Tavro.Pictures"), lcMedia);
    // No pixels are decoded here, so damage further into the image data can still go unnoticed.
    const QSize size = reader.size();
    if (!size.isValid() || !reader.canRead())
        throw Failure(InvalidPicture, QStringLiteral("Invalid picture: %1").arg(fullPath),
                      QStringLiteral("Tavro.Pictures"), lcMedia);
    return Picture{fullPath, size, std::move(checked)};
}

QString ModuleFileName::fileName()
{
    if (path_.isEmpty())
        throw Failure(FileNotFound, QStringLiteral("the module's file name is unknown"),
                      QStringLiteral("Tavro.Module"));
    return path_;
}

void OperatorMessages::show(const QString& text)
{
    // Kept before it is shown, so the text is recorded even when no screen handler is set.
    texts_.append(text);
    if (screen_)
        screen_(text);
}

// Hands out pointers to this object's own members, so it must outlive every use of the services
// filled here.
void OperatingSystemServices::fill(ModuleServices& services)
{
    services.files = &files;
    services.pictures = &pictures;
    services.moduleFile = &moduleFileName;
    services.profiles = &profiles;
}

}  // namespace tavro::hmi

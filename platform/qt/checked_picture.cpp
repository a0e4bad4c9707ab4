// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "platform/qt/checked_picture.h"

#include <QFile>
#include <QImageReader>

namespace tavro::qt {

// Decodes through the descriptor of the checked file, which the local shared pointer keeps open
// until the image is read; each failure goes through one helper that fills error, if given, and
// returns a null image.
QImage decodeCheckedPicture(const Picture& picture, const QString& installationRoot, QSize bound, QString* error)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return QImage();
    };
    std::shared_ptr<OutsideFile> checked = picture.checked;
    if (!checked)
        checked = std::make_shared<OutsideFile>(picture.file, FileKind::Picture, installationRoot);
    if (!checked->isOpen())
        return fail(checked->why());
    QFile stream;
    // The descriptor stays with checked, and earlier reading may have moved its position.
    if (!stream.open(checked->descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle) || !stream.seek(0))
        return fail(stream.errorString());
    QImageReader reader(&stream);
    const QSize natural = reader.size();
    // 4000 by 10 in a bound of 100 by 100 scales to 100 by 0, which expandedTo raises to 100 by 1.
    if (bound.isValid() && natural.isValid() && !natural.isEmpty() &&
        (natural.width() > bound.width() || natural.height() > bound.height()))
        reader.setScaledSize(natural.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    if (image.isNull())
        return fail(reader.errorString());
    return image;
}

}  // namespace tavro::qt

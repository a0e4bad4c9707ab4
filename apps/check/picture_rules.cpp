// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// Topic pictures: they must load through the picture loader and decode, and their size is
// measured against the band they are shown in.
#include "apps/check/installation_check.h"

#include "src/shared/failure.h"
#include "src/shared/outside_file.h"

#include <QFile>
#include <QImageReader>

namespace tavro::check {

namespace {

// Enlarged more than this, a picture looks coarse; more than this times larger than shown,
// it only costs loading time.
constexpr double coarse = 2.0;
// Tested as scale * oversized < 1.0, so a picture shown at exactly half its width is still
// accepted.
constexpr double oversized = 2.0;

// Why a picture file that the loader refuses cannot be shown.
QString refusal(const QString& path, const QString& root)
{
    // The caught failure is not passed in, so the file is opened a second time here to find a
    // reason that can go into the finding.
    OutsideFile file(path, FileKind::Picture, root);
    QFile stream;
    if (!file.isOpen() || !stream.open(file.descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return file.why();
    QImageReader reader(&stream);
    const QByteArray format = reader.format().toLower();
    // The format is detected from the content, so a PNG renamed to .jpg is still reported as PNG.
    // An empty format means that the content was not recognised, and leads to the general message
    // below.
    if (!format.isEmpty() && format != "bmp" && format != "gif" && format != "jpeg" && format != "jpg")
        return QStringLiteral("it is a %1 file, which the viewer does not read: save it as JPEG, GIF or BMP")
            .arg(QString::fromLatin1(format.toUpper()));
    return QStringLiteral("it cannot be read as a picture: save it again as JPEG, GIF or BMP");
}

// A JPEG that ends before its end marker shows partly grey, or not at all.
bool truncatedJpeg(OutsideFile& file)
{
    // The start and end markers take two bytes each, so a shorter file cannot hold both.
    if (!file.isOpen() || file.size() < 4)
        return true;
    // A file without the JPEG start marker is another format and passes; for those only the
    // decoding in checkPictures counts.
    if (file.readAt(0, 2) != QByteArray("\xFF\xD8", 2))
        return false;
    return file.readAt(file.size() - 2, 2) != QByteArray("\xFF\xD9", 2);
}

}  // namespace

// Adds at most one finding for each topic: an unreadable or damaged picture ends its turn, and
// only one that decodes is measured for size.
void checkPictures(CheckContext& c)
{
    InstallationSurvey& s = c.survey;
    int done = 0;
    for (const auto& [key, topic] : s.topics) {
        c.progress(QStringLiteral("pictures"), ++done, static_cast<int>(s.topics.size()));
        if (topic.picture.isEmpty())
            continue;
        const QString where = s.location(topic.picture);
        Picture picture;
        try {
            // A refusal arrives as an exception. On success the pixel size in the result is what
            // the size test further down uses.
            picture = s.module().pictures().load(topic.picture, s.root());
        } catch (const Failure&) {
            c.add(topic, Severity::Error, QStringLiteral("picture-unreadable"), {}, 0, where,
                  QStringLiteral("The picture key is enabled but shows nothing, because %1.")
                      .arg(refusal(topic.picture, s.root())));
            continue;
        }
        // Declared before the stream and the reader so that it outlives both: the stream only
        // borrows its descriptor and does not close it.
        OutsideFile file(topic.picture, FileKind::Picture, s.root());
        QFile stream;
        if (file.isOpen())
            stream.open(file.descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle);
        QImageReader reader(&stream);
        const QImage image = reader.read();
        // Both tests are needed, because a decoder can return an image for a JPEG that is cut
        // short. In that case the reader may have no error to name, so the message gives its own
        // reason.
        if (image.isNull() || truncatedJpeg(file)) {
            c.add(topic, Severity::Error, QStringLiteral("picture-unreadable"), {}, 0, where,
                  QStringLiteral(
                      "The picture is damaged (%1), so the picture key fails only when pressed: save it again.")
                      .arg(image.isNull() ? reader.errorString() : QStringLiteral("it ends early")));
            continue;
        }
        // The largest resolution shows it largest.
        const PanelGeometry* largest = nullptr;
        // With no screens the pointer stays null and the size is not judged.
        for (const PanelGeometry& screen : c.screens)
            if (!largest || screen.resolution > largest->resolution)
                largest = &screen;
        if (!largest)
            continue;
        const QSize shown = largest->pictureShown(picture.pixels);
        // Measured on the widths alone. A picture 400 pixels wide shown at 1000 gives 2.5 and is
        // noted as coarse; one of 2400 shown at 800 gives 0.33, and twice that is below 1.0, so it
        // is noted as larger than needed.
        const double scale = double(shown.width()) / picture.pixels.width();
        if (scale > coarse)
            c.add(topic, Severity::Note, QStringLiteral("picture-size"), {}, largest->resolution, where,
                  QStringLiteral(
                      "The %1 x %2 picture is enlarged %3 times to %4 x %5 and looks coarse: supply it at that size.")
                      .arg(picture.pixels.width())
                      .arg(picture.pixels.height())
                      .arg(scale, 0, 'f', 1)
                      .arg(shown.width())
                      .arg(shown.height()));
        else if (scale * oversized < 1.0)
            c.add(topic, Severity::Note, QStringLiteral("picture-size"), {}, largest->resolution, where,
                  QStringLiteral(
                      "The %1 x %2 picture is shown at %3 x %4 at most: scale it down to that size to load it faster.")
                      .arg(picture.pixels.width())
                      .arg(picture.pixels.height())
                      .arg(shown.width())
                      .arg(shown.height()));
    }
}

}  // namespace tavro::check

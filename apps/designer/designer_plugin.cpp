// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "designer_plugin.h"

#include "src/packaging/design_layout.h"
#include "src/packaging/toolbox_bitmaps.h"

#include <QImage>
#include <QPixmap>
#include <QtEndian>

namespace tavro::designer {

namespace {

// The toolbox bitmap the module carries as a resource, as an icon: the device-independent
// bitmap with the file header a BMP file puts before it.
QIcon toolboxIcon(const QByteArray& dib)
{
    constexpr int fileHeaderSize = 14;
    // The bitmap header begins with its own size, little-endian on every host. The data must hold
    // at least these four bytes.
    const quint32 headerSize = qFromLittleEndian<quint32>(dib.constData());
    QByteArray file(fileHeaderSize, '\0');
    file[0] = 'B';
    file[1] = 'M';
    // The file size goes to offset 2 and the start of the pixels to offset 10: with a 40-byte
    // header that is 14 + 40 = 54. The reserved bytes between them stay zero.
    qToLittleEndian<quint32>(static_cast<quint32>(fileHeaderSize + dib.size()), file.data() + 2);
    qToLittleEndian<quint32>(fileHeaderSize + headerSize, file.data() + 10);
    return QIcon(QPixmap::fromImage(QImage::fromData(file + dib, "BMP")));
}

}  // namespace

// Makes the global class whose name Designer knows, not a plain DesignTimeWidget. The object name
// is the class name in lower case, the same one domXml writes.
QWidget* ControlPlugin::createWidget(QWidget* parent)
{
    QWidget* widget =
        control_ == DesignTimeWidget::Control::Help ? static_cast<QWidget*>(new ::Help(parent)) : new ::SMSMail(parent);
    widget->setObjectName(name_.toLower());
    return widget;
}

QString ControlPlugin::domXml() const
{
    // A default context measures at the design screen's 15 twips per pixel, where 9600 twips are
    // 640 pixels.
    const qt::PanelContext design;
    const SurfaceSpec surface = (control_ == DesignTimeWidget::Control::Help ? helpLayout() : smsmailLayout()).surface;
    return QStringLiteral("<ui language=\"c++\"><widget class=\"%1\" name=\"%2\"><property name=\"geometry\">"
                          "<rect><x>0</x><y>0</y><width>%3</width><height>%4</height></rect></property>"
                          "</widget></ui>")
        .arg(name_, name_.toLower())
        .arg(design.pixels(surface.width))
        .arg(design.pixels(surface.height));
}

TavroControls::TavroControls(QObject* parent) : QObject(parent)
{
    // Each entry has the collection as its QObject parent, which deletes it; the list holds plain
    // pointers that stay valid as long as the collection.
    controls_ = {
        new ControlPlugin(DesignTimeWidget::Control::Help, QStringLiteral("Help"),
                          QStringLiteral("Tavro.Help: the full-screen fault help of a machine"),
                          toolboxIcon(packaging::helpToolboxBitmap()), this),
        new ControlPlugin(DesignTimeWidget::Control::SMSMail, QStringLiteral("SMSMail"),
                          QStringLiteral("Tavro.SMSMail: the current fault as an SMS or e-mail request"),
                          toolboxIcon(packaging::smsmailToolboxBitmap()), this),
    };
}

}  // namespace tavro::designer

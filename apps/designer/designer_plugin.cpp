// The Help and SMSMail controls in Qt Designer's widget box. A placed control shows its
// design-time layout and runs none of its own code: Designer has no HMI to give it.
#include "src/packaging/design_layout.h"
#include "src/packaging/toolbox_bitmaps.h"
#include "design_time_widget.h"

#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include <QIcon>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QtEndian>

// Designer knows a placed widget by its class name, which must be the name in the widget box.
class Help final : public tavro::designer::DesignTimeWidget {
    Q_OBJECT

public:
    explicit Help(QWidget* parent) : DesignTimeWidget(Control::Help, parent) {}
};

// The notification control's colour, which a host sets in place of the Help control that sets
// it for its embedded one: a form that sets it hands it to the live control.
class SMSMail final : public tavro::designer::DesignTimeWidget {
    Q_OBJECT
    Q_PROPERTY(QColor BackColor READ backColour WRITE setBackColour)

public:
    explicit SMSMail(QWidget* parent) : DesignTimeWidget(Control::SMSMail, parent) {}
    QColor backColour() const { return tavro::qt::toQColor(backColor()); }
    void setBackColour(const QColor& c) { setBackColor(c.red() | c.green() << 8 | c.blue() << 16); }
};

namespace tavro::designer {
namespace {

// The toolbox bitmap the module carries as a resource, as an icon: the device-independent
// bitmap with the file header a BMP file puts before it.
QIcon toolboxIcon(const QByteArray& dib)
{
    constexpr int fileHeaderSize = 14;
    const quint32 headerSize = qFromLittleEndian<quint32>(dib.constData());
    QByteArray file(fileHeaderSize, '\0');
    file[0] = 'B';
    file[1] = 'M';
    qToLittleEndian<quint32>(static_cast<quint32>(fileHeaderSize + dib.size()), file.data() + 2);
    qToLittleEndian<quint32>(fileHeaderSize + headerSize, file.data() + 10);
    return QIcon(QPixmap::fromImage(QImage::fromData(file + dib, "BMP")));
}

class ControlPlugin : public QObject, public QDesignerCustomWidgetInterface {
    Q_OBJECT
    Q_INTERFACES(QDesignerCustomWidgetInterface)

public:
    ControlPlugin(DesignTimeWidget::Control control, QString name, QString toolTip, QIcon icon, QObject* parent)
        : QObject(parent), control_(control), name_(std::move(name)), toolTip_(std::move(toolTip)),
          icon_(std::move(icon))
    {
    }
    QString name() const override { return name_; }
    QString group() const override { return QStringLiteral("Tavro"); }
    QString toolTip() const override { return toolTip_; }
    QString whatsThis() const override { return toolTip_; }
    QString includeFile() const override { return QStringLiteral("apps/designer/design_time_widget.h"); }
    QIcon icon() const override { return icon_; }
    bool isContainer() const override { return false; }
    QWidget* createWidget(QWidget* parent) override
    {
        QWidget* widget = control_ == DesignTimeWidget::Control::Help ? static_cast<QWidget*>(new ::Help(parent))
                                                                      : new ::SMSMail(parent);
        widget->setObjectName(name_.toLower());
        return widget;
    }
    // A dropped control takes the size of its design-time layout on the design screen.
    QString domXml() const override
    {
        const qt::PanelContext design;
        const SurfaceSpec surface =
            (control_ == DesignTimeWidget::Control::Help ? helpLayout() : smsmailLayout()).surface;
        return QStringLiteral("<ui language=\"c++\"><widget class=\"%1\" name=\"%2\"><property name=\"geometry\">"
                              "<rect><x>0</x><y>0</y><width>%3</width><height>%4</height></rect></property>"
                              "</widget></ui>")
            .arg(name_, name_.toLower())
            .arg(design.pixels(surface.width))
            .arg(design.pixels(surface.height));
    }

private:
    DesignTimeWidget::Control control_;
    QString name_, toolTip_;
    QIcon icon_;
};

class TavroControls : public QObject, public QDesignerCustomWidgetCollectionInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetCollectionInterface")
    Q_INTERFACES(QDesignerCustomWidgetCollectionInterface)

public:
    explicit TavroControls(QObject* parent = nullptr) : QObject(parent)
    {
        controls_ = {
            new ControlPlugin(DesignTimeWidget::Control::Help, QStringLiteral("Help"),
                              QStringLiteral("Tavro.Help: the full-screen fault help of a machine"),
                              toolboxIcon(packaging::helpToolboxBitmap()), this),
            new ControlPlugin(DesignTimeWidget::Control::SMSMail, QStringLiteral("SMSMail"),
                              QStringLiteral("Tavro.SMSMail: the current fault as an SMS or e-mail request"),
                              toolboxIcon(packaging::smsmailToolboxBitmap()), this),
        };
    }
    QList<QDesignerCustomWidgetInterface*> customWidgets() const override { return controls_; }

private:
    QList<QDesignerCustomWidgetInterface*> controls_;
};

}  // namespace
}  // namespace tavro::designer

#include "designer_plugin.moc"

// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

// The Help and SMSMail controls in Qt Designer's widget box. A placed control shows its
// design-time layout and runs none of its own code: Designer has no HMI to give it.
#include "design_time_widget.h"

#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include <QIcon>
#include <QObject>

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

// One control in the widget box.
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
    // What a form compiled with uic includes for the control: its placeholder class, installed.
    QString includeFile() const override { return QStringLiteral("tavro/form_controls.h"); }
    QIcon icon() const override { return icon_; }
    bool isContainer() const override { return false; }
    QWidget* createWidget(QWidget* parent) override;
    // A dropped control takes the size of its design-time layout on the design screen.
    QString domXml() const override;

private:
    DesignTimeWidget::Control control_;
    QString name_, toolTip_;
    QIcon icon_;
};

// The plugin: both controls, in the group "Tavro".
class TavroControls : public QObject, public QDesignerCustomWidgetCollectionInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetCollectionInterface")
    Q_INTERFACES(QDesignerCustomWidgetCollectionInterface)

public:
    explicit TavroControls(QObject* parent = nullptr);
    QList<QDesignerCustomWidgetInterface*> customWidgets() const override { return controls_; }

private:
    QList<QDesignerCustomWidgetInterface*> controls_;
};

}  // namespace tavro::designer

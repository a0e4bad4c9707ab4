// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

// A form made in Qt Designer with the controls placed in it, brought to life for a Qt host
// (link Qt6::UiTools beside the class registry), loaded at run time (loadForm) or compiled
// with uic (bringToLife after setupUi; tavro/form_controls.h). The form is read and screened as
// tavro/form_file.h says (the classes a panel form holds, no file read by name, its pictures
// from its own folder only), then Qt's form loader reads the screened bytes; each
// placed control becomes a plain widget with the object name and geometry the form gives it,
// and in that placeholder the control is created through the class registry
// (tavro/class_registry.h), sited with the site the host makes for it, given the properties the
// form sets for it, sized to the placeholder and shown. Every control of the form is sited
// before anything else is asked of any. The properties a form may set are the controls' colour
// properties (SMSMail's BackColor), put by name through the control's dispatch interface.
//
// A placed control's class is its name in Designer's widget box ("Help", "SMSMail": ProgIDs
// "Tavro.Help", "Tavro.SMSMail") or a ProgID itself ("Tavro.Help").

#include "tavro/class_registry.h"
#include "tavro/com_ptr.h"
#include "tavro/form_controls.h"
#include "tavro/form_file.h"
#include "tavro/site.h"
#include "tavro/tavro.h"

#include <QBuffer>
#include <QColor>
#include <QUiLoader>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavro::forms {

struct PlacedControl {
    QString progId;
    QWidget* placeholder;  // the form's widget in the control's place, its parent widget
    com::ComPtr<com::ITavroControl> control;
};

// A loaded form: its window and its live controls, which are released before the window
// (the controls own their widgets, children of the placeholders).
struct LoadedForm {
    std::unique_ptr<QWidget> window;
    std::vector<PlacedControl> controls;

    LoadedForm() = default;
    LoadedForm(LoadedForm&&) = default;
    LoadedForm& operator=(LoadedForm&&) = default;
    ~LoadedForm() { controls.clear(); }
};

// The host's site for a control (a new reference), whose parent widget is placeholder.
using MakeSite = std::function<com::ComPtr<com::ITavroSite>(const QString& progId, QWidget* placeholder)>;

namespace detail {

// Qt's form loader, with a placeholder for each placed control, as uic's setupUi makes one.
class PlaceholderLoader : public QUiLoader {
public:
    // A panel form holds Qt's own widgets and the module's controls only, so the loader loads
    // no Designer plugin from the plugin path.
    PlaceholderLoader() { clearPluginPaths(); }

    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override
    {
        const QString progId = progIdOf(className);
        if (progId.isEmpty())
            return QUiLoader::createWidget(className, parent, name);
        auto* placeholder = new ControlPlaceholder(progId, parent);
        placeholder->setObjectName(name);
        return placeholder;
    }
};

// Puts the colour properties the form sets for a placed control (the placeholder's dynamic
// properties) by name, as OLE colours (0x00BBGGRR). An empty text, or the problem: a property
// that is no colour or that the control does not take.
inline QString putProperties(const PlacedControl& placed)
{
    com::ComPtr<com::IDispatch> dispatch;
    placed.control->QueryInterface(com::IID_IDispatch, dispatch.putVoid());
    for (const QByteArray& name : placed.placeholder->dynamicPropertyNames()) {
        const QVariant value = placed.placeholder->property(name.constData());
        const QString property = QString::fromLatin1(name);
        const auto refused = [&] { return QStringLiteral("%1 takes no colour %2").arg(placed.progId, property); };
        if (!dispatch || value.metaType().id() != QMetaType::QColor)
            return refused();
        com::LPOLESTR names[] = {const_cast<com::LPOLESTR>(reinterpret_cast<const com::OLECHAR*>(property.utf16()))};
        com::DISPID id = 0;
        if (com::FAILED(dispatch->GetIDsOfNames(com::IID_NULL, names, 1, 0x409, &id)))
            return refused();
        const QColor colour = value.value<QColor>();
        com::VARIANT argument;
        com::VariantInit(&argument);
        argument.vt = com::VT_I4;
        argument.lVal = colour.red() | colour.green() << 8 | colour.blue() << 16;
        com::DISPID put = com::DISPID_PROPERTYPUT;
        com::DISPPARAMS parameters{&argument, &put, 1, 1};
        if (const com::HRESULT hr = dispatch->Invoke(id, com::IID_NULL, 0x409, com::DISPATCH_PROPERTYPUT, &parameters,
                                                     nullptr, nullptr, nullptr);
            com::FAILED(hr))
            return QStringLiteral("%1 refuses its %2 (0x%3)")
                .arg(placed.progId, property)
                .arg(static_cast<std::uint32_t>(hr), 8, 16, QLatin1Char('0'));
    }
    return {};
}

}  // namespace detail

// The controls of a form whose widgets are made (by setupUi of a form compiled with uic, or by
// loadForm): in each placeholder of window (tavro/form_controls.h), in the order the form has
// them, the control is created through the class registry and sited with makeSite; then each
// is given the properties the form sets for it; then each is sized to its placeholder and
// shown. Null when a control cannot be made or refuses its site or a property; then *problem
// (when not null) says so in one line naming form and the control's ProgID (with
// createInstance's words when it cannot be made).
inline std::optional<std::vector<PlacedControl>> bringToLife(QWidget& window, const MakeSite& makeSite,
                                                             std::string* problem,
                                                             const QString& form = QStringLiteral("form"))
{
    const auto fail = [&](const QString& why) {
        if (problem)
            *problem = QStringLiteral("the form %1: %2").arg(form, why).toLocal8Bit().toStdString();
        return std::nullopt;
    };
    std::vector<PlacedControl> controls;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        auto* placeholder = dynamic_cast<ControlPlaceholder*>(widget);
        if (!placeholder)
            continue;
        PlacedControl placed{placeholder->progId(), placeholder, {}};
        std::string why;
        if (com::FAILED(com::createInstance(placed.progId.toLocal8Bit().toStdString(), com::IID_ITavroControl,
                                            placed.control.putVoid(), &why)))
            return fail(QString::fromLocal8Bit(why));
        const com::ComPtr<com::ITavroSite> site = makeSite(placed.progId, placed.placeholder);
        if (const com::HRESULT hr = placed.control->SetSite(site.get()); com::FAILED(hr))
            return fail(QStringLiteral("%1 refuses its site (0x%2)")
                            .arg(placed.progId)
                            .arg(static_cast<std::uint32_t>(hr), 8, 16, QLatin1Char('0')));
        controls.push_back(std::move(placed));
    }
    for (const PlacedControl& placed : controls)
        if (const QString why = detail::putProperties(placed); !why.isEmpty())
            return fail(why);
    for (PlacedControl& placed : controls) {
        const QWidget& place = *placed.placeholder;
        const float twipsPerPixelX = 1440.0f / static_cast<float>(place.logicalDpiX());
        const float twipsPerPixelY = 1440.0f / static_cast<float>(place.logicalDpiY());
        placed.control->SetExtent(static_cast<float>(place.width()) * twipsPerPixelX,
                                  static_cast<float>(place.height()) * twipsPerPixelY);
        placed.control->Show();
    }
    return controls;
}

// The form in file, in parent (null: a window of its own), its controls brought to life with
// makeSite. Null when the form cannot be read, or bringToLife fails; then *problem (when not
// null) says why in one line naming the form.
inline std::optional<LoadedForm> loadForm(const QString& file, const MakeSite& makeSite, QWidget* parent,
                                          std::string* problem)
{
    const auto fail = [&](const QString& why) {
        if (problem)
            *problem = QStringLiteral("the form %1: %2").arg(file, why).toLocal8Bit().toStdString();
        return std::nullopt;
    };
    // The form is read once, screened (tavro/form_file.h), and the loader reads those bytes.
    QString why;
    const std::optional<QByteArray> bytes = readFormFile(file, &why);
    if (!bytes)
        return fail(why);
    QBuffer in;
    in.setData(*bytes);
    in.open(QIODevice::ReadOnly);
    LoadedForm form;
    detail::PlaceholderLoader loader;
    form.window.reset(loader.load(&in, parent));
    if (!form.window)
        return fail(loader.errorString());
    auto controls = bringToLife(*form.window, makeSite, problem, file);
    if (!controls)
        return std::nullopt;
    form.controls = std::move(*controls);
    return form;
}

}  // namespace tavro::forms

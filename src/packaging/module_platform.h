#pragma once

#include "src/packaging/control_assembly.h"
#include "src/shared/module.h"
#include "src/packaging/site_services.h"

#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>

namespace tavro::packaging {

// The diagnostics of a control's view: its state as JSON and the steps a test or a headless
// host takes on it. Each step answers false when the control has no such thing.
class ControlDiagnostics {
public:
    virtual ~ControlDiagnostics() = default;
    virtual QJsonObject describe() const = 0;
    virtual bool pressFooterKey(int key) = 0;
    virtual bool pressNotificationKey(int key) = 0;
    virtual bool tick(const QString& timer) = 0;
    virtual bool waitForVideo(int ms) = 0;
    virtual bool waitForPage(int ms) = 0;
};

// A control as the platform embodies it: its own widget with its children. Destroying it
// terminates the control.
class ControlView {
public:
    virtual ~ControlView() = default;
    virtual void setExtent(Twips width, Twips height) = 0;
    virtual Twips width() const = 0;
    virtual Twips height() const = 0;
    // The container shows the control.
    virtual void show() = 0;
    virtual void* widget() = 0;
    virtual Help* help() { return nullptr; }
    virtual SMSMail* smsmail() { return nullptr; }
    virtual ControlDiagnostics* diagnostics() { return nullptr; }
};

// Makes the Help control's notification child in the container the Help control's kit has
// made: through the class factory, sited in that container's widget.
using ChildControlMaker = std::function<std::unique_ptr<NotificationChild>(std::unique_ptr<PlacedControl> container,
                                                                           void* containerWidget, ControlView& parent)>;

// What the module's composition supplies to every control of one loaded module: the
// operating-system services, the database engine, message boxes and the toolkit.
class ModulePlatform {
public:
    virtual ~ModulePlatform() = default;
    // Fills in what the site does not give.
    virtual void completeServices(ModuleServices& services) = 0;
    // The module the services went into, once it exists.
    virtual void attach(Module& module) = 0;
    virtual std::unique_ptr<ControlView> createHelp(Module& module, const SiteAccess& site,
                                                    const ChildControlMaker& makeChild) = 0;
    // parent is the Help control's view for its embedded control, else null.
    virtual std::unique_ptr<ControlView> createSMSMail(Module& module, const SiteAccess& site, ControlView* parent) = 0;
};

// Defined by the composition linked into the module, made for the first control that gets a
// site; throws a Failure when the platform cannot serve (no application object).
std::unique_ptr<ModulePlatform> createModulePlatform(const SiteAccess& site);

}  // namespace tavro::packaging

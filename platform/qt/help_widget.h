#pragma once

#include "src/packaging/control_assembly.h"
#include "platform/qt/qt_kit.h"

#include <memory>

namespace tavro::qt {

// The Help control as a widget: its own surface, with its children and the embedded SMSMail
// control made by the Qt kit. Creating it initialises the control; the first show raises
// UserControl_Show, every resize UserControl_Resize, and destroying it UserControl_Terminate.
// A host must not destroy it from inside one of its handlers: close it through the event loop.
class HelpWidget : public ControlWidget {
public:
    // makeNotification makes the embedded SMSMail control; by default with this widget's kit.
    HelpWidget(PanelContext& context, Module& module, QWidget* parent = nullptr,
               const NotificationMaker& makeNotification = embedSMSMail);
    ~HelpWidget() override;

    HelpControl& control() { return *control_; }
    const HelpControl& control() const { return *control_; }
    MadeControls& made() { return made_; }
    const MadeControls& made() const { return made_; }

    // A key of the keyboard mapped to a key of the help, pressed the way the operator's finger
    // presses it: through the key's own click, so a disabled or hidden key does nothing. While
    // the video covers the screen, footer keys 7 and 8 bring the footer back instead.
    void pressPanelKey(const hmi::PanelKey& key);

protected:
    void showEvent(QShowEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    MadeControls made_;
    QtKit kit_;
    std::unique_ptr<HelpControl> control_;
    bool shown_ = false;
    bool resizing_ = false;
};

}  // namespace tavro::qt

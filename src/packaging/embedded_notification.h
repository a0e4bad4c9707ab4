#pragma once

#include "tavro/com_ptr.h"
#include "src/help/notification_child.h"
#include "src/smsmail/smsmail.h"
#include "tavro/site.h"

#include <memory>

namespace tavro::packaging {

using namespace tavro::com;

// The Help control's SMSMail child as a container holds a control it got from a class factory:
// the container's place on the Help control, and the control behind it, called through its
// dispatch interface and the container protocol. Changing the container's size sets the
// control's extent, which raises its resize; making it visible shows the control.
class EmbeddedNotification : public NotificationChild {
public:
    EmbeddedNotification(std::unique_ptr<PlacedControl> container, ComPtr<ITavroControl> control,
                         ComPtr<IDispatch> dispatch, SMSMail* smsmail);
    ~EmbeddedNotification() override;

    SMSMail* smsmail() const { return smsmail_; }

    Twips left() const override { return container_->left(); }
    Twips top() const override { return container_->top(); }
    Twips width() const override { return container_->width(); }
    Twips height() const override { return container_->height(); }
    void setLeft(Twips v) override { container_->setLeft(v); }
    void setTop(Twips v) override { container_->setTop(v); }
    void setWidth(Twips v) override;
    void setHeight(Twips v) override;
    bool visible() const override { return container_->visible(); }
    void setVisible(bool v) override;
    QString typeName() const override { return QStringLiteral("SMSMail"); }

    // Through IDispatch with the dispatch ids of _SMSMail; a failing call is a Failure.
    void Start(std::int16_t Maschine, const QString& MaschinenBezeichnung, std::int16_t Fehlernummer,
               AutomationBool value) override;
    void BackColor(Colour colour) override;

private:
    std::unique_ptr<PlacedControl> container_;
    ComPtr<ITavroControl> control_;
    ComPtr<IDispatch> dispatch_;
    SMSMail* smsmail_;
};

}  // namespace tavro::packaging

#pragma once

#include "src/packaging/module_platform.h"
#include "platform/qt/help_widget.h"

#include <QPointer>
#include <QStringList>

#include <memory>

namespace tavro::qt {

// The texts of the HMI's display language, as the site gives them.
class SiteLanguageTexts : public LanguageTexts {
public:
    explicit SiteLanguageTexts(packaging::SiteAccess site) : site_(std::move(site)) {}
    std::int32_t language() const override { return site_.language(); }
    QString textForKey(const QString& key) const override { return site_.textForKey(key).value_or(key); }
    QString display(const QString& text) const override
    {
        if (!text.startsWith(u'@'))
            return text;
        return site_.textForKey(text.mid(1)).value_or(text);
    }

private:
    packaging::SiteAccess site_;
};

// A Help control placed in the widget its site names, with a panel context of its own. Its
// keyboard keys are the default ones changed by the site's ambient "Keys". messages are the
// operator messages the module has shown, which its description carries.
class QtHelpView : public packaging::ControlView, public packaging::ControlDiagnostics {
public:
    QtHelpView(Module& module, const packaging::SiteAccess& site, float twipsPerPixel,
               const packaging::ChildControlMaker& makeChild, const QStringList& messages);
    ~QtHelpView() override;

    void setExtent(Twips width, Twips height) override;
    Twips width() const override;
    Twips height() const override;
    void show() override;
    void* widget() override { return widget_.data(); }
    Help* help() override { return widget_ ? &widget_->control().help() : nullptr; }
    packaging::ControlDiagnostics* diagnostics() override { return this; }

    QJsonObject describe() const override;
    bool pressFooterKey(int key) override;
    bool pressNotificationKey(int key) override;
    bool tick(const QString& timer) override;
    bool waitForVideo(int ms) override;
    bool waitForPage(int ms) override;

    PanelContext& context() { return context_; }
    // The record of the Help control's kit, also while the control is being made.
    MadeControls& made() { return *made_; }

private:
    Module& module_;
    const QStringList& messages_;
    PanelContext context_;
    MadeControls* made_ = nullptr;
    QPointer<HelpWidget> widget_;
};

// An SMSMail control: in a window or widget of a host, or embedded in a Help control, whose
// panel context and record of made children it then shares.
class QtSMSMailView : public packaging::ControlView {
public:
    QtSMSMailView(Module& module, const packaging::SiteAccess& site, float twipsPerPixel, QtHelpView* parent);
    ~QtSMSMailView() override;

    void setExtent(Twips width, Twips height) override;
    Twips width() const override;
    Twips height() const override;
    void show() override;
    void* widget() override { return widget_.data(); }
    SMSMail* smsmail() override { return control_.get(); }

private:
    std::unique_ptr<PanelContext> ownContext_;
    std::unique_ptr<MadeControls> ownMade_;
    QPointer<ControlWidget> widget_;
    std::unique_ptr<QtKit> kit_;
    std::unique_ptr<SMSMail> control_;
};

}  // namespace tavro::qt

// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "src/packaging/control_assembly.h"

#include "src/packaging/design_layout.h"

namespace tavro {

namespace {

// The Help control's SMSMail child: the container's place on the Help control, with the
// embedded control behind it. Changing the container's size resizes the embedded control's
// surface and raises its resize event; making it visible raises its show event.
class EmbeddedSMSMail : public NotificationChild {
public:
    EmbeddedSMSMail(std::unique_ptr<PlacedControl> container, std::unique_ptr<SMSMail> control)
        : container_(std::move(container)), control_(std::move(control))
    {
    }
    // Runs while both members are still alive, so the handler finds its children and the container
    // in place.
    ~EmbeddedSMSMail() override { control_->UserControl_Terminate(); }

    SMSMail& control() { return *control_; }

    Twips left() const override { return container_->left(); }
    Twips top() const override { return container_->top(); }
    Twips width() const override { return container_->width(); }
    Twips height() const override { return container_->height(); }
    void setLeft(Twips v) override { container_->setLeft(v); }
    void setTop(Twips v) override { container_->setTop(v); }
    // Width and height arrive as separate calls, each with its own resize event. A caller that
    // sets the width and then the height gets two events, the first with the new width but the old
    // height.
    void setWidth(Twips v) override
    {
        container_->setWidth(v);
        resized([&](ControlSurface& s) { s.setWidth(v); });
    }
    void setHeight(Twips v) override
    {
        container_->setHeight(v);
        resized([&](ControlSurface& s) { s.setHeight(v); });
    }
    bool visible() const override { return container_->visible(); }
    void setVisible(bool v) override
    {
        // Read before the change overwrites it. Setting true on a visible container raises no
        // second show event; hiding it and showing it again does.
        const bool wasVisible = container_->visible();
        container_->setVisible(v);
        if (v && !wasVisible)
            control_->UserControl_Show();
    }
    QString typeName() const override { return QStringLiteral("SMSMail"); }

    void Start(std::int16_t Maschine, const QString& MaschinenBezeichnung, std::int16_t Fehlernummer,
               AutomationBool value) override
    {
        control_->Start(Maschine, MaschinenBezeichnung, Fehlernummer, value);
    }
    void BackColor(Colour colour) override { control_->BackColor(colour); }

private:
    template <class F>
    void resized(F&& setSize)
    {
        // Without a surface there is nothing to resize, but the resize event still follows.
        if (auto& surface = control_->children().surface)
            setSize(*surface);
        control_->UserControl_Resize();
    }

    // Declared before the control so that it is destroyed after it: the control's children were
    // made by the kit nested in this container.
    std::unique_ptr<PlacedControl> container_;
    std::unique_ptr<SMSMail> control_;
};

template <class T, std::size_t N>
void place(std::array<std::unique_ptr<T>, N>& array, const ChildSpec& spec, std::unique_ptr<T> child)
{
    // The index is used unchanged: Senden keys 1 to 4 go to slots 1 to 4, slot 0 stays null, and N
    // must be at least 5 to keep the last one. A child whose index lies outside the array is
    // destroyed instead of stored.
    if (spec.index >= 0 && static_cast<std::size_t>(spec.index) < N)
        array[static_cast<std::size_t>(spec.index)] = std::move(child);
}

SMSMailChildren makeSMSMailChildren(ControlKit& kit)
{
    const ControlLayout layout = smsmailLayout();
    SMSMailChildren c;
    c.surface = kit.makeSurface(layout.surface);
    for (const ChildSpec& spec : layout.children) {
        switch (spec.kind) {
        case ChildKind::Timer: c.WartenTimer = kit.makeTimer(spec); break;
        case ChildKind::PictureBox: c.WartenSym = kit.makePictureBox(spec); break;
        case ChildKind::Key: place(c.Senden, spec, kit.makeKey(spec)); break;
        case ChildKind::LanguageSelector: c.VWLanguage = kit.makeLanguageSelector(spec); break;
        // Other kinds are passed over without an error, so a new kind in the SMSMail layout needs
        // its own case here.
        default: break;
        }
    }
    return c;
}

}  // namespace

std::unique_ptr<SMSMail> createSMSMail(Module& module, ControlKit& kit)
{
    // The children go in with the constructor, so they are in place when the initialise handler
    // runs.
    auto control = std::make_unique<SMSMail>(module, makeSMSMailChildren(kit));
    control->UserControl_Initialize();
    return control;
}

namespace {

std::unique_ptr<NotificationChild> embedSMSMail(Module& module, const ChildSpec& spec, ControlKit& kit,
                                                SMSMail*& control)
{
    auto container = kit.makeContainer(spec);
    // The nested kit is obtained for this container object, so the container must exist first.
    // Moving the unique_ptr below hands on ownership and leaves the object at its address.
    ControlKit& nestedKit = kit.nestedKit(*container);
    auto embedded = std::make_unique<EmbeddedSMSMail>(std::move(container), createSMSMail(module, nestedKit));
    // Taken while the concrete type is still known; the caller receives only a NotificationChild,
    // which it must keep alive for as long as it uses this pointer.
    control = &embedded->control();
    return embedded;
}

}  // namespace

HelpControl::HelpControl(Module& module, ControlKit& kit)
{
    const ControlLayout layout = helpLayout();
    HelpChildren c;
    c.surface = kit.makeSurface(layout.surface);
    for (const ChildSpec& spec : layout.children) {
        switch (spec.kind) {
        case ChildKind::Timer: c.TimerWeiterSchalt = kit.makeTimer(spec); break;
        // Creates and initialises the embedded control in the middle of the loop, before the Help
        // object exists, and sets smsmail_ on the way.
        case ChildKind::Notification: c.SMSMail = embedSMSMail(module, spec, kit, smsmail_); break;
        case ChildKind::PictureBox: c.BildBox = kit.makePictureBox(spec); break;
        case ChildKind::VideoPlayer: c.ActiveMovie = kit.makeVideoPlayer(spec); break;
        case ChildKind::TextControl:
            // Text controls share one kind, so the name decides where each goes; a name that
            // matches no case creates no control. This literal is not a QLatin1String because its
            // first letter takes two bytes in UTF-8.
            if (spec.name == QStringLiteral("Überschrift"))
                c.Ueberschrift = kit.makeTextControl(spec);
            else if (spec.name == QLatin1String("TextAusgabe"))
                place(c.TextAusgabe, spec, kit.makeTextControl(spec));
            else if (auto* group = c.detailGroup(spec.name))
                place(*group, spec, kit.makeTextControl(spec));
            break;
        case ChildKind::Footer: c.Fusszeile = kit.makeFooter(spec); break;
        case ChildKind::Header: c.Header = kit.makeHeader(spec); break;
        case ChildKind::WebBrowser: c.WebBrowser = kit.makeWebBrowser(spec); break;
        case ChildKind::LanguageSelector: c.VWLanguage = kit.makeLanguageSelector(spec); break;
        case ChildKind::Key: break;
        }
    }
    help_ = std::make_unique<Help>(module, std::move(c));
    help_->UserControl_Initialize();
}

HelpControl::~HelpControl()
{
    // Must come before the reset: the handler still stops the step timer and, when they are in
    // use, the browser and the player.
    help_->UserControl_Terminate();
    // The children, the embedded control among them, go with the Help control.
    help_.reset();
}

}  // namespace tavro

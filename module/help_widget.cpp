// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "module/help_widget.h"

#include "module/key_press.h"
#include "src/shared/procedure.h"

#include <QShortcut>
#include <QShowEvent>

namespace tavro::module {

HelpWidget::HelpWidget(PanelContext& context, Module& module, const hmi::PanelKeyMap& keys, QWidget* parent)
    : ControlWidget(context, QStringLiteral("Help"), parent), kit_(context, *this, made_)
{
    // The header band shows the machine and the colours the help has worked out. A help for no
    // fault (kind 0) has read no designation: the header still names the current machine, with
    // the designation the HMI keeps for it, read once.
    context.headerFacts = [this, &module] {
        if (!control_)
            return HeaderFacts{};
        const HelpState& s = control_->help().state();
        if (s.Fehlerart == 0 && !currentMachine_) {
            currentMachine_ = QString();
            Procedure::ignoringErrors([&] {
                currentMachine_ =
                    module.variables().read(QStringLiteral("parameter<.maschinenbez_%1>").arg(s.Maschine)).toText();
            });
        }
        const QString machine = s.Fehlerart == 0 ? *currentMachine_ : s.MaschinenBezeichnung;
        return HeaderFacts{machine, s.Hintergrundfarbe, module.global.Arabisch};
    };
    control_ = std::make_unique<HelpControl>(module, kit_);
    // The control holds the keyboard itself; the tab key goes from it through its keys.
    setFocusPolicy(Qt::TabFocus);
    const auto pressedBy = [this](const QKeySequence& sequence, const hmi::PanelKey& key) {
        auto* shortcut = new QShortcut(sequence, this);
        connect(shortcut, &QShortcut::activated, this, [this, key] { pressKey(made_, key); });
    };
    // The mouse presses a footer key the same way as the keyboard.
    context.footerKeyPressed = [this](std::uint8_t k) { pressKey(made_, {hmi::PanelKey::Target::Footer, k}); };
    for (const auto& [sequence, key] : keys)
        pressedBy(sequence, key);
    pressedBy(QKeySequence(Qt::Key_Escape), {hmi::PanelKey::Target::Escape, 0});
}

// The control goes before its widgets: its termination still reaches the browser, the player
// and the timers.
HelpWidget::~HelpWidget() { control_.reset(); }

void HelpWidget::showEvent(QShowEvent* event)
{
    takeKeyboard();
    kit_.applyTabOrder();
    // Each time the host shows the control it is set up again (keys, first view, footer,
    // timer); a window the window system brings back from being minimised is not shown anew.
    if (!event->spontaneous())
        control_->help().UserControl_Show();
}

// The panel is worked by its keys alone, often with no window manager to hand the keyboard
// over and no mouse to click with: whoever shows the help, in a window of its own or placed in
// the host's window, that window takes the keyboard at once and the help the focus. A help
// placed beside widgets of the host's own that hold the focus already leaves the focus with them,
// unless it covers the whole window.
void HelpWidget::takeKeyboard()
{
    QWidget* window = this->window();
    QWidget* holder = window->focusWidget();
    const bool focusElsewhere = holder && holder != this && !isAncestorOf(holder);
    const bool coversWindow = window == this || QRect(mapTo(window, QPoint()), size()).contains(window->rect());
    if (focusElsewhere && !coversWindow)
        return;
    window->activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
}

void HelpWidget::resizeEvent(QResizeEvent* event)
{
    ControlWidget::resizeEvent(event);
    // The handler sets the size itself; that resize is not a new event for it.
    if (resizing_ || !control_)
        return;
    resizing_ = true;
    control_->help().UserControl_Resize();
    resizing_ = false;
}

}  // namespace tavro::module

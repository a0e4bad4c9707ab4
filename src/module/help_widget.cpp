#include "src/module/help_widget.h"

#include "src/module/key_press.h"

#include <QShortcut>

namespace tavro::module {

HelpWidget::HelpWidget(PanelContext& context, Module& module, const hmi::PanelKeyMap& keys, QWidget* parent)
    : ControlWidget(context, QStringLiteral("Help"), parent), kit_(context, *this, made_)
{
    control_ = std::make_unique<HelpControl>(module, kit_);
    for (const auto& [sequence, key] : keys) {
        auto* shortcut = new QShortcut(sequence, this);
        connect(shortcut, &QShortcut::activated, this, [this, key = key] { pressKey(made_, key); });
    }
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] {
        if (made_.video && made_.video->coversTheControl())
            made_.video->leaveFullScreen();
    });
}

// The control goes before its widgets: its termination still reaches the browser, the player
// and the timers.
HelpWidget::~HelpWidget() { control_.reset(); }

void HelpWidget::showEvent(QShowEvent*)
{
    if (shown_)
        return;
    shown_ = true;
    control_->help().UserControl_Show();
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

/*
 * Hosts the Help control in a Qt widget and turns show and resize events, shortcuts and mapped
 * keys into calls on it. The kit works with made_, where pressPanelKey finds the footer, the video
 * and the notification keys. The control is made after kit_ and made_ and reset before them, since
 * it works through both.
 */
#include "platform/qt/help_widget.h"

#include <QShortcut>

namespace tavro::qt {

HelpWidget::HelpWidget(PanelContext& context, Module& module, QWidget* parent,
                       const NotificationMaker& makeNotification)
    : ControlWidget(context, QStringLiteral("Help"), parent), kit_(context, *this, made_)
{
    control_ = std::make_unique<HelpControl>(module, kit_, makeNotification);
    for (const auto& [sequence, key] : context.keys) {
        // The key is copied into the handler, so later changes to context.keys do not reach these
        // shortcuts.
        auto* shortcut = new QShortcut(sequence, this);
        connect(shortcut, &QShortcut::activated, this, [this, key = key] { pressPanelKey(key); });
    }
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] {
        if (made_.video && made_.video->coversTheControl())
            made_.video->leaveFullScreen();
    });
}

void HelpWidget::pressPanelKey(const hmi::PanelKey& key)
{
    if (key.target == hmi::PanelKey::Target::Notification) {
        // A number without a visible button is ignored, and click() on a disabled button does
        // nothing.
        const auto it = made_.notificationKeys.find(key.number);
        if (it != made_.notificationKeys.end() && it->second->button() && it->second->button()->isVisible())
            it->second->button()->click();
        return;
    }
    if (made_.video && made_.video->coversTheControl() && (key.number == 7 || key.number == 8)) {
        made_.video->leaveFullScreen();
        return;
    }
    if (made_.footer)
        made_.footer->press(static_cast<std::uint8_t>(key.number));
}

// The control goes before its widgets: its termination still reaches the browser, the player
// and the timers.
HelpWidget::~HelpWidget() { control_.reset(); }

void HelpWidget::showEvent(QShowEvent*)
{
    if (shown_)
        return;
    // Set before the call, so that a show event raised inside the handler does not raise it again.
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

}  // namespace tavro::qt

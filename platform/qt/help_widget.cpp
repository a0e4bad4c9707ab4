#include "tavro/qt/help_widget.h"

namespace tavro::qt {

HelpWidget::HelpWidget(PanelContext& context, Module& module, QWidget* parent)
    : ControlWidget(context, QStringLiteral("Help"), parent), kit_(context, *this, made_)
{
    control_ = std::make_unique<HelpControl>(module, kit_);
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

}  // namespace tavro::qt

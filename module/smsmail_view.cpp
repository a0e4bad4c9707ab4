// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "module/smsmail_view.h"

#include "module/site_context.h"
#include "src/packaging/control_assembly.h"

namespace tavro::module {

// Builds the control from the outside in and passes sizes and visibility on to it. The order
// matters: the widget needs the filled context, the kit needs the widget, and the control needs
// the kit. The destructor goes the opposite way.
SMSMailView::SMSMailView(ModuleInstance& instance, const SiteAccess& site)
{
    setUpPanelContext(context_, instance, site);
    widget_ = new qt::ControlWidget(context_, QStringLiteral("SMSMail"), parentWidget(site));
    kit_ = std::make_unique<qt::QtKit>(context_, *widget_, made_);
    control_ = createSMSMail(instance.module(), *kit_);
    widget_->setFocusPolicy(Qt::TabFocus);
    kit_->applyTabOrder();
}

SMSMailView::~SMSMailView()
{
    // The control terminates while its kit and widget still exist. widget_ is a QPointer, so if a
    // Qt parent has already deleted the widget, the delete below gets null and does nothing.
    control_->UserControl_Terminate();
    control_.reset();
    kit_.reset();
    delete widget_.data();
}

void SMSMailView::setExtent(Twips width, Twips height)
{
    if (auto& surface = control_->children().surface) {
        surface->setWidth(width);
        surface->setHeight(height);
    }
    // Runs after the surface has its new size, so the resize handler sees that size.
    control_->UserControl_Resize();
}

Twips SMSMailView::width() const
{
    const auto& surface = control_->children().surface;
    return surface ? surface->width() : 0;
}

Twips SMSMailView::height() const
{
    const auto& surface = control_->children().surface;
    return surface ? surface->height() : 0;
}

void SMSMailView::show()
{
    if (widget_)
        widget_->show();
    control_->UserControl_Show();
}

}  // namespace tavro::module

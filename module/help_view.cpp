// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "module/help_view.h"

#include "module/help_diagnostics.h"
#include "module/key_press.h"
#include "module/site_context.h"

#include <QJsonArray>

namespace tavro::module {

// Owns the help widget for one site and forwards the host's requests to it. The host may delete
// the widget with its parent, so the other methods test the QPointer first: sizes become 0, the
// description is empty, and key presses and ticks answer false. The context is a member of the
// view, so it outlives the widget that the destructor deletes.
HelpView::HelpView(ModuleInstance& instance, const SiteAccess& site) : instance_(instance)
{
    // The context is filled before the widget is built, because the HelpWidget constructor uses it
    // and adds its own callbacks to it.
    setUpPanelContext(context_, instance, site);
    widget_ = new HelpWidget(context_, instance.module(), panelKeys(site), parentWidget(site));
    widget_->setWindowTitle(QStringLiteral("Tavro help"));
}

// The widget's destruction terminates the control.
HelpView::~HelpView() { delete widget_.data(); }

void HelpView::setExtent(Twips width, Twips height)
{
    if (widget_)
        widget_->resize(context_.pixels(width), context_.pixels(height));
}

Twips HelpView::width() const
{
    if (!widget_)
        return 0;
    // The surface already counts in twips; without one the widget's pixels are converted.
    const auto& surface = widget_->control().help().children().surface;
    return surface ? surface->width() : widget_->width() * context_.twipsPerPixel;
}

Twips HelpView::height() const
{
    if (!widget_)
        return 0;
    const auto& surface = widget_->control().help().children().surface;
    return surface ? surface->height() : widget_->height() * context_.twipsPerPixel;
}

void HelpView::show()
{
    if (widget_)
        widget_->show();
}

QJsonObject HelpView::describe() const
{
    if (!widget_)
        return {};
    QJsonObject described = describeHelp(*widget_, instance_.module());
    described.insert("messages", QJsonArray::fromStringList(instance_.platform().messages()));
    return described;
}

bool HelpView::press(const hmi::PanelKey& key) { return widget_ && pressKey(widget_->made(), key); }

bool HelpView::tick(const QString& timer) { return widget_ && tickTimer(widget_->made(), timer); }

// A missing widget answers true here, unlike press and tick, since nothing is left to wait for.
// The module:: prefix is needed because the member hides the free function of the same name.
bool HelpView::waitForVideo(int ms) { return !widget_ || module::waitForVideo(widget_->made(), ms); }

bool HelpView::waitForVideoPicture(int ms) { return !widget_ || module::waitForVideoPicture(widget_->made(), ms); }

bool HelpView::waitForPage(int ms) { return !widget_ || module::waitForPage(widget_->made(), ms); }

}  // namespace tavro::module

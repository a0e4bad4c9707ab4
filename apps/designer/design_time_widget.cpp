// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "design_time_widget.h"

#include "src/packaging/design_layout.h"

namespace tavro::designer {

// Builds the design-time picture of a control from its layout: the constructor picks the Help or
// SMSMail layout, and build has the kit make the surface and then one part per child. A
// notification child becomes a container that a second pass of build fills through a nested kit.
// Bases and members are initialised in the order of their declaration, so designContext exists
// before ControlWidget takes it, and made_ before the kit does.
DesignTimeWidget::DesignTimeWidget(Control control, QWidget* parent)
    : ControlWidget(designContext, control == Control::Help ? QStringLiteral("Help") : QStringLiteral("SMSMail"),
                    parent),
      kit_(designContext, *this, made_)
{
    build(control == Control::Help ? helpLayout() : smsmailLayout(), kit_);
}

// The adapters go before their widgets, which their Qt parents delete.
DesignTimeWidget::~DesignTimeWidget() { parts_.clear(); }

void DesignTimeWidget::build(const ControlLayout& layout, ControlKit& kit)
{
    // The list holds shared_ptr<void>, which still destroys each adapter as the type it was made
    // with.
    parts_.push_back(kit.makeSurface(layout.surface));
    for (const ChildSpec& spec : layout.children) {
        switch (spec.kind) {
        case ChildKind::Timer: parts_.push_back(kit.makeTimer(spec)); break;
        case ChildKind::TextControl: parts_.push_back(kit.makeTextControl(spec)); break;
        case ChildKind::LanguageSelector: parts_.push_back(kit.makeLanguageSelector(spec)); break;
        case ChildKind::Key: parts_.push_back(kit.makeKey(spec)); break;
        case ChildKind::PictureBox: parts_.push_back(kit.makePictureBox(spec)); break;
        case ChildKind::Footer: parts_.push_back(kit.makeFooter(spec)); break;
        case ChildKind::Header: parts_.push_back(kit.makeHeader(spec)); break;
        case ChildKind::VideoPlayer: parts_.push_back(kit.makeVideoPlayer(spec)); break;
        case ChildKind::WebBrowser: parts_.push_back(kit.makeWebBrowser(spec)); break;
        case ChildKind::Notification: {
            std::shared_ptr<PlacedControl> container = kit.makeContainer(spec);
            parts_.push_back(container);
            // The nested parts join the same list, after their container.
            build(smsmailLayout(), kit.nestedKit(*container));
            break;
        }
        }
    }
}

}  // namespace tavro::designer

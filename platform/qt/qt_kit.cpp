// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "platform/qt/qt_kit.h"

#include "platform/qt/qt_language_selector.h"
#include "src/shared/failure.h"

#include <algorithm>

namespace tavro::qt {

// Builds the children of one control from their layout specs. Adapters with a widget pass through
// keep, which files them in the record shared with the host and, given a tab index, in this kit's
// own tab order; surfaces, timers and language selectors bypass it. A nested kit writes to the
// same record but orders its own children, and tabChain splices that order in recursively. Tab
// order is applied only on request, after the children exist.
template <class T>
std::unique_ptr<T> QtKit::keep(const ChildSpec& spec, std::unique_ptr<T> child)
{
    // Index 3 of "Senden" is filed as "Senden(3)", a negative index as the bare name. The caller
    // owns the adapter, so the entry is good only while the caller keeps it.
    made_.children.emplace_back(spec.index >= 0 ? QStringLiteral("%1(%2)").arg(spec.name).arg(spec.index) : spec.name,
                                MadeChild(child.get()));
    // Children sharing a tab index keep the order they were made in, as the multimap inserts
    // equals last.
    if (spec.tabIndex >= 0 && child->placedWidget())
        tabOrder_.emplace(spec.tabIndex, child->placedWidget());
    return child;
}

std::vector<QWidget*> QtKit::tabChain() const
{
    std::vector<QWidget*> chain;
    const auto takesTab = [](const QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) != 0; };
    for (const auto& [index, widget] : tabOrder_) {
        if (!widget)
            continue;
        const auto nested = std::find_if(nested_.begin(), nested_.end(),
                                         [&widget = widget](const auto& kit) { return &kit->widget_ == widget.data(); });
        if (nested != nested_.end()) {
            // The nested kit's chain stands in for the whole container, since findChildren below
            // would ignore the inner layout's tab indexes.
            const auto inner = (*nested)->tabChain();
            chain.insert(chain.end(), inner.begin(), inner.end());
            continue;
        }
        if (takesTab(widget))
            chain.push_back(widget);
        for (QWidget* inside : widget->findChildren<QWidget*>())
            if (takesTab(inside))
                chain.push_back(inside);
    }
    return chain;
}

void QtKit::applyTabOrder()
{
    std::vector<QWidget*> chain = tabChain();
    // The focus chain is a ring; a control that takes the focus itself stands at its start,
    // so that the first tab from the control goes to the first child.
    if (widget_.focusPolicy() & Qt::TabFocus)
        chain.insert(chain.begin(), &widget_);
    // Links neighbours pairwise: A, B, C gives A to B, then B to C. Fewer than two widgets link
    // nothing.
    for (std::size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

std::unique_ptr<ControlSurface> QtKit::makeSurface(const SurfaceSpec& spec)
{
    return std::make_unique<QtSurface>(widget_, spec);
}

std::unique_ptr<IntervalTimer> QtKit::makeTimer(const ChildSpec& spec)
{
    auto timer = std::make_unique<QtTimer>(spec);
    made_.timers[spec.name] = timer.get();
    return timer;
}

std::unique_ptr<TextControl> QtKit::makeTextControl(const ChildSpec& spec)
{
    return keep(spec, std::make_unique<QtTextControl>(context_, &widget_, spec));
}

std::unique_ptr<LanguageSelector> QtKit::makeLanguageSelector(const ChildSpec&)
{
    return std::make_unique<QtLanguageSelector>(context_);
}

std::unique_ptr<KeyControl> QtKit::makeKey(const ChildSpec& spec)
{
    auto key = keep(spec, std::make_unique<QtKey>(context_, &widget_, spec));
    // A later key with the same index replaces the earlier one here, while both stay in children.
    made_.notificationKeys[spec.index] = key.get();
    return key;
}

std::unique_ptr<PictureBox> QtKit::makePictureBox(const ChildSpec& spec)
{
    return keep(spec, std::make_unique<QtPictureBox>(context_, &widget_, spec));
}

std::unique_ptr<Footer> QtKit::makeFooter(const ChildSpec& spec)
{
    auto footer = keep(spec, std::make_unique<QtFooter>(context_, &widget_, spec));
    made_.footer = footer.get();
    return footer;
}

std::unique_ptr<PlacedControl> QtKit::makeHeader(const ChildSpec& spec)
{
    return keep(spec, std::make_unique<QtHeader>(context_, &widget_, spec));
}

std::unique_ptr<VideoPlayer> QtKit::makeVideoPlayer(const ChildSpec& spec)
{
    auto video = keep(spec, std::make_unique<QtVideoPlayer>(context_, &widget_, spec));
    // Must come before the caller can name a file: setFileName opens at once unless a first paint
    // is still awaited.
    video->openAfterFirstPaintOf(widget_);
    made_.video = video.get();
    return video;
}

std::unique_ptr<WebBrowser> QtKit::makeWebBrowser(const ChildSpec& spec)
{
    auto browser = keep(spec, std::make_unique<QtWebBrowser>(context_, &widget_, spec));
    made_.browser = browser.get();
    return browser;
}

std::unique_ptr<PlacedControl> QtKit::makeContainer(const ChildSpec& spec)
{
    return keep(spec, std::make_unique<QtContainer>(context_, new ControlWidget(context_, spec.name, &widget_), spec));
}

ControlKit& QtKit::nestedKit(PlacedControl& container)
{
    auto* placed = dynamic_cast<QtContainer*>(&container);
    if (!placed || !placed->controlWidget())
        throw Failure(ObjectNotSet, QStringLiteral("not a container of this kit"), QStringLiteral("QtKit"));
    // Call this once per container, as tabChain follows the first kit it finds for a widget. Each
    // kit has its own allocation, so returned references survive growth of the vector.
    nested_.push_back(std::make_unique<QtKit>(context_, *placed->controlWidget(), made_));
    return *nested_.back();
}

}  // namespace tavro::qt

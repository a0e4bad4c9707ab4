#include "platform/qt/qt_kit.h"

#include "platform/qt/qt_language_selector.h"
#include "src/shared/failure.h"

#include <algorithm>

namespace tavro::qt {

template <class T>
std::unique_ptr<T> QtKit::keep(const ChildSpec& spec, std::unique_ptr<T> child)
{
    made_.children.emplace_back(spec.index >= 0 ? QStringLiteral("%1(%2)").arg(spec.name).arg(spec.index) : spec.name,
                                MadeChild(child.get()));
    if (spec.tabIndex >= 0)
        orderTabs(spec.tabIndex, child->placedWidget());
    return child;
}

void QtKit::orderTabs(int tabIndex, QWidget* widget)
{
    if (!widget)
        return;
    // The children come in their creation order, not their tab order: each one takes its
    // place among those made so far, and the chain is laid again.
    const auto at = std::upper_bound(tabOrder_.begin(), tabOrder_.end(), tabIndex,
                                     [](int index, const auto& entry) { return index < entry.first; });
    tabOrder_.insert(at, {tabIndex, widget});
    QWidget* previous = nullptr;
    for (const auto& [index, next] : tabOrder_) {
        if (!next)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, next);
        previous = next;
    }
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
    nested_.push_back(std::make_unique<QtKit>(context_, *placed->controlWidget(), made_));
    return *nested_.back();
}

}  // namespace tavro::qt

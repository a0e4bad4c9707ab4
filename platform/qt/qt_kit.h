// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/shared/control_kit.h"
#include "platform/qt/qt_container.h"
#include "platform/qt/qt_footer.h"
#include "platform/qt/qt_header.h"
#include "platform/qt/qt_key.h"
#include "platform/qt/qt_picture_box.h"
#include "platform/qt/qt_text_control.h"
#include "platform/qt/qt_timer.h"
#include "platform/qt/qt_video_player.h"
#include "platform/qt/qt_web_browser.h"

#include <QPointer>

#include <map>
#include <memory>
#include <variant>
#include <vector>

namespace tavro::qt {

// What the kits of one panel have made, by name, so the host can drive and describe them:
// "TextAusgabe(1)", "Senden(3)", "SMSMail", "WartenTimer".
using MadeChild = std::variant<QtTextControl*, QtKey*, QtPictureBox*, QtFooter*, QtHeader*, QtVideoPlayer*,
                               QtWebBrowser*, QtContainer*>;

struct MadeControls {
    std::vector<std::pair<QString, MadeChild>> children;
    std::map<QString, QtTimer*> timers;
    std::map<int, QtKey*> notificationKeys;
    QtFooter* footer = nullptr;
    QtVideoPlayer* video = nullptr;
    QtWebBrowser* browser = nullptr;
};

// Makes Qt widgets for a control's layout, as children of the control's own widget, which
// serves as its surface. Widgets belong to their Qt parents; the adapters the kit hands out
// only point at them.
class QtKit : public ControlKit {
public:
    QtKit(PanelContext& context, ControlWidget& controlWidget, MadeControls& made)
        : context_(context), widget_(controlWidget), made_(made)
    {
    }

    std::unique_ptr<ControlSurface> makeSurface(const SurfaceSpec&) override;
    std::unique_ptr<IntervalTimer> makeTimer(const ChildSpec&) override;
    std::unique_ptr<TextControl> makeTextControl(const ChildSpec&) override;
    std::unique_ptr<LanguageSelector> makeLanguageSelector(const ChildSpec&) override;
    std::unique_ptr<KeyControl> makeKey(const ChildSpec&) override;
    std::unique_ptr<PictureBox> makePictureBox(const ChildSpec&) override;
    std::unique_ptr<Footer> makeFooter(const ChildSpec&) override;
    std::unique_ptr<PlacedControl> makeHeader(const ChildSpec&) override;
    std::unique_ptr<VideoPlayer> makeVideoPlayer(const ChildSpec&) override;
    std::unique_ptr<WebBrowser> makeWebBrowser(const ChildSpec&) override;
    std::unique_ptr<PlacedControl> makeContainer(const ChildSpec&) override;
    ControlKit& nestedKit(PlacedControl& container) override;
    // The record this kit and its nested kits write to.
    MadeControls& made() { return made_; }
    // Chains the keyboard's focus through what the kit has made, in the layout's tab order: a
    // child that takes the focus itself, else the ones inside it (a nested control's in its
    // own layout's order). Children made later (the browser's page at its first page) take
    // their place when it is applied again.
    void applyTabOrder();

private:
    // Records a made child under its name for the host, and hands it on.
    template <class T>
    std::unique_ptr<T> keep(const ChildSpec& spec, std::unique_ptr<T> child);
    // The widgets that take the focus, in tab order.
    std::vector<QWidget*> tabChain() const;
    PanelContext& context_;
    ControlWidget& widget_;
    MadeControls& made_;
    std::vector<std::unique_ptr<QtKit>> nested_;
    // The children with a place in the tab order, by their layout's tab index.
    std::multimap<int, QPointer<QWidget>> tabOrder_;
};

}  // namespace tavro::qt

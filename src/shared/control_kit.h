// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/shared/controls.h"
#include "src/shared/layout.h"

#include <memory>

namespace tavro {

// Makes the children of a control from its design-time layout. The Qt kit makes widgets, the
// test kit recording fakes. Each child starts with exactly the values of its spec.
class ControlKit {
public:
    virtual ~ControlKit() = default;
    virtual std::unique_ptr<ControlSurface> makeSurface(const SurfaceSpec&) = 0;
    virtual std::unique_ptr<IntervalTimer> makeTimer(const ChildSpec&) = 0;
    virtual std::unique_ptr<TextControl> makeTextControl(const ChildSpec&) = 0;
    virtual std::unique_ptr<LanguageSelector> makeLanguageSelector(const ChildSpec&) = 0;
    virtual std::unique_ptr<KeyControl> makeKey(const ChildSpec&) = 0;
    virtual std::unique_ptr<PictureBox> makePictureBox(const ChildSpec&) = 0;
    virtual std::unique_ptr<Footer> makeFooter(const ChildSpec&) = 0;
    virtual std::unique_ptr<PlacedControl> makeHeader(const ChildSpec&) = 0;
    virtual std::unique_ptr<VideoPlayer> makeVideoPlayer(const ChildSpec&) = 0;
    virtual std::unique_ptr<WebBrowser> makeWebBrowser(const ChildSpec&) = 0;
    // The place a nested control of this library takes inside its parent, and the kit that
    // makes the nested control's children inside it. This kit owns the nested kit.
    virtual std::unique_ptr<PlacedControl> makeContainer(const ChildSpec&) = 0;
    virtual ControlKit& nestedKit(PlacedControl& container) = 0;
};

}  // namespace tavro

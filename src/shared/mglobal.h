// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/shared/controls.h"
#include "src/shared/hmi_services.h"
#include "src/shared/int16.h"
#include "src/shared/logging.h"
#include "src/shared/os_services.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace tavro {

// Whether PosObjekt scales a control's font (and gives a text control its font class) as well
// as its place and size.
enum class FontScaling : bool { Unchanged = false, Scaled = true };
// Whether PosObjekt mirrors a text control's alignment on right-to-left panels.
enum class RightToLeftAlignment : bool { Mirrored = false, Kept = true };
// The direction a length lies in, for the pixel grid it is snapped to.
enum class Axis : bool { Vertical = false, Horizontal = true };

class Module;

// The routines both controls share: installation paths, pictures, the module's name, the
// error routine, and the display resolution with object positioning. Holds their module state.
class MGlobal {
public:
    explicit MGlobal(Module& module) : module_(module) {}

    // Paths, files and pictures.
    QString HoleDateiNamen(const QString& name) noexcept;
    QString HoleDateiNamenOhneFehler(const QString& name) noexcept;
    Picture HoleBild(const QString& name) noexcept;
    QString HoleOCXNamen() noexcept;

    // The error routine: logs the report as one warning of the area and hands it to the sink.
    // Never throws and never re-enters: a failure of the sink itself is logged and swallowed.
    void FehlerMelden(double number, const QString& description, const QString& source, const QString& procedure,
                      LogArea area) noexcept;
    // Closing the sink at a control's termination, with all errors ignored.
    void closeErrorSink() noexcept;

    // Resolution and positioning.
    void HoleAufloesung(std::int16_t designWidth) noexcept;
    void PosObjekt(PlacedControl* control, Twips height, Twips left, Twips top, Twips width, FontScaling fontFlag,
                   std::int16_t minimumFontSize, std::int16_t designWidth, std::int16_t xPixelBase,
                   std::int16_t yPixelBase, RightToLeftAlignment keepAlignment) noexcept;
    // The standard call of the library: minimum font 8, design width 1280, bases 15, alignment
    // mirrored on right-to-left panels.
    void PosObjekt(PlacedControl* control, Twips height, Twips left, Twips top, Twips width,
                   FontScaling fontFlag) noexcept
    {
        PosObjekt(control, height, left, top, width, fontFlag, 8, 1280, 15, 15, RightToLeftAlignment::Mirrored);
    }
    std::int16_t KorrekturTwipPix(float value, Axis horizontal, std::int16_t xPixelBase,
                                  std::int16_t yPixelBase) noexcept;

    // Module state of the error routine.
    std::unique_ptr<ErrorSink> FehlerObjekt;
    std::int16_t FehlerAnzahl = 0;

    // Module state of the resolution routines.
    std::int16_t Aufloesung = 0;
    QString AufloesungText;
    float FaktorX = 0.0f;
    float FaktorY = 0.0f;
    float TwipsProPixelX = 0.0f;
    float TwipsProPixelY = 0.0f;
    bool Arabisch = false;

private:
    Module& module_;
    bool reporting_ = false;
};

}  // namespace tavro

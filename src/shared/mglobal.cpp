// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "src/shared/mglobal.h"

#include "src/shared/failure.h"
#include "src/shared/module.h"
#include "src/shared/procedure.h"

#include <QFileInfo>

#include <cmath>

namespace tavro {

// Finds installation files and pictures, reports errors to the HMI's sink and scales controls from
// a design width to the panel's resolution. Work is split into small steps run through a
// Procedure, so a failed step leaves the value set before it. HoleAufloesung fills the resolution,
// factors and twips per pixel that PosObjekt and KorrekturTwipPix read, and so has to run before
// them. FehlerMelden creates the sink at the first report and counts reports; closeErrorSink
// relies on that count and releases the sink.
QString MGlobal::HoleDateiNamen(const QString& name) noexcept
{
    Procedure p(*this, lcShared, QStringLiteral("HoleDateiNamen"));
    QString path;
    p([&] { path = module_.application().path(name); });
    // An empty path (the application service failed and that was reported) shows no message:
    // it would name no file.
    if (path.isEmpty())
        return {};
    // A path the file system refuses to search counts as existing: the caller's open then
    // reports its own failure.
    if (p.test([&] { return module_.files().isNormalFile(path); }))
        return path;
    p([&] { module_.showMessage(lcShared, QStringLiteral("File '%1' can not be loaded !").arg(path)); });
    return {};
}

// Returns the path as the application service gives it, without checking that the file exists and
// without a message; the result is empty if the service fails.
QString MGlobal::HoleDateiNamenOhneFehler(const QString& name) noexcept
{
    Procedure p(*this, lcShared, QStringLiteral("HoleDateiNamenOhneFehler"));
    QString path;
    p([&] { path = module_.application().path(name); });
    return path;
}

Picture MGlobal::HoleBild(const QString& name) noexcept
{
    // Answers a failure with the operator message only; nothing goes to the error sink.
    Picture result;
    try {
        const QString path = module_.application().path(name);
        result = module_.pictures().load(path, module_.installationFolder());
    } catch (...) {
        // The path from the try block is out of scope here, so it is asked for again. If that
        // fails too, the message still appears, with an empty name.
        QString path;
        Procedure::ignoringErrors([&] { path = module_.application().path(name); });
        Procedure::ignoringErrors(
            [&] { module_.showMessage(lcShared, QStringLiteral("Picture '%1' can not be loaded !").arg(path)); });
        result = {};
    }
    return result;
}

QString MGlobal::HoleOCXNamen() noexcept
{
    Procedure p(*this, lcShared, QStringLiteral("HoleOCXNamen"));
    QString result;
    // completeBaseName cuts only the last suffix: "Panel.v2.ocx" gives "Panel.v2".
    p([&] { result = QFileInfo(module_.moduleFile().fileName()).completeBaseName(); });
    return result;
}

void MGlobal::FehlerMelden(double number, const QString& description, const QString& source, const QString& procedure,
                           LogArea area) noexcept
{
    // A null area is allowed and falls back to the shared category.
    const QLoggingCategory& category = area ? area() : lcShared();
    // The sink's own work may lead back here. Such a nested report is only logged: it is neither
    // counted nor handed to the sink, which prevents endless recursion.
    if (reporting_) {
        qCWarning(category).noquote()
            << QStringLiteral("report while reporting, dropped: %1 in %2").arg(printable(description), procedure);
        return;
    }
    // Has to be cleared again on every way out, or all later reports would be dropped. The two
    // catch blocks swallow everything, so control reaches the reset at the end; do not return from
    // inside the try.
    reporting_ = true;
    try {
        // True only for the call that creates the sink. After closeErrorSink the next report is a
        // first one again, although the count carries on.
        bool firstCall = false;
        if (!FehlerObjekt) {
            FehlerObjekt = module_.createErrorSink();
            if (!FehlerObjekt)
                throw Failure(CannotCreateObject, QStringLiteral("the error sink cannot be created"));
            firstCall = true;
        }
        // Logged before the sink is called, so the report is on record even if the sink throws.
        qCWarning(category).noquote() << QStringLiteral("error %1: %2 [source %3] in %4%5")
                                             .arg(number, 0, 'g', 10)
                                             .arg(printable(description), printable(source), procedure,
                                                  firstCall ? QStringLiteral(" (first report)") : QString());
        // ErrMessage takes its arguments by non-const reference, so it gets copies. The count
        // rises only after it has returned without throwing.
        double n = number;
        QString d = description, s = source, pr = procedure;
        FehlerObjekt->ErrMessage(n, d, s, pr, firstCall);
        // The count stops at the top of its 16-bit range instead of overflowing.
        if (FehlerAnzahl < 32767)
            ++FehlerAnzahl;
    } catch (const std::exception& e) {
        qCWarning(category).noquote() << QStringLiteral("the error sink failed (%1); report lost: %2 %3 [%4] in %5")
                                             .arg(QString::fromLocal8Bit(e.what()))
                                             .arg(number, 0, 'g', 10)
                                             .arg(printable(description), printable(source), procedure);
    } catch (...) {
        qCWarning(category).noquote() << QStringLiteral("the error sink failed; report lost: %1 %2 in %3")
                                             .arg(number, 0, 'g', 10)
                                             .arg(printable(description), procedure);
    }
    reporting_ = false;
}

void MGlobal::closeErrorSink() noexcept
{
    Procedure::ignoringErrors([&] {
        // CloseMe is called only if at least one report reached the sink.
        if (FehlerAnzahl > 0 && FehlerObjekt)
            FehlerObjekt->CloseMe();
    });
    // A step of its own, so that the sink is released even when CloseMe throws.
    Procedure::ignoringErrors([&] { FehlerObjekt.reset(); });
}

// With a design width of 1280 and a panel width of 1024, FaktorX becomes 1024 / 1280 = 0.8 and
// FaktorY 768 / 1024 = 0.75. The heights come from fixed tables, not from the screen.
void MGlobal::HoleAufloesung(std::int16_t designWidth) noexcept
{
    Procedure p(*this, lcShared, QStringLiteral("HoleAufloesung"));
    // Stays 0 for a design width not listed below; the factor lambda then throws instead of
    // dividing, and FaktorY keeps its earlier value.
    std::int16_t designHeight = 0;
    p([&] {
        switch (designWidth) {
        case 800: designHeight = 600; break;
        case 1024: designHeight = 768; break;
        case 1280: designHeight = 1024; break;
        default: break;
        }
    });
    p([&] { Aufloesung = module_.variables().read(QStringLiteral("parameter<.aufloesung>")).toInt16(); });
    // A width above the design or below 800 is replaced by the design width: with a design of
    // 1280, both 1600 and 640 become 1280 and FaktorX is 1.
    if (p.test([&] { return Aufloesung > designWidth || Aufloesung < 800; }))
        p([&] { Aufloesung = designWidth; });
    p([&] { AufloesungText = QString::number(Aufloesung); });
    p([&] { TwipsProPixelX = module_.screen().twipsPerPixelX(); });
    p([&] { TwipsProPixelY = module_.screen().twipsPerPixelY(); });
    p([&] {
        if (designWidth == 0)
            throw Failure(DivisionByZero, QStringLiteral("Division by zero"));
        FaktorX = static_cast<float>(static_cast<double>(Aufloesung) / designWidth);
    });
    p([&] {
        const auto factor = [&](double height) {
            if (designHeight == 0)
                throw Failure(DivisionByZero, QStringLiteral("Division by zero"));
            return static_cast<float>(height / designHeight);
        };
        switch (Aufloesung) {
        case 800: FaktorY = factor(600); break;
        case 1024: FaktorY = factor(768); break;
        case 1280: FaktorY = factor(1024); break;
        default: break;  // any other width keeps the previous factor
        }
    });
    p([&] { Arabisch = module_.variables().read(QStringLiteral("Ch-1.param_client<.arabisch>")).toBool(); });
}

namespace {

// The divisor that turns a scaled length into whole pixels. With 15 twips per pixel and base 15 it
// is 15, exactly one pixel; with 12 twips and base 15 it is 144 / 15 = 9.6.
float quantum(float twipsPerPixel, std::int16_t base)
{
    if (base == 0)
        throw Failure(DivisionByZero, QStringLiteral("Division by zero"));
    return twipsPerPixel * twipsPerPixel / static_cast<float>(base);
}

// Makes a null control an ordinary failure of the step that needs it, instead of a null
// dereference.
PlacedControl& require(PlacedControl* control)
{
    if (!control)
        throw objectNotSet();
    return *control;
}

}  // namespace

// A length of 0 means "not given": the control's own value is scaled, or left alone if the panel
// has the design width. Any other length is set as it is, unscaled. Scaling starts from the
// control's present value, so a second call with zeros scales it again.
void MGlobal::PosObjekt(PlacedControl* control, Twips height, Twips left, Twips top, Twips width, FontScaling fontFlag,
                        std::int16_t minimumFontSize, std::int16_t designWidth, std::int16_t xPixelBase,
                        std::int16_t yPixelBase, RightToLeftAlignment keepAlignment) noexcept
{
    Procedure p(*this, lcShared, QStringLiteral("PosObjekt"));
    float qX = 0.0f, qY = 0.0f;
    p([&] { qX = quantum(TwipsProPixelX, xPixelBase); });
    p([&] { qY = quantum(TwipsProPixelY, yPixelBase); });

    if (fontFlag == FontScaling::Scaled) {
        std::int16_t size = 0;
        p([&] { size = roundToInt16(require(control).fontSize()); });
        if (p.test([&] { return Aufloesung != designWidth; })) {
            // Scaled sizes are cut down, not rounded, and only they are held to the minimum: at a
            // FaktorY of 0.75, size 12 gives 9, while 10 gives 7.5, then 7, and is raised to a
            // minimum of 8.
            p([&] { size = checkedInt16(static_cast<long long>(std::floor(FaktorY * require(control).fontSize()))); });
            if (p.test([&] { return size < minimumFontSize; }))
                p([&] { size = minimumFontSize; });
        }
        if (p.test([&] { return require(control).typeName().toUpper() == QLatin1String("VWSINDEX"); })) {
            // This control type takes its size through a class name, such as "LSU9", and not
            // through setFontSize.
            p([&] { require(control).setFontClass(QStringLiteral("LSU") + QString::number(size)); });
            if (p.test([&] { return keepAlignment == RightToLeftAlignment::Mirrored && Arabisch; })) {
                std::int16_t alignment = 0;
                p([&] { alignment = require(control).alignment(); });
                // Maps 0..2 to 3..5. A value already in 3..5 is outside the test, so a repeated
                // call does not shift it again.
                if (p.test([&] { return alignment >= 0 && alignment <= 2; }))
                    p([&] { require(control).setAlignment(checkedInt16(alignment + 3)); });
            }
        } else {
            p([&] { require(control).setFontSize(size); });
        }
    }

    // Getter and setter as member pointers let one loop treat all four lengths; vertical selects
    // the Y or the X values.
    struct Geometry {
        Twips given;
        Twips (PlacedControl::*get)() const;
        void (PlacedControl::*set)(Twips);
        bool vertical;
    };
    const Geometry geometry[] = {
        {height, &PlacedControl::height, &PlacedControl::setHeight, true},
        {left, &PlacedControl::left, &PlacedControl::setLeft, false},
        {top, &PlacedControl::top, &PlacedControl::setTop, true},
        {width, &PlacedControl::width, &PlacedControl::setWidth, false},
    };
    for (const Geometry& g : geometry) {
        // One step for each length, so that a failure in one does not keep the others from being
        // set.
        p([&] {
            PlacedControl& c = require(control);
            if (g.given != 0.0f) {
                (c.*g.set)(g.given);
            } else if (Aufloesung != designWidth) {
                const float factor = g.vertical ? FaktorY : FaktorX;
                const float q = g.vertical ? qY : qX;
                const float tpp = g.vertical ? TwipsProPixelY : TwipsProPixelX;
                if (q == 0.0f)
                    throw Failure(DivisionByZero, QStringLiteral("Division by zero"));
                // Snaps down to the pixel grid: a left of 1000 at factor 0.8 is 800; with q and
                // twips per pixel both 15, 800 / 15 is cut to 53, and 53 * 15 sets 795.
                const float scaled = (c.*g.get)() * factor;
                (c.*g.set)(std::floor(scaled / q) * tpp);
            }
        });
    }
}

// Snaps a length down to a multiple of the whole part of the quantum: 100 with a quantum of 15
// gives 15 * 6 = 90, and -10 gives -15. A zero quantum or a result outside 16 bits leaves the
// answer 0.
std::int16_t MGlobal::KorrekturTwipPix(float value, Axis horizontal, std::int16_t xPixelBase,
                                       std::int16_t yPixelBase) noexcept
{
    Procedure p(*this, lcShared, QStringLiteral("KorrekturTwipPix"));
    std::int16_t result = 0;
    float q = 0.0f;
    p([&] {
        q = horizontal == Axis::Horizontal ? quantum(TwipsProPixelX, xPixelBase) : quantum(TwipsProPixelY, yPixelBase);
    });
    p([&] {
        if (q == 0.0f)
            throw Failure(DivisionByZero, QStringLiteral("Division by zero"));
        result = roundToInt16(std::floor(q) * std::floor(value / q));
    });
    return result;
}

}  // namespace tavro

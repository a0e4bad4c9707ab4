// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "src/help/help.h"
#include "src/help/line_breaking.h"
#include "src/shared/layout.h"
#include "src/shared/procedure.h"

namespace tavro {

void Help::ZeilenAufbauen(Procedure& p)
{
    HelpState& s = state_;
    s.ZeilenAnzahl = 1;
    s.ErsteZeile = 0;

    // The help text has a trap of its own: no field, no record or a null value is an empty
    // text, reported to nobody.
    QString t;
    Procedure::ignoringErrors([&] { t = recordset().fieldValue(QStringLiteral("function")).toText(); });
    Procedure::ignoringErrors([&] {
        if (recordset().NoMatch())
            t.clear();
    });

    // The width is read for every comparison; a failing comparison counts as "too wide".
    struct AreaMeasure : LineMeasure {
        Help& help;
        Procedure& p;
        AreaMeasure(Help& h, Procedure& procedure) : help(h), p(procedure) {}
        bool wider(const QString& text, float times) override
        {
            return p.test([&] { return help.surface().textWidth(text) > times * help.line(1).width(); });
        }
        qsizetype fittingEstimate(const QString& text) override
        {
            qsizetype n = 1;
            p([&] { n = help.surface().fittingLength(text, help.line(1).width()); });
            return n;
        }
        // A line is laid out only when the area's width can be read with it; otherwise it is
        // measured, and a failed measurement counts as wider.
        std::unique_ptr<TextLayout> layOut(const QString& line, bool rightToLeft) override
        {
            std::unique_ptr<TextLayout> layout;
            p([&] {
                area = help.line(1).width();
                layout = help.surface().layOut(line, rightToLeft);
            });
            return layout;
        }
        Twips areaWidth() override { return area; }
        Twips area = 0;
    } measure(*this, p);
    s.ZeilenAnzahl = breakHelpText(t, s.Zeilen, measure);
}

void Help::TextAnzeigen() noexcept
{
    Procedure p(global_, lcHelp, QStringLiteral("TextAnzeigen"));
    HelpState& s = state_;
    for (int i = 1; i <= 20; ++i)
        p([&] {
            const std::int16_t n = add16(s.ErsteZeile, i);
            line(i).setText(n > s.ZeilenAnzahl || n < 1 ? QString() : s.Zeilen[static_cast<size_t>(n - 1)]);
        });
    const bool up = s.ErsteZeile > 0;
    p([&] { footer().setKeyEnabled(5, up); });
    p([&] { footer().setKeyEnabled(6, up); });
    TimerWeiterSchalt_Timer();
}

void Help::TexteDarstellen(bool Anzeigen) noexcept
{
    Procedure p(global_, lcHelp, QStringLiteral("TexteDarstellen"));
    MGlobal& g = global_;
    // A material change keeps the visibility of its text controls; its frames are still drawn
    // or erased.
    if (state_.Fehlerart != 3) {
        for (int i = 1; i <= 20; ++i)
            p([&] { line(i).setVisible(Anzeigen); });
        for (int i = 0; i <= 4; ++i)
            for (const char* name : detailGroupNames)
                p([&] { group(QLatin1String(name), i).setVisible(Anzeigen); });
    }
    // Drawing in the background colour erases the frames.
    const Colour light = Anzeigen ? 0xFFFFFF : state_.Hintergrundfarbe;
    const Colour dark = Anzeigen ? 0x808080 : state_.Hintergrundfarbe;
    p([&] { surface().setAutoRedraw(true); });
    p([&] {
        const float y1 = line(1).top() - 2 * g.TwipsProPixelY;
        const float x2 = designScreenWidth * g.FaktorX - g.TwipsProPixelX;
        const std::int16_t y2 = roundToInt16(line(20).top() + line(20).height() + g.TwipsProPixelX);
        Rahmen(0, y1, x2, y2, light, dark);
    });
    for (const char* name : detailGroupNames)
        p([&] {
            TextControl& caption = group(QLatin1String(name), 0);
            TextControl& last = group(QLatin1String(name), 4);
            const std::int16_t y2 = roundToInt16(last.top() + last.height() + 15);
            Rahmen(caption.left() - 30, caption.top() - 30, caption.left() + caption.width() + 15, y2, light, dark);
        });
    p([&] { surface().setAutoRedraw(false); });
}

}  // namespace tavro

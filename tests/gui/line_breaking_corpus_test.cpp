// Line breaking with the panel's real font against the downward search it replaces: Latin with
// kerning pairs, Cyrillic, Greek, Arabic with and without blanks, mixed scripts and long
// tokens, at every line width from 200 to 1260 pixels in steps of 7.
#include "tavro/qt/control_widget.h"
#include "tavro/support/reference_line_breaking.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QRandomGenerator>
#include <QStringList>

namespace tavro::qt {
namespace {

// The surface's measurements against a line width, kept per text: the reference search
// measures the same prefixes at every width.
struct SurfaceMeasure : LineMeasure {
    QtSurface& surface;
    QHash<QString, Twips>& widths;
    Twips lineWidth = 0;
    SurfaceMeasure(QtSurface& s, QHash<QString, Twips>& cache) : surface(s), widths(cache) {}

    bool wider(const QString& text, float times) override
    {
        auto known = widths.constFind(text);
        if (known == widths.constEnd())
            known = widths.insert(text, surface.textWidth(text));
        return *known > times * lineWidth;
    }
    qsizetype fittingEstimate(const QString& text) override { return surface.fittingLength(text, lineWidth); }
};

// Paragraphs of words drawn from one script's list, with blanks (or none) between them.
QString paragraph(const QStringList& words, const QString& between, int length, quint32 seed)
{
    QRandomGenerator random(seed);
    QString text;
    while (text.size() < length)
        text += words[static_cast<int>(random.bounded(static_cast<quint32>(words.size())))] + between;
    return text;
}

struct CorpusText {
    const char* name;
    QString text;
};

const std::vector<CorpusText>& corpus()
{
    const QStringList latin = QString::fromUtf8(
        "AVATAR Tower WAVE Yoke To Ty Vo LT AY P. F, r. y. Wa We Yo Tr fi ffl check the oil level of gearbox "
        "Kühlmittel prüfen Öl Ventil Überdruck façade naïve").split(u' ');
    const QStringList cyrillic = QString::fromUtf8(
        "Проверьте уровень масла в редукторе и давление воздуха ЖУК Щит Ёлка Ъ ЫЮ").split(u' ');
    const QStringList greek = QString::fromUtf8(
        "Ελέγξτε τη στάθμη του λαδιού στο κιβώτιο ταχυτήτων ΑΥΤΟΜΑΤΟ Ψ Ω ΐ ΰ").split(u' ');
    const QStringList arabic = QString::fromUtf8(
        "تحقق من مستوى الزيت في علبة التروس وضغط الهواء لا للا بسم الله مستشعر المحرك").split(u' ');
    const QStringList mixed = QString::fromUtf8(
        "Sensor B12 الحساس Давление 4.5 bar Πίεση /dev/ttyS0 X-4711-AB ok? «Öl» 3/4 الزيت-M8").split(u' ');
    const QStringList tokens = QStringList{QStringLiteral("X4711-AB/0815.")};
    static const std::vector<CorpusText> texts{
        {"latinKerning", paragraph(latin, QStringLiteral(" "), 600, 1)},
        {"latinDoubleBlanks", paragraph(latin, QStringLiteral("  "), 400, 2)},
        {"cyrillic", paragraph(cyrillic, QStringLiteral(" "), 600, 3)},
        {"greek", paragraph(greek, QStringLiteral(" "), 600, 4)},
        {"arabic", paragraph(arabic, QStringLiteral(" "), 600, 5)},
        {"arabicWithoutBlanks", paragraph(arabic, QString(), 400, 6)},
        {"mixed", paragraph(mixed, QStringLiteral(" "), 600, 7)},
        {"longToken", paragraph(tokens, QString(), 400, 8)},
        {"longTokenAmongWords", paragraph(latin, QStringLiteral(" "), 80, 9) + paragraph(tokens, QString(), 300, 10) +
                                    u' ' + paragraph(latin, QStringLiteral(" "), 80, 11)},
    };
    return texts;
}

struct FontCase {
    const char* name;
    double points;
};

class WrapCorpus : public ::testing::TestWithParam<std::tuple<FontCase, size_t>> {};

TEST_P(WrapCorpus, linesAreThoseOfTheDownwardSearchAtEveryWidth)
{
    PanelContext context;
    ControlWidget widget(context, QStringLiteral("Help"));
    QtSurface surface(widget, SurfaceSpec{QStringLiteral("Help"), 19200, 15360, 0,
                                          FontSetting{QStringLiteral("Lucida Sans Unicode"), std::get<0>(GetParam()).points, true}});
    QHash<QString, Twips> widths;
    SurfaceMeasure measure(surface, widths);
    const CorpusText& c = corpus()[std::get<1>(GetParam())];
    for (int pixels = 200; pixels <= 1260; pixels += 7) {
        measure.lineWidth = static_cast<Twips>(pixels) * context.twipsPerPixel;
        std::array<QString, 101> expected, lines;
        const std::int16_t expectedCount = testing::referenceBreakHelpText(c.text, expected, measure);
        const std::int16_t count = breakHelpText(c.text, lines, measure);
        ASSERT_EQ(count, expectedCount) << c.name << " at " << pixels << " px";
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(lines[static_cast<size_t>(i)], expected[static_cast<size_t>(i)])
                << c.name << " at " << pixels << " px, line " << i + 1;
    }
}

// The help's font at the design resolution and at 800 by 600.
INSTANTIATE_TEST_SUITE_P(Fonts, WrapCorpus,
                         ::testing::Combine(::testing::Values(FontCase{"design", 18}, FontCase{"at800", 18 * 0.5859375}),
                                            ::testing::Range(size_t(0), corpus().size())),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + corpus()[std::get<1>(info.param)].name;
                         });

}  // namespace
}  // namespace tavro::qt

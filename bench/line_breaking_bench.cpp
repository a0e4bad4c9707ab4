// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// Line breaking of help texts with the panel's real font: the wrap against the downward search
// it replaced and against Qt's own word wrap (QTextLayout) of the same text at the same width,
// which breaks differently (hanging blanks, breaks at "/" and "-") but is the floor for shaping
// the same characters. The worst cases are 100 lines of 300 characters at the design width, of
// Latin words, of Arabic words with blanks and of long tokens without blanks; the corpus is the
// test corpus of scripts at three widths.
#include "src/help/line_breaking.h"
#include "platform/qt/control_widget.h"
#include "tests/support/reference_line_breaking.h"
#include "tests/support/wrap_corpus.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTextLayout>

#include <array>

namespace {

using namespace tavro;

struct Font {
    qt::PanelContext context;
    qt::ControlWidget widget{context, QStringLiteral("Help")};
    // The help's surface font at the design resolution: the panel font, 18 points, bold.
    qt::QtSurface surface{widget, SurfaceSpec{QStringLiteral("Help"), 19200, 15360, 0,
                                              FontSetting{QStringLiteral("Lucida Sans Unicode"), 18, true}}};
};

Font& font()
{
    static Font f;
    return f;
}

struct Measure : LineMeasure {
    Twips lineWidth = 0;
    long measurements = 0;
    bool wider(const QString& text, float times) override
    {
        ++measurements;
        return font().surface.textWidth(text) > times * lineWidth;
    }
    qsizetype fittingEstimate(const QString& text) override { return font().surface.fittingLength(text, lineWidth); }
    long laidOut = 0;
    std::unique_ptr<TextLayout> layOut(const QString& text, bool rightToLeft) override
    {
        laidOut += text.size();
        return font().surface.layOut(text, rightToLeft);
    }
    Twips areaWidth() override { return lineWidth; }
};

QString latinLines()
{
    QStringList lines;
    const QString words =
        QStringLiteral("Check the oil level of gearbox G2 and the pressure of valve V14 before restarting. ");
    for (int i = 0; i < 100; ++i) {
        QString line;
        while (line.size() < 300)
            line += words;
        lines << line.left(300);
    }
    return lines.join(QStringLiteral("\r\n"));
}

// 100 lines of 300 characters cut from one text of the corpus, each starting a little further in.
QString linesOfCorpusText(const char* name)
{
    QString text;
    for (const testing::CorpusText& c : testing::wrapCorpus())
        if (qstrcmp(c.name, name) == 0)
            text = c.text;
    while (text.size() < 400)
        text += text;
    QStringList lines;
    for (int i = 0; i < 100; ++i)
        lines << text.mid(i % 100, 300);
    return lines.join(QStringLiteral("\r\n"));
}

QString corpus()
{
    QStringList texts;
    for (const testing::CorpusText& c : testing::wrapCorpus())
        texts << c.text;
    return texts.join(QStringLiteral("\r\n"));
}

enum class Text { Latin, Arabic, LongTokens, Corpus };

const QString& textOf(Text t)
{
    static const std::array<QString, 4> texts{latinLines(), linesOfCorpusText("arabic"), linesOfCorpusText("longToken"),
                                              corpus()};
    return texts[static_cast<size_t>(t)];
}

// Pixels of the text area: the design width, or the corpus widths.
int pixelsOf(const benchmark::State& state) { return static_cast<int>(state.range(1)); }

void wrap(benchmark::State& state, bool reference)
{
    const QString& text = textOf(static_cast<Text>(state.range(0)));
    Measure m;
    m.lineWidth = static_cast<Twips>(pixelsOf(state)) * font().context.twipsPerPixel;
    std::int16_t count = 0;
    for (auto _ : state) {
        std::array<QString, 101> lines;
        count = reference ? testing::referenceBreakHelpText(text, lines, m) : breakHelpText(text, lines, m);
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = count;
    state.counters["measurements"] =
        benchmark::Counter(static_cast<double>(m.measurements), benchmark::Counter::kAvgIterations);
    state.counters["laid out"] = benchmark::Counter(static_cast<double>(m.laidOut), benchmark::Counter::kAvgIterations);
}

void lineBreaking(benchmark::State& state) { wrap(state, false); }
void referenceSearch(benchmark::State& state) { wrap(state, true); }

// Qt's word wrap of the same paragraphs, up to the same 100 lines.
void qtTextLayout(benchmark::State& state)
{
    const QStringList paragraphs = textOf(static_cast<Text>(state.range(0))).split(QStringLiteral("\r\n"));
    const QFont f = font().context.font(QStringLiteral("Lucida Sans Unicode"), 18, true);
    const qreal width = pixelsOf(state);
    int count = 0;
    for (auto _ : state) {
        count = 0;
        for (const QString& p : paragraphs) {
            QTextLayout layout(p, f);
            QTextOption option;
            option.setWrapMode(QTextOption::WordWrap);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid() && count < 100;
                 line = layout.createLine(), ++count)
                line.setLineWidth(width);
            layout.endLayout();
            if (count >= 100)
                break;
        }
        benchmark::DoNotOptimize(count);
    }
    state.counters["lines"] = count;
}

void arguments(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"text", "px"});
    for (Text t : {Text::Latin, Text::Arabic, Text::LongTokens})
        b->Args({static_cast<int>(t), 1260});
    for (int px : {300, 700, 1260})
        b->Args({static_cast<int>(Text::Corpus), px});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(lineBreaking)->Apply(arguments);
BENCHMARK(referenceSearch)->Apply(arguments);
BENCHMARK(qtTextLayout)->Apply(arguments);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

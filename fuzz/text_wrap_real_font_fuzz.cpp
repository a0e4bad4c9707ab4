// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// Text split and wrap on arbitrary text with the panel's real font, measured by the widget
// kit's own surface (Qt's text shaping, offscreen), at a text area width and font size from
// the input. The lines are at most the view's 100, hold no line feed, and each fits the area
// unless it is a single character; for a short first line the longest fitting prefix is the one
// the search that measures every prefix from the whole line downwards finds. An input that
// makes the shaping slow (a cluster of thousands of marks) shows as a timeout.
#include "scratch_file.h"

#include "platform/qt/control_widget.h"
#include "src/help/line_breaking.h"

#include <QApplication>

#include <array>
#include <cstdio>
#include <cstdlib>

using namespace tavro;

namespace {

QApplication& application()
{
    static int argc = 1;
    static char name[] = "fuzz_text_wrap_real_font";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "%s\n", what);
        __builtin_trap();
    }
}

// The reference search measures every prefix: only for lines this short.
constexpr qsizetype comparedLength = 300;

}  // namespace

// Fontconfig keeps what it reads of the machine's fonts for the life of the process, in a way
// the leak checker cannot follow.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    application();
    static qt::PanelContext context;
    static qt::ControlWidget widget(context, QStringLiteral("Help"));
    // The help's font at the design resolution and at 800 by 600.
    static qt::QtSurface design(widget, SurfaceSpec{QStringLiteral("Help"), 19200, 15360, 0,
                                                    FontSetting{QStringLiteral("Lucida Sans Unicode"), 18, true}});
    static qt::QtSurface small(widget,
                               SurfaceSpec{QStringLiteral("Help"), 19200, 15360, 0,
                                           FontSetting{QStringLiteral("Lucida Sans Unicode"), 18 * 0.5859375, true}});
    qt::QtSurface& surface = data[1] & 1 ? small : design;
    SurfaceAreaMeasure measure(surface, (20.0f + data[0] * 5.0f) * context.twipsPerPixel);
    const QString text = fuzz::utf8(data + 2, size - 2);

    std::array<QString, 101> lines;
    const std::int16_t count = breakHelpText(text, lines, measure);
    check(count >= 1 && count <= 100, "the number of lines is outside 1 to 100");
    for (int i = 0; i < count; ++i) {
        const QString& line = lines[static_cast<size_t>(i)];
        check(!line.contains(u'\n'), "a line holds a line feed");
        check(line.size() <= 1 || !measure.wider(line, 1), "a line of more than one character is wider than the area");
    }

    const QString first =
        text.left(std::min<qsizetype>(comparedLength, text.indexOf(u'\n') < 0 ? text.size() : text.indexOf(u'\n')));
    const auto found = longestFittingPrefix(first, measure);
    std::optional<qsizetype> expected;
    if (measure.wider(first, 1)) {
        qsizetype n = first.size();
        while (n > 1 && measure.wider(first.left(n), 1))
            --n;
        expected = n;
    }
    check(found == expected, "the longest fitting prefix differs from the downward search");
    return 0;
}

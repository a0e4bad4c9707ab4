#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <span>

namespace tavro {

// Breaks a help text into the display lines of the text view: paragraphs end at CR LF, lines
// within a paragraph at a single LF, and every line wider than the text area is wrapped at the
// last blank of its longest fitting prefix, or inside the word when that prefix has no blank.
// At most lines.size() - 1 lines are kept (the text view keeps 100 in an array of 101); what is
// moved beyond them is lost. Returns the number of lines kept, at least 1.
// tooWide says whether a text is wider than the text area; it is asked once per candidate
// prefix, from the whole line downwards.
std::int16_t breakHelpText(QString t, std::span<QString> lines, const std::function<bool(const QString&)>& tooWide);

}  // namespace tavro

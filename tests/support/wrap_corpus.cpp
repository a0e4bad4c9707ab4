// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "tests/support/wrap_corpus.h"

#include <QRandomGenerator>
#include <QStringList>

namespace tavro::testing {

namespace {

// Paragraphs of words drawn from one script's list, with blanks (or none) between them.
QString paragraph(const QStringList& words, const QString& between, int length, quint32 seed)
{
    // A fixed seed gives the same text on every run, so a failing case can be repeated.
    QRandomGenerator random(seed);
    QString text;
    // The length is a minimum in UTF-16 units, since whole words are added: the 14-character token
    // with length 400 is added 29 times and gives 406. The text ends with the separator.
    while (text.size() < length)
        text += words[static_cast<int>(random.bounded(static_cast<quint32>(words.size())))] + between;
    return text;
}

}  // namespace

// The texts are built at the first call and the reference stays valid until the program ends.
// Changing a word list, its order or a seed changes the text drawn from it.
const std::vector<CorpusText>& wrapCorpus()
{
    // Each literal but the last ends in a blank; without it the words on both sides of the join
    // would fuse into one.
    const QStringList latin =
        QString::fromUtf8(
            "AVATAR Tower WAVE Yoke To Ty Vo LT AY P. F, r. y. Wa We Yo Tr fi ffl check the oil level of gearbox "
            "Kühlmittel prüfen Öl Ventil Überdruck façade naïve")
            .split(u' ');
    const QStringList cyrillic =
        QString::fromUtf8("Проверьте уровень масла в редукторе и давление воздуха ЖУК Щит Ёлка Ъ ЫЮ").split(u' ');
    const QStringList greek =
        QString::fromUtf8("Ελέγξτε τη στάθμη του λαδιού στο κιβώτιο ταχυτήτων ΑΥΤΟΜΑΤΟ Ψ Ω ΐ ΰ").split(u' ');
    const QStringList arabic =
        QString::fromUtf8("تحقق من مستوى الزيت في علبة التروس وضغط الهواء لا للا بسم الله مستشعر المحرك").split(u' ');
    const QStringList mixed =
        QString::fromUtf8("Sensor B12 الحساس Давление 4.5 bar Πίεση /dev/ttyS0 X-4711-AB ok? «Öl» 3/4 الزيت-M8")
            .split(u' ');
    // With a single word in the list the seed has no effect, and only the length shapes the text.
    const QStringList tokens = QStringList{QStringLiteral("X4711-AB/0815.")};
    // In the last entry the first Latin part already ends in a blank, but the tokens are joined
    // without one, so a blank is added before the second Latin part.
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

}  // namespace tavro::testing

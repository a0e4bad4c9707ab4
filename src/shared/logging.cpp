// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "src/shared/logging.h"

namespace tavro {

// Defines the log categories, which by default let through info and above but not debug messages,
// and the escaping for text that goes into a log line.
Q_LOGGING_CATEGORY(lcHelp, "tavro.help", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSmsMail, "tavro.smsmail", QtInfoMsg)
Q_LOGGING_CATEGORY(lcShared, "tavro.shared", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDb, "tavro.db", QtInfoMsg)
Q_LOGGING_CATEGORY(lcHmi, "tavro.hmi", QtInfoMsg)
Q_LOGGING_CATEGORY(lcMedia, "tavro.media", QtInfoMsg)
Q_LOGGING_CATEGORY(lcWeb, "tavro.web", QtInfoMsg)

QString printable(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        // The backslash is doubled so that escapes stay unambiguous: a real line break becomes \n,
        // while a backslash followed by the letter n becomes \\n. Each continue goes on with the
        // next character of the loop.
        case u'\\': out += QLatin1String("\\\\"); continue;
        case u'\n': out += QLatin1String("\\n"); continue;
        case u'\r': out += QLatin1String("\\r"); continue;
        case u'\t': out += QLatin1String("\\t"); continue;
        default: break;
        }
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Other_Format || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph) {
            out += u <= 0xff ? QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'))
                             : QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
            continue;
        }
        out += c;
    }
    return out;
}

}  // namespace tavro

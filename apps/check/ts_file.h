// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace tavro::check {

// Files in Qt Linguist's TS format, as Linguist, lupdate and lconvert write and read them.
struct TsMessage {
    QString id;  // what the message is, for the importer: it survives XLIFF and PO
    QString source;
    QString comment;  // which text of its context it is (Linguist shows it beside the source)
    QString extraComment;  // for the translator: where the text shows and how long it may be
    QString translation;
    bool finished = false;
};

struct TsContext {
    QString name;
    std::vector<TsMessage> messages;
};

struct TsFile {
    QString language, sourceLanguage;  // locale names ("ar", "de"), for the tools
    std::vector<TsContext> contexts;
};

QByteArray writeTs(const TsFile& file);
// Throws a Failure naming 'origin' and the line when the bytes are no TS file.
TsFile readTs(const QByteArray& bytes, const QString& origin);

// A text's line structure in a TS file. The databases end a paragraph with CR LF and a line
// within a paragraph with a single LF; a CR alone is ordinary text. XML readers (and XLIFF
// through them) turn every CR into LF, so the TS file keeps no CR: a paragraph ends with a line
// feed, the line a translator's tool starts with Enter, a line within a paragraph ends with
// U+2028 LINE SEPARATOR, and a CR alone is U+240D SYMBOL FOR CARRIAGE RETURN. Translating back
// takes CR LF as a paragraph end, too, so a file that a tool wrote with CR LF reads the same.
QString textForTranslation(const QString& databaseText);
QString textFromTranslation(const QString& translatedText);

}  // namespace tavro::check

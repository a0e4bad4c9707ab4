// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/check/ts_file.h"

#include "src/shared/failure.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace tavro::check {

namespace {

// Writes and reads translations in the TS format with Qt's XML stream classes, and converts line
// ends between the form the databases use and the form a TS file uses. Writing goes from contexts
// to messages to single texts, and reading takes the same path back. The reading functions share
// one QXmlStreamReader: each is entered on a start element and consumes up to its end element, so
// that the caller's loop finds the next sibling. Errors stay on that reader until readTs turns
// them into a Failure. Neither direction converts line ends; the two text functions at the end are
// separate steps for the caller.
constexpr char16_t lineSeparator = 0x2028;
constexpr char16_t carriageReturnSymbol = 0x240D;

// Characters below blank other than tab and line feed are not allowed in XML 1.0, nor are
// U+FFFE, U+FFFF and a surrogate without its other half; the TS format writes them as
// <byte value="xN"/>, as Linguist does.
bool needsByteElement(const QString& text, qsizetype i)
{
    // Both halves of a proper surrogate pair give false and stay ordinary characters: D83D
    // followed by DE00 is written as it is, but D83D as the last unit of a text gives true.
    const QChar c = text[i];
    if (c.isHighSurrogate())
        return i + 1 >= text.size() || !text[i + 1].isLowSurrogate();
    if (c.isLowSurrogate())
        return i == 0 || !text[i - 1].isHighSurrogate();
    // A carriage return (0x0D) counts as well: written plainly, it would come back from an XML
    // reader as a line feed.
    return (c.unicode() < 0x20 && c != u'\t' && c != u'\n') || c.unicode() >= 0xFFFE;
}

// Cuts the text into runs at the characters that need a byte element. "a", U+0007, "b" becomes the
// run "a", a byte element with the value x7 and the run "b". An empty type writes no attribute,
// which is how writeTs marks a finished translation.
void writeText(QXmlStreamWriter& xml, const QString& element, const QString& text, const QString& type = QString())
{
    xml.writeStartElement(element);
    if (!type.isEmpty())
        xml.writeAttribute(QStringLiteral("type"), type);
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (needsByteElement(text, i)) {
            xml.writeCharacters(text.mid(start, i - start));
            xml.writeEmptyElement(QStringLiteral("byte"));
            xml.writeAttribute(QStringLiteral("value"), u'x' + QString::number(text[i].unicode(), 16));
            // The next run begins after the replaced character; two of them side by side leave an
            // empty run between them.
            start = i + 1;
        }
    xml.writeCharacters(text.mid(start));
    xml.writeEndElement();
}

// Plural forms hold length variants and nothing deeper; a file that nests them further is
// refused before the nesting can cost anything.
constexpr int deepestVariant = 4;

// The text of the current element up to its end, with <byte/> elements as their characters;
// of plural forms and length variants, the first.
QString readText(QXmlStreamReader& xml, int variantDepth = 0)
{
    QString text;
    bool variantTaken = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        // The reader may deliver one text in several pieces, so each is appended.
        case QXmlStreamReader::Characters: text += xml.text(); break;
        case QXmlStreamReader::StartElement:
            if (xml.name() == QLatin1String("byte")) {
                bool ok = false;
                const QString value = xml.attributes().value(QLatin1String("value")).toString();
                // Hexadecimal with a leading x, otherwise decimal: "x41" and "65" both give "A".
                // The result has to fit one UTF-16 unit, so anything above 0xFFFF is an error.
                const uint code = value.startsWith(u'x') ? value.mid(1).toUInt(&ok, 16) : value.toUInt(&ok);
                if (!ok || code > 0xFFFF)
                    xml.raiseError(QStringLiteral("bad byte value \"%1\"").arg(value));
                else
                    text += QChar(static_cast<char16_t>(code));
                // Consumes the end of the byte element itself; otherwise the EndElement case would
                // take it for the end of the whole text.
                xml.skipCurrentElement();
            } else if (xml.name() == QLatin1String("numerusform") || xml.name() == QLatin1String("lengthvariant")) {
                // The outermost call has depth 0, so four levels are read and a variant inside the
                // fourth is refused.
                if (variantDepth >= deepestVariant) {
                    xml.raiseError(QStringLiteral("plural forms and length variants nested more than %1 deep")
                                       .arg(deepestVariant));
                    return text;
                }
                // Later variants are read too, since that moves the reader past their end
                // elements, but their text is dropped.
                const QString variant = readText(xml, variantDepth + 1);
                if (!variantTaken)
                    text = variant;
                variantTaken = true;
            } else {
                xml.skipCurrentElement();
            }
            break;
        case QXmlStreamReader::EndElement: return text;
        default: break;
        }
    }
    // Reached only when the document breaks off or an error was raised inside the element. The
    // partial text does no harm to the result, because readTs then throws.
    return text;
}

// Takes the children in whatever order they come; of a repeated element the last one counts. A
// message without a translation element keeps the default and is unfinished.
TsMessage readMessage(QXmlStreamReader& xml)
{
    TsMessage m;
    // Read before the loop moves on, because attributes() holds those of the current start
    // element.
    m.id = xml.attributes().value(QLatin1String("id")).toString();
    while (xml.readNextStartElement()) {
        const auto name = xml.name();
        if (name == QLatin1String("source"))
            m.source = readText(xml);
        else if (name == QLatin1String("comment"))
            m.comment = readText(xml);
        else if (name == QLatin1String("extracomment"))
            m.extraComment = readText(xml);
        else if (name == QLatin1String("translation")) {
            // No type is a finished translation; "unfinished", "vanished" and "obsolete" are not.
            m.finished = xml.attributes().value(QLatin1String("type")).isEmpty();
            m.translation = readText(xml);
        } else
            xml.skipCurrentElement();
    }
    return m;
}

}  // namespace

QByteArray writeTs(const TsFile& file)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(4);
    xml.writeStartDocument();
    xml.writeDTD(QStringLiteral("<!DOCTYPE TS>"));
    xml.writeStartElement(QStringLiteral("TS"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("2.1"));
    if (!file.language.isEmpty())
        xml.writeAttribute(QStringLiteral("language"), file.language);
    if (!file.sourceLanguage.isEmpty())
        xml.writeAttribute(QStringLiteral("sourcelanguage"), file.sourceLanguage);
    for (const TsContext& context : file.contexts) {
        xml.writeStartElement(QStringLiteral("context"));
        writeText(xml, QStringLiteral("name"), context.name);
        for (const TsMessage& m : context.messages) {
            xml.writeStartElement(QStringLiteral("message"));
            // Id, source and translation are written even when empty; the two comments only when
            // they hold something.
            xml.writeAttribute(QStringLiteral("id"), m.id);
            writeText(xml, QStringLiteral("source"), m.source);
            if (!m.comment.isEmpty())
                writeText(xml, QStringLiteral("comment"), m.comment);
            if (!m.extraComment.isEmpty())
                writeText(xml, QStringLiteral("extracomment"), m.extraComment);
            // An unfinished translation keeps what it holds, a suggestion or an earlier version.
            writeText(xml, QStringLiteral("translation"), m.translation,
                      m.finished ? QString() : QStringLiteral("unfinished"));
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

TsFile readTs(const QByteArray& bytes, const QString& origin)
{
    TsFile file;
    QXmlStreamReader xml(bytes);
    if (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("TS"))
            xml.raiseError(QStringLiteral("the document is <%1>, not <TS>").arg(xml.name()));
        else {
            file.language = xml.attributes().value(QLatin1String("language")).toString();
            file.sourceLanguage = xml.attributes().value(QLatin1String("sourcelanguage")).toString();
            while (xml.readNextStartElement()) {
                if (xml.name() != QLatin1String("context")) {
                    // A message that stands directly under the root, outside a context, is skipped
                    // this way too.
                    xml.skipCurrentElement();
                    continue;
                }
                TsContext context;
                while (xml.readNextStartElement()) {
                    if (xml.name() == QLatin1String("name"))
                        context.name = readText(xml);
                    else if (xml.name() == QLatin1String("message"))
                        context.messages.push_back(readMessage(xml));
                    else
                        xml.skipCurrentElement();
                }
                file.contexts.push_back(std::move(context));
            }
        }
    }
    // One check covers both malformed XML and the errors readText raises: either ends all the
    // loops above, and nothing read halfway is returned.
    if (xml.hasError())
        throw Failure(
            InvalidPropertyValue,
            QStringLiteral("%1 is no TS file: %2 at line %3").arg(origin, xml.errorString()).arg(xml.lineNumber()));
    return file;
}

// For example "a", CR LF, "b", LF, "c", CR becomes "a", LF, "b", U+2028, "c", U+240D.
QString textForTranslation(const QString& databaseText)
{
    QString out;
    out.reserve(databaseText.size());
    for (qsizetype i = 0; i < databaseText.size(); ++i) {
        const QChar c = databaseText[i];
        // The pair is tested first, or its CR would be taken for one that stands alone and its LF
        // for a line within a paragraph.
        if (c == u'\r' && i + 1 < databaseText.size() && databaseText[i + 1] == u'\n') {
            out += u'\n';
            ++i;
        } else if (c == u'\n')
            out += QChar(lineSeparator);
        else if (c == u'\r')
            out += QChar(carriageReturnSymbol);
        else
            out += c;
    }
    return out;
}

QString textFromTranslation(const QString& translatedText)
{
    QString out;
    // Each line feed may grow into two characters.
    out.reserve(translatedText.size() + translatedText.count(u'\n'));
    for (qsizetype i = 0; i < translatedText.size(); ++i) {
        const QChar c = translatedText[i];
        // Without this case the CR would be copied and the LF expanded after it, giving CR CR LF.
        if (c == u'\r' && i + 1 < translatedText.size() && translatedText[i + 1] == u'\n') {
            out += QStringLiteral("\r\n");
            ++i;
        } else if (c == u'\n')
            out += QStringLiteral("\r\n");
        else if (c == QChar(lineSeparator))
            out += u'\n';
        else if (c == QChar(carriageReturnSymbol))
            out += u'\r';
        else
            out += c;
    }
    return out;
}

}  // namespace tavro::check

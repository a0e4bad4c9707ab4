// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "tavro/form_file.h"

#include "src/shared/outside_file.h"

#include <QDir>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <vector>

namespace tavro::forms {

namespace {

// A picture of a form shows on one panel screen; the pictures of one form together are at most
// this much, so that a form cannot make the host hold more than that however often it names
// its pictures.
constexpr qint64 largestFormPicture = qint64(16) << 20;
constexpr qint64 allFormPictures = qint64(32) << 20;

// Names are compared exactly. Besides the plain classes, a class is allowed when progIdOf gives a
// ProgID for it, so the module's controls need no entry here.
bool allowedWidget(const QString& className)
{
    static const QStringList plain{QStringLiteral("QWidget"), QStringLiteral("QFrame"), QStringLiteral("Line"),
                                   QStringLiteral("QLabel")};
    return plain.contains(className) || !progIdOf(className).isEmpty();
}

bool allowedLayout(const QString& className)
{
    static const QStringList layouts{QStringLiteral("QVBoxLayout"), QStringLiteral("QHBoxLayout"),
                                     QStringLiteral("QGridLayout"), QStringLiteral("QFormLayout")};
    return layouts.contains(className);
}

// Why a form is refused, as the reader leaves off.
struct Refusal {
    // Holds no line number: the rich text code does not know it, and screened adds it through at.
    QString why;
};

// The rich texts of one form: each picture it names, read through the reader that takes a
// regular file of the form's folder only, and written into the text inline.
class RichTexts {
public:
    explicit RichTexts(QString folder) : folder_(std::move(folder)) {}

    // The text with every picture it names inline; plain text as it is.
    QString confined(const QString& text)
    {
        // Without a "<" there is no tag that could name a picture.
        if (!text.contains(u'<'))
            return text;
        QString out;
        out.reserve(text.size());
        qsizetype i = 0;
        const qsizetype n = text.size();
        while (i < n) {
            const qsizetype open = text.indexOf(u'<', i);
            if (open < 0) {
                out += QStringView(text).mid(i);
                break;
            }
            out += QStringView(text).mid(i, open - i);
            // A comment is copied whole, or to the end of the text when it is not closed, so that
            // quotes and ">" inside it are not taken for parts of a tag.
            if (QStringView(text).mid(open, 4) == QLatin1String("<!--")) {
                const qsizetype close = text.indexOf(QLatin1String("-->"), open + 4);
                const qsizetype end = close < 0 ? n : close + 3;
                out += QStringView(text).mid(open, end - open);
                i = end;
                continue;
            }
            // The tag runs to the first '>' outside quotes, as the rich text's parser reads it.
            qsizetype end = open + 1;
            // In <img alt="a>b" src="c.png"> the first ">" stands inside quotes and is passed
            // over, so the tag ends at the last one. A tag that is never closed leaves end at n.
            for (QChar quote; end < n; ++end) {
                const QChar c = text[end];
                if (!quote.isNull()) {
                    if (c == quote)
                        quote = QChar();
                } else if (c == u'"' || c == u'\'')
                    quote = c;
                else if (c == u'>')
                    break;
            }
            const QString tag = text.mid(open + 1, end - open - 1);
            QString name;
            out += u'<' + confinedTag(tag, name) + (end < n ? QStringLiteral(">") : QString());
            i = end + 1;
            // What follows a style tag is a style sheet and not markup, so it is handled as one up
            // to "</style". The closing tag itself is left for the next round of the loop.
            if (name == QLatin1String("style") && i < n) {
                const qsizetype close = text.indexOf(QLatin1String("</style"), i, Qt::CaseInsensitive);
                const qsizetype styleEnd = close < 0 ? n : close;
                out += confinedStyle(text.mid(i, styleEnd - i));
                i = styleEnd;
            }
        }
        return out;
    }

    // A style sheet of a widget: Qt's style reads what url(...) names by name itself, so a
    // style sheet names nothing, and sets no properties.
    static void screenStyleSheet(const QString& sheet)
    {
        // A plain search for the words, whatever their case and wherever they stand: "URL(a.png)"
        // is refused, and so is a comment that merely holds "url".
        for (const char* word : {"url", "qproperty", "@import"})
            if (sheet.contains(QLatin1String(word), Qt::CaseInsensitive))
                throw Refusal{QStringLiteral("a style sheet holds \"%1\", which a panel form's style may not use")
                                  .arg(QLatin1String(word))};
        // A CSS escape can spell a letter by its number: \75 is "u", so \75rl would mean url
        // without matching the words above.
        if (sheet.contains(u'\\'))
            throw Refusal{QStringLiteral("a style sheet holds an escape (\\)")};
    }

private:
    // The tag's text between "<" and ">" with the pictures it names inline; its lower-case
    // name into name.
    QString confinedTag(const QString& tag, QString& name)
    {
        // Closing tags, declarations and processing instructions are copied as they are. They
        // leave name empty, so "</style>" does not start another style in confined.
        if (tag.startsWith(u'/') || tag.startsWith(u'!') || tag.startsWith(u'?'))
            return tag;
        // Entities and escapes are decoded in names and values alike: a tag with one could name
        // a file unseen.
        if (tag.contains(u'&') || tag.contains(u'\\'))
            throw Refusal{QStringLiteral("a rich text has an entity or an escape inside the tag <%1>").arg(tag.left(40))};
        qsizetype p = 0;
        const qsizetype n = tag.size();
        while (p < n && tag[p].isLetterOrNumber())
            ++p;
        name = tag.left(p).toLower();
        QString out = tag.left(p);
        while (p < n) {
            const qsizetype gapStart = p;
            // A slash separates attributes as a space does: in "img/src=x" the name is "img", the
            // gap "/" and the attribute "src".
            while (p < n && (tag[p].isSpace() || tag[p] == u'/'))
                ++p;
            out += QStringView(tag).mid(gapStart, p - gapStart);
            const qsizetype nameStart = p;
            while (p < n && !tag[p].isSpace() && tag[p] != u'=' && tag[p] != u'/')
                ++p;
            const QString attribute = tag.mid(nameStart, p - nameStart).toLower();
            out += QStringView(tag).mid(nameStart, p - nameStart);
            qsizetype q = p;
            while (q < n && tag[q].isSpace())
                ++q;
            // An attribute without a value is already copied; p still stands right after its name,
            // so the spaces behind it are copied as the next gap.
            if (q >= n || tag[q] != u'=')
                continue;
            ++q;
            while (q < n && tag[q].isSpace())
                ++q;
            qsizetype valueStart = q, valueEnd = q;
            // A quoted value runs to the same quote again, or to the end of the tag if there is
            // none. An unquoted one runs to the next space, so the slash in src=pics/a.png belongs
            // to the value.
            if (q < n && (tag[q] == u'"' || tag[q] == u'\'')) {
                const qsizetype close = tag.indexOf(tag[q], q + 1);
                valueStart = q + 1;
                valueEnd = close < 0 ? n : close;
                p = close < 0 ? n : close + 1;
            } else {
                while (q < n && !tag[q].isSpace())
                    ++q;
                valueEnd = q;
                p = q;
            }
            const QString value = tag.mid(valueStart, valueEnd - valueStart);
            QString confinedValue = value;
            // The attributes treated as naming a file. An href counts only on a link tag; that of
            // an <a> is the target of a click and stays as written.
            if (attribute == QLatin1String("src") || attribute == QLatin1String("background") ||
                (attribute == QLatin1String("href") && name == QLatin1String("link")))
                confinedValue = inlinePicture(value);
            else if (attribute == QLatin1String("style"))
                confinedValue = confinedStyle(value);
            // Each value is written in double quotes however it came, so a double quote inside a
            // single-quoted value has to become &quot;. Tags with an "&" were refused above, so
            // nothing is escaped twice.
            out += QStringLiteral("=\"") + QString(confinedValue).replace(u'"', QLatin1String("&quot;")) + u'"';
        }
        return out;
    }

    // A style with each url(...) inline.
    QString confinedStyle(const QString& style)
    {
        // An escape could spell url or @import in a way the searches below would not find.
        if (style.contains(u'\\'))
            throw Refusal{QStringLiteral("a rich text's style holds an escape (\\)")};
        if (style.contains(QLatin1String("@import"), Qt::CaseInsensitive))
            throw Refusal{QStringLiteral("a rich text's style imports another")};
        QString out;
        qsizetype i = 0;
        while (true) {
            const qsizetype url = style.indexOf(QLatin1String("url("), i, Qt::CaseInsensitive);
            if (url < 0)
                break;
            // The argument ends at the first ")", or at the end of the style when there is none;
            // the output gets its ")" in either case.
            const qsizetype close = style.indexOf(u')', url + 4);
            const qsizetype end = close < 0 ? style.size() : close;
            QString argument = style.mid(url + 4, end - url - 4).trimmed();
            // Matching quotes come off before the name is looked up: url( 'a.png' ) gives a.png,
            // and the result is written without quotes.
            if (argument.size() >= 2 && (argument.front() == u'"' || argument.front() == u'\'') &&
                argument.back() == argument.front())
                argument = argument.mid(1, argument.size() - 2);
            out += style.mid(i, url - i) + QStringLiteral("url(") + inlinePicture(argument) + u')';
            i = close < 0 ? style.size() : close + 1;
        }
        return out + style.mid(i);
    }

    // A picture of the form's folder as a data: URL; a data: URL as it is.
    QString inlinePicture(const QString& name)
    {
        const QString trimmed = name.trimmed();
        // An empty name reads no file, and a data: URL already carries its picture; neither counts
        // towards the form's total.
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
            return trimmed;
        // The colon rules out schemes such as file:, and "%", "?" and "#" would mean something
        // else in a URL than in a file name. Only a whole path part ".." is refused: "a..b.png"
        // passes, "x/../y.png" does not.
        const bool plainName = !trimmed.contains(u':') && !trimmed.startsWith(u'/') && !trimmed.contains(u'%') &&
                               !trimmed.contains(u'?') && !trimmed.contains(u'#') &&
                               !trimmed.split(u'/').contains(QStringLiteral(".."));
        if (!plainName)
            throw Refusal{QStringLiteral("a rich text names \"%1\", which is no file of the form's folder")
                              .arg(trimmed.left(80))};
        OutsideFile file(QDir(folder_).filePath(trimmed), FileKind::Picture, folder_);
        // Both limits are checked before readAll, so that a picture over them is not read into
        // memory.
        if (file.isOpen() && file.size() > largestFormPicture)
            throw Refusal{QStringLiteral("the picture %1 is larger than %2 MB").arg(file.path()).arg(largestFormPicture >> 20)};
        // Counted each time a picture is named, since each time puts another copy into the text: a
        // picture of 12 MB named three times adds up to 12, 24 and then 36 MB, and the third is
        // refused.
        total_ += file.size();
        if (total_ > allFormPictures)
            throw Refusal{QStringLiteral("its pictures are more than %1 MB together").arg(allFormPictures >> 20)};
        const QByteArray bytes = file.readAll();
        if (!file.isOpen())
            throw Refusal{file.why()};
        return QStringLiteral("data:;base64,") + QString::fromLatin1(bytes.toBase64());
    }

    // Both the base for a picture's relative name and the folder handed to OutsideFile as its
    // limit.
    QString folder_;
    // Runs over the whole form, because screened keeps one RichTexts for all its strings.
    qint64 total_ = 0;
};

// Copies the form token by token from the reader to a writer and holds back only the text of a
// <string>, to put the screened text in its place. The first refusal throws, and the output
// written so far is dropped.
QByteArray screened(const QByteArray& bytes, const QString& folder)
{
    QXmlStreamReader in(bytes);
    QByteArray screenedBytes;
    QXmlStreamWriter out(&screenedBytes);
    RichTexts texts(folder);
    // Every open element has an entry, so the size is also the depth of nesting. That holds only
    // while each start pushes once and each end pops once.
    std::vector<QString> properties;  // the name of each open <property>, empty for another element
    QString text;
    bool inString = false;
    // Reads the line when it is called, so a refusal found in a string names the line where the
    // string ends.
    const auto at = [&](const QString& why) {
        return Refusal{QStringLiteral("%1 (line %2)").arg(why).arg(in.lineNumber())};
    };
    while (!in.atEnd()) {
        switch (in.readNext()) {
        case QXmlStreamReader::DTD: throw at(QStringLiteral("it declares a document type"));
        case QXmlStreamReader::EntityReference: throw at(QStringLiteral("it uses an entity of its own"));
        case QXmlStreamReader::StartElement: {
            // Checked before the push, so at most formDepth elements are open at once.
            if (static_cast<int>(properties.size()) >= formDepth)
                throw at(QStringLiteral("its elements nest more than %1 deep").arg(formDepth));
            const auto name = in.name();
            const QString className = in.attributes().value(QLatin1String("class")).toString();
            if (name == QLatin1String("widget") && !allowedWidget(className))
                throw at(QStringLiteral("it holds a %1, which is no class a panel form holds (the module's "
                                        "controls, QWidget, QFrame, Line and QLabel)")
                             .arg(className));
            // A layout without a class attribute gives an empty name, which is not in the list,
            // and is refused too.
            if (name == QLatin1String("layout") && !allowedLayout(className))
                throw at(QStringLiteral("it holds a %1, which is no layout a panel form holds").arg(className));
            for (const char* byName : {"pixmap", "iconset", "url", "image", "images"})
                if (name == QLatin1String(byName))
                    throw at(QStringLiteral("a <%1> reads a file by name: show a picture with <img> in a "
                                            "label's text instead")
                                 .arg(QLatin1String(byName)));
            // A link's text handed to another widget, or opened by the desktop, would be a text
            // or a file this screening never saw.
            if (name == QLatin1String("connection"))
                throw at(QStringLiteral("it connects signals, which a panel form does not"));
            if (name == QLatin1String("property") &&
                in.attributes().value(QLatin1String("name")) == QLatin1String("openExternalLinks"))
                throw at(QStringLiteral("a label opens its links with the desktop, which a panel does not"));
            properties.push_back(name == QLatin1String("property")
                                     ? in.attributes().value(QLatin1String("name")).toString()
                                     : QString());
            inString = name == QLatin1String("string");
            text.clear();
            out.writeCurrentToken(in);
            break;
        }
        case QXmlStreamReader::Characters:
            // The reader may give one text in several pieces, and a tag could be split between
            // them, so the pieces are gathered until the end element. The reader has decoded them:
            // &lt;img&gt; in the file is <img> here, and writeCharacters escapes it again.
            if (inString)
                text += in.text();
            else
                out.writeCurrentToken(in);
            break;
        case QXmlStreamReader::EndElement:
            if (inString) {
                // The property the string belongs to is the nearest open one.
                QString property;
                // With <property name="text"><string> open, the last entry is the string's empty
                // one and the one before it is "text", which is taken.
                for (auto it = properties.rbegin(); it != properties.rend() && property.isEmpty(); ++it)
                    property = *it;
                // The text has to be written before the end element below, or it would land
                // outside its <string>.
                try {
                    if (property == QLatin1String("styleSheet")) {
                        RichTexts::screenStyleSheet(text);
                        out.writeCharacters(text);
                    } else
                        out.writeCharacters(texts.confined(text));
                } catch (const Refusal& refusal) {
                    throw at(refusal.why);
                }
                inString = false;
            }
            properties.pop_back();
            out.writeCurrentToken(in);
            break;
        // The reader is at its end after an error, so the loop stops and the check below reports
        // it.
        case QXmlStreamReader::Invalid: break;
        default: out.writeCurrentToken(in); break;
        }
    }
    if (in.hasError())
        throw at(in.errorString());
    return screenedBytes;
}

}  // namespace

// Gives the screened copy of the form, not the bytes of the file. On failure it returns nothing
// and sets problem if there is one; on success problem is left untouched.
std::optional<QByteArray> readFormFile(const QString& file, QString* problem)
{
    const auto fail = [&](const QString& why) -> std::optional<QByteArray> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    OutsideFile form(file, FileKind::Form);
    const QByteArray bytes = form.readAll();
    if (!form.isOpen())
        return fail(form.why());
    // Taken from the path as given, with the links among its folders resolved. For a form that is
    // itself a link, this is the folder the link lies in, not that of its target.
    const QString folder = QFileInfo(file).absoluteDir().canonicalPath();
    try {
        return screened(bytes, folder);
    } catch (const Refusal& refusal) {
        return fail(refusal.why);
    }
}

}  // namespace tavro::forms

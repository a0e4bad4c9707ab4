// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/check/translation_catalogue.h"

#include "src/shared/failure.h"
#include "src/shared/notification_outcome.h"
#include "src/shared/outside_file.h"
#include "src/shared/settings_text.h"

#include <QDir>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QUrl>

namespace tavro::check {

namespace {

// The viewer keeps this many lines of a help text, and the check counts this many to say by
// how much a text is too long.
constexpr int viewerLines = 100;
constexpr int countedLines = 200;
// The order matters: screens_ and the counts of lineCounts follow it, and limits reads positions
// 0, 1 and 2 as 1280, 1024 and 800.
constexpr int resolutions[] = {1280, 1024, 800};

// Indexed by the value of TranslatedText, so the order must match that enum. The names are the
// first part of every id, so renaming one makes slotOfId refuse ids written before.
const char* const whatNames[] = {"text", "detail", "heading", "caption", "page", "notification"};

// Encodes "/" as %2F along with other reserved characters, so a name such as "A/B" stays one part
// when slotOfId splits the id at the slashes.
QString idPart(const QString& part) { return QString::fromLatin1(QUrl::toPercentEncoding(part)); }

QString topicName(const TopicKey& key)
{
    return QStringLiteral("%1 %2 of %3").arg(singularKindName(key.art)).arg(key.number).arg(key.designation);
}

// Compares with case and returns a pointer into detailGroups, or null for an unknown field. limits
// subtracts the start of the array from it to get the index, so it must not point to a copy.
const DetailGroup* groupOfField(const QString& field)
{
    for (const DetailGroup& g : detailGroups)
        if (field == QLatin1String(g.field))
            return &g;
    return nullptr;
}

// A text of the installation as a whole, kept in the project texts under its key.
bool isProjectText(TranslatedText what)
{
    // A heading is also stored in the project texts but is not counted here, since its key is
    // derived from the topic; store and location therefore test for it separately.
    return what == TranslatedText::Caption || what == TranslatedText::NotificationLine;
}

bool hasLineBreak(const QString& text) { return text.contains(u'\n') || text.contains(u'\r'); }

}  // namespace

// Writes a slot as one string that slotOfId turns back into the same slot. A caption or
// notification line has three parts (name, language, key), a detail field has six and the rest
// have five. A change to the parts or their order has to be made in both functions.
QString idOfSlot(const TextSlot& slot)
{
    QStringList parts{QLatin1String(whatNames[static_cast<int>(slot.what)]), QString::number(slot.language)};
    if (isProjectText(slot.what))
        parts << idPart(slot.field);
    else {
        parts << kindName(slot.topic.art) << idPart(slot.topic.designation) << QString::number(slot.topic.number);
        if (slot.what == TranslatedText::DetailField)
            parts << idPart(slot.field);
    }
    return parts.join(u'/');
}

// Takes an id apart strictly: an unknown name, a number that does not parse or a wrong count of
// parts gives nullopt. It checks the form alone; whether the installation has such a text is
// answered by unknown.
std::optional<TextSlot> slotOfId(const QString& id)
{
    const QStringList parts = id.split(u'/');
    // Three is the shortest valid id, and the check lets parts 0 to 2 be read below before the
    // exact count for the kind of text is known.
    if (parts.size() < 3)
        return std::nullopt;
    TextSlot slot;
    const auto what = std::find_if(std::begin(whatNames), std::end(whatNames),
                                   [&](const char* name) { return parts[0] == QLatin1String(name); });
    if (what == std::end(whatNames))
        return std::nullopt;
    slot.what = static_cast<TranslatedText>(what - std::begin(whatNames));
    bool ok = false;
    slot.language = parts[1].toInt(&ok);
    if (!ok)
        return std::nullopt;
    const auto text = [](const QString& part) { return QUrl::fromPercentEncoding(part.toLatin1()); };
    if (isProjectText(slot.what)) {
        if (parts.size() != 3)
            return std::nullopt;
        slot.field = text(parts[2]);
        return slot;
    }
    // The sixth part is the field name, which only a detail field carries.
    if (parts.size() != (slot.what == TranslatedText::DetailField ? 6 : 5))
        return std::nullopt;
    // The kind is found by comparing with the names idOfSlot writes. If none matches, art keeps
    // its initial value, and 0 is refused below.
    for (int art = 1; art <= 3; ++art)
        if (parts[2] == kindName(art))
            slot.topic.art = art;
    slot.topic.designation = text(parts[3]);
    slot.topic.number = parts[4].toInt(&ok);
    if (slot.topic.art == 0 || !ok)
        return std::nullopt;
    if (slot.what == TranslatedText::DetailField)
        slot.field = text(parts[5]);
    return slot;
}

// Prepares the three screens, the paths of the two databases and the list of detail fields kept
// per language. The paths are set before the database is opened, so store can name the file even
// when opening fails. projectTexts_ stays empty without project texts, which unknown uses as its
// test.
TranslationCatalogue::TranslationCatalogue(InstallationSurvey& survey, const QString& fontFamily) : survey_(survey)
{
    for (int resolution : resolutions)
        screens_.push_back(PanelGeometry::at(survey, resolution, fontFamily));
    helpTexts_ = survey.path(QStringLiteral("program\\HelpText.mdb"));
    if (survey.hasProjectTexts())
        projectTexts_ = QDir(survey.root()).filePath(survey.projectTextsLocation());
    if (!survey.helpTextDatabase)
        return;
    try {
        helpTextDatabase_ = survey.engine().defaultWorkspace().OpenDatabase(helpTexts_);
        // Only kinds 1 and 2 have a text table. Kind 3 gets no entry here, so shared answers true
        // for its fields.
        for (int art = 1; art <= 2; ++art) {
            const auto table = helpTextDatabase_->OpenRecordset(QLatin1String(textTable(art)));
            for (const DetailGroup& g : detailGroups) {
                // Asking for the type of a missing column throws, which serves as the test for the
                // column. The try sits inside the loop so that one missing column does not end the
                // search for the others.
                try {
                    table->fieldType(QLatin1String(g.field));
                    perLanguageDetails_[art].push_back(QLatin1String(g.field));
                } catch (const Failure&) {
                    // The field is kept in the definition row, once for every language.
                }
            }
        }
    } catch (const Failure&) {
        // The check reports an unreadable database; its detail fields count as shared.
    }
}

const char* TranslationCatalogue::textTable(int art) const { return art == 2 ? "WarningText" : "AlarmText"; }

// Falls back to the number itself, so a message about a language the installation does not list
// still says which one is meant.
QString TranslationCatalogue::languageName(std::int32_t number) const
{
    for (const Language& l : survey_.languages)
        if (l.number == number)
            return l.name;
    return QString::number(number);
}

// Reads the row of a topic's per-language detail fields once and keeps it in rows_. A missing or
// unreadable row is kept too, as an empty one, so it is not queried again; a later change in the
// database is not seen by this object.
const TranslationCatalogue::TextRow& TranslationCatalogue::textRow(const Topic& topic, std::int32_t language)
{
    // Rows are found by the definition id, not by the topic number. The kind is part of the key
    // because alarms and warnings have separate tables whose ids may coincide.
    const auto key = std::make_tuple(topic.key.art, topic.definitionId, language);
    auto it = rows_.find(key);
    if (it != rows_.end())
        return it->second;
    TextRow row;
    const auto& fields = perLanguageDetails_[topic.key.art];
    if (helpTextDatabase_ && !fields.empty()) {
        const QString table = QLatin1String(textTable(topic.key.art));
        const QString id = topic.key.art == 2 ? QStringLiteral("Warning_ID") : QStringLiteral("Alarm_ID");
        try {
            // The table and column names come from fixed strings and can be put into the
            // statement; the id and the language are bound as parameters.
            const auto records = helpTextDatabase_->OpenRecordset(
                QStringLiteral("SELECT * FROM %1 WHERE %2 = ? AND Language = ?").arg(table, id),
                {Value(topic.definitionId), Value(language)});
            if (!records->Eof()) {
                row.exists = true;
                for (const QString& field : fields) {
                    const Value v = records->fieldValue(field);
                    // Null and empty values are left out, so value finds no entry and returns
                    // nullopt for them instead of an empty text.
                    if (!v.isNull() && !v.isEmpty())
                        row.details[field] = v.toText();
                }
            }
        } catch (const Failure&) {
            // An unreadable row has no values, as in the viewer.
        }
    }
    return rows_.emplace(key, std::move(row)).first->second;
}

// A field counts as shared unless the constructor found a column for it in the text table of the
// kind. As that list is filled from detailGroups, a field that is not shared is sure to have a
// group, which refusal and limits rely on.
bool TranslationCatalogue::shared(const TextSlot& slot) const
{
    if (slot.what != TranslatedText::DetailField)
        return false;
    const auto it = perLanguageDetails_.find(slot.topic.art);
    return it == perLanguageDetails_.end() ||
           std::find(it->second.begin(), it->second.end(), slot.field) == it->second.end();
}

// Fetches the present text of a slot from wherever its kind is kept. Nullopt means there is no
// such text; a help text of blanks is returned as it is, so callers that need a real text test for
// that themselves, as textsFor does.
std::optional<QString> TranslationCatalogue::value(const TextSlot& slot)
{
    const auto topic = survey_.topics.find(slot.topic);
    switch (slot.what) {
    case TranslatedText::HelpText:
        if (topic != survey_.topics.end())
            if (const auto t = topic->second.texts.find(slot.language); t != topic->second.texts.end())
                return t->second;
        return std::nullopt;
    case TranslatedText::DetailField: {
        if (topic == survey_.topics.end())
            return std::nullopt;
        // A shared field reads from the definition row and ignores the language, so source and
        // target give the same value.
        const auto& details = shared(slot) ? topic->second.details : textRow(topic->second, slot.language).details;
        if (const auto d = details.find(slot.field); d != details.end())
            return d->second;
        return std::nullopt;
    }
    case TranslatedText::Heading: return survey_.text(slot.language, headingKey(slot.topic));
    case TranslatedText::Caption:
    case TranslatedText::NotificationLine: return survey_.text(slot.language, slot.field);
    case TranslatedText::PageTitle:
        if (topic != survey_.topics.end())
            if (const auto p = topic->second.pages.find(slot.language); p != topic->second.pages.end())
                return pageTitle(p->second);
        return std::nullopt;
    }
    return std::nullopt;
}

// Opens and reads the page on each call, with nothing cached.
std::optional<QString> TranslationCatalogue::pageTitle(const QString& page) const
{
    OutsideFile file(page, FileKind::Page, survey_.root());
    const QString html = decodeSettingsText(file.readAll());
    // The lazy group ends at the first closing tag, and the dot matches line breaks so that a
    // title may run over several lines. Attributes in the opening tag are allowed.
    static const QRegularExpression title(QStringLiteral("<title[^>]*>(.*?)</title\\s*>"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = title.match(html);
    // Going through HTML resolves entities and simplified joins the white space, so "Oil &amp; \n
    // water" becomes "Oil & water".
    const QString text =
        m.hasMatch() ? QTextDocumentFragment::fromHtml(m.captured(1)).toPlainText().simplified() : QString();
    // A page without a title is named by its file.
    return text.isEmpty() ? survey_.location(page) : text;
}

// Lists what there is to translate from source into target: topic by topic, then the six captions,
// then the notification lines. A slot is listed when its source text is not blank, whether or not
// the target already has one. The slots carry the target language.
std::vector<TextSlot> TranslationCatalogue::textsFor(std::int32_t source, std::int32_t target)
{
    std::vector<TextSlot> out;
    // The slot is tested with the source language put in its place, while the slot added to the
    // list keeps the target language.
    const auto has = [&](const TextSlot& slot) {
        TextSlot inSource = slot;
        inSource.language = source;
        const auto v = value(inSource);
        if (v && !v->trimmed().isEmpty())
            out.push_back(slot);
    };
    for (const auto& [key, topic] : survey_.topics) {
        const bool targetPage = topic.pages.count(target) > 0;
        has({TranslatedText::Heading, key, {}, target});
        // Where the target has a page, the panel shows that instead of the text view, so neither
        // help text nor detail fields are needed. The rest matches the condition under which the
        // text view is shown at all.
        if (topic.defined && key.art != 3 && !targetPage) {
            has({TranslatedText::HelpText, key, {}, target});
            for (const DetailGroup& g : detailGroups)
                has({TranslatedText::DetailField, key, QLatin1String(g.field), target});
        }
        // Listed only if the source language has a page, because the page title is the value that
        // has() looks up. It marks a page still to be written.
        if (!targetPage)
            has({TranslatedText::PageTitle, key, {}, target});
    }
    for (int k = 0; k < 6; ++k)
        has({TranslatedText::Caption, {}, survey_.ocxName() + QStringLiteral(".1") + QString::number(k), target});
    for (const char* line : notificationLines)
        has({TranslatedText::NotificationLine, {}, notificationLineKey(survey_.ocxName(), line), target});
    return out;
}

// Returns why the installation has no place for the slot, or nullopt if it has one. The language
// is tested first, as it applies to each kind of text; captions and notification lines are settled
// before the topic lookup, since they belong to no topic.
std::optional<QString> TranslationCatalogue::unknown(const TextSlot& slot) const
{
    if (!std::any_of(survey_.languages.begin(), survey_.languages.end(),
                     [&](const Language& l) { return l.number == slot.language; }))
        return QStringLiteral("Languages.mdb names no language %1").arg(slot.language);
    if (slot.what == TranslatedText::Caption) {
        // Keys of the project texts are compared without case, in line with keyWithoutCase in
        // store. A valid key is still refused when there are no project texts to hold it.
        for (int k = 0; k < 6; ++k)
            if (slot.field.compare(survey_.ocxName() + QStringLiteral(".1") + QString::number(k),
                                   Qt::CaseInsensitive) == 0)
                return projectTexts_.isEmpty() ? std::optional<QString>(QStringLiteral("the project texts are missing"))
                                               : std::nullopt;
        return QStringLiteral("%1 is no caption of a detail group").arg(slot.field);
    }
    if (slot.what == TranslatedText::NotificationLine) {
        for (const char* line : notificationLines)
            if (slot.field.compare(notificationLineKey(survey_.ocxName(), line), Qt::CaseInsensitive) == 0)
                return projectTexts_.isEmpty() ? std::optional<QString>(QStringLiteral("the project texts are missing"))
                                               : std::nullopt;
        return QStringLiteral("%1 is no line of the notification view").arg(slot.field);
    }
    const auto topic = survey_.topics.find(slot.topic);
    if (topic == survey_.topics.end())
        return QStringLiteral("the installation has no %1").arg(topicName(slot.topic));
    if (slot.what == TranslatedText::Heading && projectTexts_.isEmpty())
        return QStringLiteral("the project texts are missing");
    // Text rows refer to the id of the definition row, so without a definition there is nothing to
    // attach them to. A page title needs only the topic itself.
    if ((slot.what == TranslatedText::HelpText || slot.what == TranslatedText::DetailField) && !topic->second.defined)
        return QStringLiteral("%1 has no definition row in the help-text database").arg(topicName(slot.topic));
    if (slot.what == TranslatedText::DetailField && !groupOfField(slot.field))
        return QStringLiteral("%1 is no detail field").arg(slot.field);
    return std::nullopt;
}

// Wrapping a text on three screens is costly enough to keep the result, so it is stored under the
// text itself. The counts follow the order of screens_ and stop being exact at countedLines.
const std::vector<int>& TranslationCatalogue::lineCounts(const QString& text) const
{
    auto it = lineCounts_.find(text);
    if (it == lineCounts_.end()) {
        std::vector<int> counts;
        for (const PanelGeometry& screen : screens_)
            counts.push_back(screen.lineCount(text, countedLines));
        it = lineCounts_.insert(text, std::move(counts));
    }
    return *it;
}

// Gives the column width on each screen in the form "W at 1280, W at 1024, W at 800", with W in
// pixels.
QString TranslationCatalogue::detailWidths(const char* control) const
{
    QStringList widths;
    for (const PanelGeometry& screen : screens_)
        widths << QStringLiteral("%1 at %2")
                      .arg(screen.pixels(screen.detailLineWidths.at(QLatin1String(control))))
                      .arg(screen.resolution);
    return widths.join(QStringLiteral(", "));
}

// Tests a proposed translation against what the panel can show and returns the first reason
// against it, or nullopt if it fits. The message has no full stop at its end. Screens are tried
// from 1280 down to 800, so the message names the widest screen on which the text does not fit.
std::optional<QString> TranslationCatalogue::refusal(const TextSlot& slot, const QString& text) const
{
    const auto tooWide = [&](const QString& value, const char* control) -> std::optional<QString> {
        for (const PanelGeometry& screen : screens_) {
            const Twips column = screen.detailLineWidths.at(QLatin1String(control));
            // The comparison is made in twips and only the message uses pixels, so rounding to
            // pixels cannot change the outcome.
            if (screen.textWidth(value) > column)
                return QStringLiteral("At %1 pixels \"%2\" is %3 pixels wide but its column is %4, so it is cut: "
                                      "shorten it")
                    .arg(screen.resolution)
                    .arg(value)
                    .arg(screen.pixels(screen.textWidth(value)))
                    .arg(screen.pixels(column));
        }
        return std::nullopt;
    };
    switch (slot.what) {
    case TranslatedText::HelpText:
        for (const PanelGeometry& screen : screens_) {
            const int lines = screen.lineCount(text, countedLines);
            // A text of 100 lines passes and one of 101 is refused, the same limit as for the
            // texts already in the installation.
            if (lines > viewerLines)
                return QStringLiteral("At %1 pixels the translation wraps to %2%3 lines but the viewer shows %4, so "
                                      "its end would be lost: shorten it")
                    .arg(screen.resolution)
                    .arg(lines)
                    .arg(lines >= countedLines ? QStringLiteral(" or more") : QString())
                    .arg(viewerLines);
        }
        return std::nullopt;
    case TranslatedText::DetailField: {
        const QString table = QLatin1String(textTable(slot.topic.art));
        // Comes before the other tests, as no wording would help: the one value serves every
        // language. It also ensures that the field has a group when the widths are tested below.
        if (shared(slot))
            return QStringLiteral("%1 is kept once for every language in the definition row, so a translation "
                                  "would change it on every panel: give %2 a column %1 to keep it per language")
                .arg(slot.field, table);
        if (hasLineBreak(text))
            return QStringLiteral("A detail field shows one line per value: separate the values with \"/\"");
        const QStringList values = text.split(u'/');
        // "a/b/c/d" passes with four values; a fifth is refused, because the group has four lines.
        if (values.size() > 4)
            return QStringLiteral("The translation has %1 values but the group shows four: keep at most four "
                                  "separated by \"/\"")
                .arg(values.size());
        // Each value has its own line, so each is measured alone and without the blanks around the
        // slash.
        for (const QString& v : values)
            if (auto wide = tooWide(v.trimmed(), groupOfField(slot.field)->control))
                return wide;
        return std::nullopt;
    }
    case TranslatedText::Heading:
        if (hasLineBreak(text))
            return QStringLiteral("A heading is one line: remove the line break");
        return headingRefusal(screens_, text, text.size());
    case TranslatedText::Caption:
        if (hasLineBreak(text))
            return QStringLiteral("A caption is one line: remove the line break");
        // The ending .10 to .15 gives the group. Comparing just the ending avoids the case of the
        // module name in front, which unknown does not insist on.
        for (int k = 0; k < 6; ++k)
            if (slot.field.endsWith(QStringLiteral(".1") + QString::number(k)))
                return tooWide(text.trimmed(), detailGroups[k].control);
        return std::nullopt;
    case TranslatedText::NotificationLine:
        if (hasLineBreak(text))
            return QStringLiteral("A line of the notification view is one line: remove the line break");
        return std::nullopt;
    // The import writes no page, so there is no stored text whose size could be limited.
    case TranslatedText::PageTitle: return std::nullopt;
    }
    return std::nullopt;
}

// Names the database, table, key and column in which a text is kept. Keys and key columns go in
// pairs by index, so both must be set in the same order. It checks nothing itself: for a topic
// that is not in the survey the id becomes 0, so unknown should be asked first.
TextStore TranslationCatalogue::store(const TextSlot& slot) const
{
    TextStore s;
    if (slot.what == TranslatedText::Heading || isProjectText(slot.what)) {
        s.database = projectTexts_;
        s.table = "Texts";
        s.keyColumns[0] = "TextKey";
        s.keyColumns[1] = "Language";
        // A heading derives its key from the topic, whereas captions and notification lines carry
        // theirs in the field.
        s.keys[0] = Value(slot.what == TranslatedText::Heading ? headingKey(slot.topic) : slot.field);
        s.keys[1] = Value(slot.language);
        s.column = "Text";
        s.keyWithoutCase = true;
        return s;
    }
    const auto topic = survey_.topics.find(slot.topic);
    s.database = helpTexts_;
    s.table = textTable(slot.topic.art);
    s.keyColumns[0] = slot.topic.art == 2 ? "Warning_ID" : "Alarm_ID";
    s.keyColumns[1] = "Language";
    s.keys[0] = Value(topic != survey_.topics.end() ? topic->second.definitionId : 0);
    s.keys[1] = Value(slot.language);
    const DetailGroup* group = groupOfField(slot.field);
    // The help text is in the column function; a detail field has a column of its own name, taken
    // from detailGroups.
    s.column = slot.what == TranslatedText::DetailField && group ? group->field : "function";
    return s;
}

// Slots of one topic give the same context, whatever their kind or language, and so do all
// captions and all notification lines; the label tells them apart.
QString TranslationCatalogue::context(const TextSlot& slot) const
{
    if (slot.what == TranslatedText::Caption)
        return QStringLiteral("Detail group captions");
    if (slot.what == TranslatedText::NotificationLine)
        return QStringLiteral("Notification view");
    return QStringLiteral("%1 %2 %3").arg(slot.topic.designation, kindName(slot.topic.art)).arg(slot.topic.number);
}

QString TranslationCatalogue::label(const TextSlot& slot) const
{
    switch (slot.what) {
    case TranslatedText::HelpText: return QStringLiteral("help text");
    case TranslatedText::DetailField: return QStringLiteral("detail field %1").arg(slot.field);
    case TranslatedText::Heading: return QStringLiteral("heading");
    case TranslatedText::Caption: return QStringLiteral("caption %1").arg(slot.field);
    case TranslatedText::PageTitle: return QStringLiteral("missing page");
    case TranslatedText::NotificationLine: return QStringLiteral("line %1").arg(slot.field);
    }
    return QString();
}

// Says where a text is to be found, for people to read. A missing page is answered by its future
// path before store is asked, because it is a file and not a database row.
QString TranslationCatalogue::location(const TextSlot& slot) const
{
    if (slot.what == TranslatedText::PageTitle)
        return missingPage(slot);
    const TextStore s = store(slot);
    const QString file = survey_.location(s.database);
    if (slot.what == TranslatedText::Heading || isProjectText(slot.what))
        return survey_.projectTextLocation(s.keys[0].toText(), slot.language);
    // A shared field is in the definition row, not in the text table that store names. The topic
    // must be in the survey here, as at() does not accept an unknown key.
    if (shared(slot))
        return survey_.definitionLocation(survey_.topics.at(slot.topic), slot.field);
    // Gives, for example, "FILE, AlarmText.function (Alarm_ID 12, Language 1033)".
    return QStringLiteral("%1, %2.%3 (%4 %5, Language %6)")
        .arg(file, QLatin1String(s.table), QLatin1String(s.column), QLatin1String(s.keyColumns[0]), s.keys[0].toText())
        .arg(slot.language);
}

QString TranslationCatalogue::missingPage(const TextSlot& slot) const
{
    return QStringLiteral("Program/Help/%1/%2/%3/%4.htm")
        .arg(slot.topic.designation, kindName(slot.topic.art), languageName(slot.language))
        .arg(slot.topic.number);
}

// Describes to a translator what the text is, how much room it has and where it is kept. The
// limits stated are those refusal enforces, so a change to one needs the same change in the other.
QString TranslationCatalogue::limits(const TextSlot& slot, std::int32_t source, const QString& sourceText) const
{
    const QString from = languageName(source);
    // A detail group as the panel names it to the translator: its caption in the source
    // language ("Cam", "Nocke"), or the field's name where the project has no caption.
    const auto groupName = [&](int k) {
        const auto caption = survey_.text(source, survey_.ocxName() + QStringLiteral(".1") + QString::number(k));
        return caption && !caption->trimmed().isEmpty() ? QStringLiteral("\"%1\"").arg(caption->trimmed())
                                                        : QLatin1String(detailGroups[k].field);
    };
    // The distance from the start of detailGroups is the group number, which is also the last
    // digit of the caption's key.
    const auto groupIndex = [](const DetailGroup* group) { return static_cast<int>(group - detailGroups); };
    // Starts with a blank because it is put after a full sentence; where it stands alone it is
    // trimmed.
    const QString where = QStringLiteral(" Kept in %1.").arg(location(slot));
    switch (slot.what) {
    case TranslatedText::HelpText: {
        // Measures the source text, to show the translator how much of the 100 lines it already
        // uses on each screen.
        const std::vector<int>& counts = lineCounts(sourceText);
        return QStringLiteral("Help text of %1: the panel shows 20 lines a page and at most %2 lines, wrapping long "
                              "lines at blanks. The %3 text takes %4 lines at 1280 pixels, %5 at 1024 and %6 at 800; "
                              "the translation may take up to %2 at each. A new line ends a paragraph; a line "
                              "separator (U+2028) breaks a line within one.")
                   .arg(topicName(slot.topic))
                   .arg(viewerLines)
                   .arg(from)
                   .arg(counts[0])
                   .arg(counts[1])
                   .arg(counts[2]) +
               where;
    }
    case TranslatedText::DetailField: {
        const DetailGroup* group = groupOfField(slot.field);
        // Has to be asked before the group is used: only a field that is not shared is certain to
        // have one.
        if (shared(slot))
            return QStringLiteral("Detail field %1 of %2, kept once for every language, so it shows as it is on "
                                  "every panel: it is not translated here and stands as its own translation. To "
                                  "translate it, give %3 a column %1.")
                       .arg(slot.field, topicName(slot.topic), QLatin1String(textTable(slot.topic.art))) +
                   where;
        return QStringLiteral("Detail field %1 of %2: up to four values separated by \"/\", one line each in the "
                              "group %3, each at most as wide as its column (pixels: %4).")
                   .arg(slot.field, topicName(slot.topic), groupName(groupIndex(group)), detailWidths(group->control)) +
               where;
    }
    case TranslatedText::Heading:
        // The extra sentence depends on the target language, so it appears when the translation
        // itself will be sent in requests.
        return QStringLiteral("Heading of %1, one line.%2")
                   .arg(topicName(slot.topic))
                   .arg(slot.language == 1033 ? QStringLiteral(" It is also the text of the SMS and e-mail "
                                                               "requests, which are always in English (1033).")
                                              : QString()) +
               where;
    case TranslatedText::Caption:
        for (int k = 0; k < 6; ++k)
            if (slot.field.endsWith(QStringLiteral(".1") + QString::number(k)))
                return QStringLiteral("Caption of the detail group %1 on every topic, one line at most as wide as "
                                      "its column (pixels: %2).")
                           .arg(groupName(k), detailWidths(detailGroups[k].control)) +
                       where;
        return where.trimmed();
    case TranslatedText::NotificationLine:
        return QStringLiteral("A line the notification view shows about the last request, one line under the "
                              "waiting symbol. Keep {reason} (why it failed or was rejected), {by} (who "
                              "acknowledged, as \"Mail 1 #2\") and {at} (the time) where the source has them.") +
               where;
    case TranslatedText::PageTitle: {
        QString sourcePage;
        // If the topic or its source page is not found, the path stays empty and the sentence is
        // still built.
        if (const auto topic = survey_.topics.find(slot.topic); topic != survey_.topics.end())
            if (const auto page = topic->second.pages.find(source); page != topic->second.pages.end())
                sourcePage = survey_.location(page->second);
        // Leaves out the usual closing sentence on the location, as the path of the page to write
        // is already part of the message.
        return QStringLiteral("%1 has a page in %2 but none in %3: write %4 from %5. The source is the %2 page's "
                              "title; the import writes no page and lists this one as still to be written.")
            .arg(topicName(slot.topic), from, languageName(slot.language), missingPage(slot), sourcePage);
    }
    }
    return QString();
}

}  // namespace tavro::check

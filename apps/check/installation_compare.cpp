// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/check/installation_compare.h"

#include "platform/hmi/profile_reader.h"
#include "src/shared/failure.h"
#include "src/shared/logging.h"
#include "src/shared/outside_file.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <tuple>

namespace tavro::check {

namespace {

// Compares two installations that have already been surveyed and lists what was added, removed or
// changed. compareInstallations hands both to one Comparer, whose five parts append to the same
// Comparison, and sorts the result at the end. Each part goes through the keys of both sides
// together, so a key found on one side only is an addition or a removal, and a key on both is
// reported only if its content differs. What could not be read is noted in the problems, apart
// from the differences. Comparison::toText then writes one line per difference.
const QString helpTextFile = QStringLiteral("program\\HelpText.mdb");
const QString languageFile = QStringLiteral("program\\Tools\\Languages.mdb");
const QString programIni = QStringLiteral("Parameter\\Program.ini");

// Files are compared a piece at a time, so that a video is never held whole.
constexpr qint64 comparedPiece = qint64(1) << 20;

// orderOf sorts by the position in this list, not by the alphabet. A word that is missing here
// gets position -1 and would come before all others, so a new kind of difference needs its place
// in the list.
const QStringList whatOrder{QStringLiteral("topic"),    QStringLiteral("detail"),  QStringLiteral("text"),
                            QStringLiteral("heading"),  QStringLiteral("page"),    QStringLiteral("picture"),
                            QStringLiteral("video"),    QStringLiteral("caption"), QStringLiteral("project text"),
                            QStringLiteral("language"), QStringLiteral("INI key"), QStringLiteral("file"),
                            QStringLiteral("link")};

// The English heading is what the notification request says of the fault.
const QString headingWord = QStringLiteral("heading");
constexpr std::int32_t notificationLanguage = 1033;

// For the printed line only; the Difference keeps the whole value. A value of 60 characters stays
// as it is, one of 61 is cut to 60 and gets the three dots.
QString shortValue(const QString& value)
{
    constexpr qsizetype longest = 60;
    return u'"' + (value.size() > longest ? value.left(longest) + QStringLiteral("...") : value) + u'"';
}

// The keys of two maps, each once and in order.
template <typename Map>
std::set<typename Map::key_type> keysOf(const Map& a, const Map& b)
{
    std::set<typename Map::key_type> keys;
    // Goes over pointers, so that neither map is copied. Keys 1 and 3 on one side and 2 and 3 on
    // the other give 1, 2, 3.
    for (const Map* side : {&a, &b})
        for (const auto& entry : *side)
            keys.insert(entry.first);
    return keys;
}

// What a symbolic link names, as it is written.
QString linkText(const QString& path)
{
    // readlink writes no closing NUL but returns the length, so the buffer is cut to n; a failure
    // gives an empty string. The target is not resolved: a relative link reads the same in two
    // installations that lie in different places.
    QByteArray target(4096, '\0');
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), target.data(), target.size());
    return n < 0 ? QString() : QFile::decodeName(target.left(n));
}

// The caller says on which side the item is missing: not in the older means added, not in the
// newer means removed. With neither it is a change, so callers first leave out what is equal.
Change changeOf(bool added, bool removed)
{
    return added ? Change::Added : removed ? Change::Removed : Change::Changed;
}

// Holds references only, so both surveys and the Comparison must outlive it. The public functions
// each add their own kind of difference and use nothing that another one has left behind; the
// final order is made later by sorting.
class Comparer {
public:
    Comparer(InstallationSurvey& older, InstallationSurvey& newer, Comparison& out)
        : older_(older), newer_(newer), out_(out)
    {
    }

    void languages();
    void topics();
    void projectTexts();
    void iniFiles();
    void otherFiles();

private:
    // The map's key is in lower case for matching, so the spelling to show has to be kept beside
    // the value.
    struct IniEntry {
        QString name;  // "[Section] Key" as the file writes them
        QString value;
    };
    using IniEntries = std::map<QString, IniEntry>;

    void add(Difference d) { out_.differences.push_back(std::move(d)); }
    QString languageName(std::int32_t number) const;
    // Whether two files hold the same bytes; a file that cannot be read counts as changed and
    // is a problem of its installation.
    bool sameBytes(const QString& olderPath, const QString& newerPath);
    void compareFile(const QString& what, const TopicKey& topic, std::int32_t language, const QString& olderPath,
                     const QString& newerPath);
    // The side is "OLD" or "NEW" and goes in front of a problem, to tell which installation it
    // belongs to.
    IniEntries iniEntries(InstallationSurvey& s, const QString& name, const QString& side);
    QString topicLocation(InstallationSurvey& s, const Topic& topic);
    std::optional<TopicKey> headingTopic(const QString& key) const;

    InstallationSurvey& older_;
    InstallationSurvey& newer_;
    Comparison& out_;
};

// The newer installation is asked first, so a renamed language appears under its new name
// throughout. A language that only the older one has is still found there, and one that neither
// has is shown as its number.
QString Comparer::languageName(std::int32_t number) const
{
    for (const InstallationSurvey* s : {&newer_, &older_})
        for (const Language& l : s->languages)
            if (l.number == number)
                return l.name;
    return QString::number(number);
}

bool Comparer::sameBytes(const QString& olderPath, const QString& newerPath)
{
    // Each file is opened against the root of its own installation.
    OutsideFile a(olderPath, FileKind::InstallationFile, older_.root());
    OutsideFile b(newerPath, FileKind::InstallationFile, newer_.root());
    // Goes over both files before anything is returned, so that two unreadable files give two
    // problems and not just the first.
    for (const auto& [file, side] : {std::pair<OutsideFile*, const char*>{&a, "OLD"}, {&b, "NEW"}})
        if (!file->isOpen())
            out_.problems << QStringLiteral("%1: %2").arg(QLatin1String(side), file->why());
    // Different sizes settle the matter without reading. Two empty files pass this test, skip the
    // loop and count as equal.
    if (!a.isOpen() || !b.isOpen() || a.size() != b.size())
        return false;
    // A file of 2.5 MiB is read at 0, 1 MiB and 2 MiB, the last piece being shorter.
    for (qint64 offset = 0; offset < a.size(); offset += comparedPiece) {
        const QByteArray pieceA = a.readAt(offset, comparedPiece);
        // An empty piece before the end means that reading failed. Without this test two failed
        // reads would compare as equal pieces.
        if (pieceA.isEmpty() || pieceA != b.readAt(offset, comparedPiece))
            return false;
    }
    return true;
}

// An empty path means that this side has no such file. The function works out the kind of change
// itself, so callers pass what they found on each side without comparing first.
void Comparer::compareFile(const QString& what, const TopicKey& topic, std::int32_t language, const QString& olderPath,
                           const QString& newerPath)
{
    if (olderPath.isEmpty() && newerPath.isEmpty())
        return;
    Difference d{Change::Changed, what, topic, language, language ? languageName(language) : QString()};
    // Shows the newer place whenever there is one; a removed file can only be shown where it was.
    d.location = newerPath.isEmpty() ? older_.location(olderPath) : newer_.location(newerPath);
    // The order of the tests counts. A missing side comes first, then a different location, which
    // is a change without looking at the content: 7.gif replaced by 7.jpg is reported with both
    // names. Only files at the same location are read, and equal ones leave without a difference.
    if (olderPath.isEmpty())
        d.change = Change::Added;
    else if (newerPath.isEmpty())
        d.change = Change::Removed;
    else if (older_.location(olderPath) != d.location)
        d.before = older_.location(olderPath), d.after = d.location;  // another name, such as .gif for .jpg
    else if (sameBytes(olderPath, newerPath))
        return;
    add(d);
}

// Matches languages by number and compares their names, so a new name for the same number is one
// change and not a removal with an addition.
void Comparer::languages()
{
    std::map<std::int32_t, QString> a, b;
    for (const Language& l : older_.languages)
        a[l.number] = l.name;
    for (const Language& l : newer_.languages)
        b[l.number] = l.name;
    const auto numbers = keysOf(a, b);
    for (std::int32_t number : numbers) {
        const auto x = a.find(number), y = b.find(number);
        Difference d{Change::Changed, QStringLiteral("language")};
        d.field = QString::number(number);
        // Points to the newer database unless the language is gone from it. The same choice is
        // made twice because the path has to come from the survey that then shortens it to a
        // location.
        d.location = (y != b.end() ? newer_ : older_).location((y != b.end() ? newer_ : older_).path(languageFile)) +
                     QStringLiteral(", LookupLanguages (Language %1)").arg(number);
        if (x == a.end())
            d.change = Change::Added, d.after = y->second;
        else if (y == b.end())
            d.change = Change::Removed, d.before = x->second;
        else if (x->second != y->second)
            d.before = x->second, d.after = y->second;
        else
            continue;
        add(d);
    }
}

// A topic need not be defined in the database: it can exist through its files alone. The
// definition is the preferred place, then the picture, the video and finally the first of its
// pages; the result is empty if it has none of these.
QString Comparer::topicLocation(InstallationSurvey& s, const Topic& topic)
{
    if (topic.defined)
        return s.definitionLocation(topic);
    for (const QString& file : {topic.picture, topic.video})
        if (!file.isEmpty())
            return s.location(file);
    return topic.pages.empty() ? QString() : s.location(topic.pages.begin()->second);
}

// Compares topics that both sides have part by part: the detail fields, then text and page per
// language, then picture and video. The location shown is that of the newer side unless the part
// was removed.
void Comparer::topics()
{
    for (const TopicKey& key : keysOf(older_.topics, newer_.topics)) {
        const auto x = older_.topics.find(key), y = newer_.topics.find(key);
        if (x == older_.topics.end() || y == newer_.topics.end()) {
            // A topic that came or went is one line: everything of it came or went with it.
            const bool added = x == older_.topics.end();
            add({added ? Change::Added : Change::Removed,
                 QStringLiteral("topic"),
                 key,
                 0,
                 {},
                 {},
                 added ? topicLocation(newer_, y->second) : topicLocation(older_, x->second)});
            continue;
        }
        const Topic& a = x->second;
        const Topic& b = y->second;
        // Only fields that detailGroups names are compared.
        for (const DetailGroup& group : detailGroups) {
            const QString field = QLatin1String(group.field);
            const auto u = a.details.find(field), v = b.details.find(field);
            // A missing detail and an empty one are the same here, so a field that appears with
            // nothing in it is no difference. That is why changeOf is asked below with "is empty"
            // and not with "was found".
            const QString before = u == a.details.end() ? QString() : u->second;
            const QString after = v == b.details.end() ? QString() : v->second;
            if (before == after)
                continue;
            add({changeOf(before.isEmpty(), after.isEmpty()),
                 QStringLiteral("detail"),
                 key,
                 0,
                 {},
                 field,
                 after.isEmpty() ? older_.definitionLocation(a, field) : newer_.definitionLocation(b, field),
                 before,
                 after});
        }
        // Gathers the languages of texts and pages from both sides. A language with a page but no
        // text, or one that only the older topic had, would otherwise be passed over.
        std::set<std::int32_t> languages;
        for (const Topic* t : {&a, &b}) {
            for (const auto& [language, text] : t->texts)
                languages.insert(language);
            for (const auto& [language, page] : t->pages)
                languages.insert(language);
        }
        for (std::int32_t language : languages) {
            const auto u = a.texts.find(language), v = b.texts.find(language);
            // Unlike with details, being there counts here: an empty text that is new is reported
            // as added.
            if (u != a.texts.end() || v != b.texts.end()) {
                const bool added = u == a.texts.end(), removed = v == b.texts.end();
                // The two flags are tested first because the comparison reads both iterators,
                // which must not be done when one side has no text. The texts themselves are not
                // put into the difference; it only says where to find them.
                if (added || removed || u->second != v->second)
                    add({changeOf(added, removed),
                         QStringLiteral("text"),
                         key,
                         language,
                         languageName(language),
                         {},
                         removed ? older_.textLocation(a, language) : newer_.textLocation(b, language)});
            }
            const auto p = a.pages.find(language), q = b.pages.find(language);
            compareFile(QStringLiteral("page"), key, language, p == a.pages.end() ? QString() : p->second,
                        q == b.pages.end() ? QString() : q->second);
        }
        // Picture and video belong to no language, which the 0 expresses.
        compareFile(QStringLiteral("picture"), key, 0, a.picture, b.picture);
        compareFile(QStringLiteral("video"), key, 0, a.video, b.video);
    }
}

// Splits a key of the form kind.designation.number at its first and last dot, so the designation
// may contain dots itself: "Alarms.Mill 3.2.17" gives the kind Alarms, the designation "Mill 3.2"
// and the number 17. Anything else gives nothing, and the caller treats the key as another project
// text.
std::optional<TopicKey> Comparer::headingTopic(const QString& key) const
{
    const qsizetype first = key.indexOf(u'.'), last = key.lastIndexOf(u'.');
    // Turns away keys without a dot, with a single one, with nothing before the first, or with two
    // dots side by side and no designation between them.
    if (first <= 0 || last <= first + 1)
        return std::nullopt;
    bool numbered = false;
    const int number = key.mid(last + 1).toInt(&numbered);
    for (int art = 1; art <= 3; ++art)
        if (numbered && key.left(first).compare(kindName(art), Qt::CaseInsensitive) == 0) {
            // Starts with the spelling in the key and keeps it if neither survey has the topic.
            // The newer survey is searched second and overwrites, so its spelling wins. With the
            // survey's spelling the heading is sorted together with the topic's other differences.
            TopicKey topic{key.mid(first + 1, last - first - 1), art, number};
            // Keys match without regard to case; a topic's own spelling wins.
            for (const InstallationSurvey* s : {&older_, &newer_})
                for (const auto& [k, t] : s->topics)
                    if (k.art == art && k.number == number &&
                        k.designation.compare(topic.designation, Qt::CaseInsensitive) == 0)
                        topic.designation = k.designation;
            return topic;
        }
    return std::nullopt;
}

// Sorts each differing project text into one of three kinds: the heading of a topic, the caption
// of a detail group, or a plain project text. The kind decides where the difference is listed and
// on which screens Difference::shows places it.
void Comparer::projectTexts()
{
    // Matched by key in lower case and language, so a key that changed only in upper and lower
    // case is still the same text. The entry keeps the original spelling for display.
    std::map<std::pair<QString, std::int32_t>, hmi::ProjectTextFile::Entry> a, b;
    for (const auto& [s, side] : {std::pair{&older_, &a}, std::pair{&newer_, &b}})
        if (s->projectTexts())
            for (hmi::ProjectTextFile::Entry& e : s->projectTexts()->entries())
                (*side)[{e.key.toLower(), e.language}] = std::move(e);
    const auto keys = keysOf(a, b);
    for (const auto& k : keys) {
        const auto x = a.find(k), y = b.find(k);
        const bool added = x == a.end(), removed = y == b.end();
        if (!added && !removed && x->second.text == y->second.text)
            continue;
        // The newer spelling, unless the entry exists only in the older file.
        const QString key = (removed ? x : y)->second.key;
        Difference d{changeOf(added, removed), QStringLiteral("project text")};
        d.language = k.second;
        d.languageName = languageName(k.second);
        d.location = (removed ? older_ : newer_).projectTextLocation(key, k.second);
        d.before = added ? QString() : x->second.text;
        d.after = removed ? QString() : y->second.text;
        d.field = key;
        // With the topic filled in, the difference is listed under that topic instead of under its
        // language alone. The key is then no longer shown, as it says nothing that the topic does
        // not.
        if (const auto topic = headingTopic(key)) {
            d.topic = *topic;
            d.what = headingWord;
            d.field = k.second == notificationLanguage ? QStringLiteral("(the notification's fault text)") : QString();
        } else {
            // The captions have the keys ".10" to ".15" after the library's name, and the last
            // digit is the index into detailGroups: ".13" is the caption of detailGroups[3].
            for (int group = 0; group < 6; ++group)
                if (key.compare(newer_.ocxName() + QStringLiteral(".1") + QString::number(group),
                                Qt::CaseInsensitive) == 0) {
                    d.what = QStringLiteral("caption");
                    d.field = QLatin1String(detailGroups[group].field);
                }
        }
        add(d);
    }
}

Comparer::IniEntries Comparer::iniEntries(InstallationSurvey& s, const QString& name, const QString& side)
{
    IniEntries entries;
    const QString full = s.path(name);
    // A file that is not there gives no entries, so all entries of the other side are listed as
    // added or removed.
    if (full.isEmpty())
        return entries;
    try {
        std::set<QString> sections;
        for (const hmi::ProfileSection& section : hmi::readProfileSections(full, s.root())) {
            // The reader searches the first section of a name only, and takes the first entry
            // of a name in it.
            if (!sections.insert(section.name.toLower()).second)
                continue;
            // The line feed keeps section and key apart, so that section "ab" with key "c" cannot
            // meet section "a" with key "bc". try_emplace leaves an entry alone that is already
            // there, which makes the first one count.
            for (const auto& [key, value] : section.entries)
                entries.try_emplace(section.name.toLower() + u'\n' + key.toLower(),
                                    IniEntry{QStringLiteral("[%1] %2").arg(section.name, key), value});
        }
    } catch (const Failure& f) {
        // The comparison goes on with no entries for this side. The problem explains why the other
        // side's entries then all show up as differences.
        out_.problems << QStringLiteral("%1: %2").arg(side, f.description());
    }
    return entries;
}

void Comparer::iniFiles()
{
    for (const QString& name : {programIni, newer_.ocxName() + u'\\' + newer_.ocxName() + QStringLiteral(".ini")}) {
        const IniEntries a = iniEntries(older_, name, QStringLiteral("OLD"));
        const IniEntries b = iniEntries(newer_, name, QStringLiteral("NEW"));
        const auto keys = keysOf(a, b);
        for (const QString& key : keys) {
            const auto x = a.find(key), y = b.find(key);
            const bool added = x == a.end(), removed = y == b.end();
            // Compares the value alone: another spelling of the section or key name, or another
            // order of the lines, is no difference.
            if (!added && !removed && x->second.value == y->second.value)
                continue;
            // The side that the shown name, value and location come from: the newer one unless the
            // entry was removed.
            InstallationSurvey& s = removed ? older_ : newer_;
            const QString file = s.location(s.path(name));
            add({changeOf(added, removed),
                 QStringLiteral("INI key"),
                 {},
                 0,
                 {},
                 (removed ? x : y)->second.name,
                 file.isEmpty() ? QString(name).replace(u'\\', u'/') : file,
                 added ? QString() : x->second.value,
                 removed ? QString() : y->second.value});
        }
    }
}

// Collects what the other parts have already covered, walks both folder trees for the rest, then
// compares files by their bytes and links to folders by what they name.
void Comparer::otherFiles()
{
    // The databases and INI files are compared by what they hold, the topics' files with
    // their topics.
    std::set<QString> compared;
    // Filled from both sides before either tree is walked. A file that is a topic's picture in
    // only one installation is thereby left out in both, and is not listed a second time next to
    // the topic's own difference.
    for (InstallationSurvey* s : {&older_, &newer_}) {
        for (const QString& name :
             {helpTextFile, languageFile, programIni, s->ocxName() + u'\\' + s->ocxName() + QStringLiteral(".ini")})
            compared.insert(s->location(s->path(name)));
        compared.insert(s->projectTextsLocation());
        for (const auto& [key, topic] : s->topics) {
            for (const QString& file : {topic.picture, topic.video})
                compared.insert(s->location(file));
            for (const auto& [language, page] : topic.pages)
                compared.insert(s->location(page));
        }
    }
    std::map<QString, QString> a, b;  // location to full path
    std::map<QString, QString> linksA, linksB;  // location of a link to a folder to what it names
    for (const auto& [s, files, links, side] :
         {std::tuple{&older_, &a, &linksA, "OLD"}, std::tuple{&newer_, &b, &linksB, "NEW"}}) {
        // The targets of links are compared in canonical form, so the root must be too. Otherwise
        // a root that is itself reached through a link would make inner links look as if they led
        // outside.
        const QString root = QFileInfo(s->root()).canonicalFilePath();
        // Links are not followed: a link to a folder is compared by what it names, a link to a
        // file inside by the file's bytes, and a link that leads out of the installation (or
        // nowhere) is a problem named with the link, since the panel refuses what lies behind it.
        for (QDirIterator it(s->root(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                             QDirIterator::Subdirectories);
             it.hasNext();) {
            const QString full = it.next();
            const QFileInfo info = it.fileInfo();
            const QString location = s->location(full);
            if (info.isSymLink()) {
                const QString target = info.canonicalFilePath();
                // The canonical path is empty when the target does not exist. The slash belongs to
                // the test: with the root /data/hmi, a target in /data/hmi2 must not count as
                // inside.
                if (target.isEmpty() || (target != root && !target.startsWith(root + u'/'))) {
                    out_.problems << QStringLiteral("%1: %2 is a link out of the installation (to %3)")
                                         .arg(QLatin1String(side), location, info.symLinkTarget());
                    continue;
                }
                // isDir looks at the target, so this catches links to folders. A link to a file
                // falls through and is treated as a file.
                if (info.isDir()) {
                    (*links)[location] = linkText(full);
                    continue;
                }
            } else if (!info.isFile())
                continue;
            // Comes after the test of the links, so a topic's picture that is a link out of the
            // installation is still named as a problem.
            if (!compared.count(location))
                (*files)[location] = full;
        }
    }
    const auto locations = keysOf(a, b);
    // Both paths stand for the same location here, so a file that was moved or renamed appears as
    // one removed and one added.
    for (const QString& location : locations) {
        const auto x = a.find(location), y = b.find(location);
        compareFile(QStringLiteral("file"), {}, 0, x == a.end() ? QString() : x->second,
                    y == b.end() ? QString() : y->second);
    }
    // A link to a folder on both sides is a difference only if it names something else; what lies
    // in that folder plays no part.
    for (const QString& location : keysOf(linksA, linksB)) {
        const auto x = linksA.find(location), y = linksB.find(location);
        const bool added = x == linksA.end(), removed = y == linksB.end();
        if (!added && !removed && x->second == y->second)
            continue;
        Difference d{changeOf(added, removed), QStringLiteral("link"), {}, 0, QString()};
        d.location = location;
        d.before = added ? QString() : x->second;
        d.after = removed ? QString() : y->second;
        add(d);
    }
}

// Takes over only the errors about a missing or unreadable database. Those explain why a whole
// side may seem to have lost its contents; other findings of the reading have no bearing on the
// comparison.
void problemsOfReading(const Report& read, const QString& side, QStringList& problems)
{
    for (const Finding& f : read.findings())
        if (f.severity == Severity::Error &&
            (f.kind == QLatin1String("database-missing") || f.kind == QLatin1String("database-unreadable")))
            problems << QStringLiteral("%1: %2: %3").arg(side, f.location, f.message);
}

auto orderOf(const Difference& d)
{
    // Differences of the installation as a whole come first, then those with a language but no
    // topic, such as captions, then the topics. Within a topic the language name is compared
    // before the kind, and an empty name sorts first, so its picture stands ahead of its German
    // text.
    const int group = d.isTopics() ? 2 : d.language != 0 ? 1 : 0;
    return std::make_tuple(group, d.topic.designation, d.topic.art, d.topic.number, d.languageName,
                           whatOrder.indexOf(d.what), d.field, d.location, static_cast<int>(d.change));
}

}  // namespace

// The switch has no default, and Changed leaves it for the return at the end, so the function
// gives a word in any case.
QString changeName(Change change)
{
    switch (change) {
    case Change::Added: return QStringLiteral("added");
    case Change::Removed: return QStringLiteral("removed");
    case Change::Changed: break;
    }
    return QStringLiteral("changed");
}

// Gives "Mill 3 Alarms 17, German" for a topic's text, "German" for a caption and "installation"
// when neither topic nor language is set.
QString subjectOf(const Difference& d)
{
    QStringList parts;
    if (d.isTopics())
        parts << QStringLiteral("%1 %2 %3").arg(d.topic.designation, kindName(d.topic.art)).arg(d.topic.number);
    if (!d.languageName.isEmpty())
        parts << d.languageName;
    return parts.isEmpty() ? QStringLiteral("installation") : parts.join(QStringLiteral(", "));
}

// Decides whether a difference can be seen on the screen of one topic in one language. A topic's
// difference without a language, such as its picture, shows in all languages of that topic.
// Captions appear on the screens of all topics, but only in their own language.
bool Difference::shows(const TopicKey& key, std::int32_t screenLanguage) const
{
    if (isTopics())
        return topic == key && (language == 0 || language == screenLanguage);
    if (what == QLatin1String("caption"))
        return language == screenLanguage;
    // Another project text shows on no screen of the help; everything else of the installation
    // on every screen.
    return what != QLatin1String("project text");
}

QString Comparison::toText() const
{
    // The problems are not part of this text; whoever prints it has to show them separately.
    QString out;
    for (const Difference& d : differences) {
        // Names and values of the installations stand in every part of the line, which is made
        // printable as a whole: none of them can start a line of its own or steer a terminal.
        QString line = QStringLiteral("%1: %2 %3").arg(subjectOf(d), changeName(d.change), d.what);
        if (!d.field.isEmpty())
            line += u' ' + d.field;
        if (!d.location.isEmpty())
            line += QStringLiteral("  ") + d.location;
        // A changed file or text carries no values, so its line ends with the location. A language
        // renamed from Deutsch to German ends with: "Deutsch" -> "German".
        if (d.change == Change::Changed && (!d.before.isEmpty() || !d.after.isEmpty()))
            line += QStringLiteral(": %1 -> %2").arg(shortValue(d.before), shortValue(d.after));
        else if (d.change == Change::Added && !d.after.isEmpty())
            line += QStringLiteral(": ") + shortValue(d.after);
        else if (d.change == Change::Removed && !d.before.isEmpty())
            line += QStringLiteral(": ") + shortValue(d.before);
        out += printable(line) + u'\n';
    }
    const auto n = differences.size();
    out += n == 0 ? QStringLiteral("no changes\n") : QStringLiteral("%1 change%2\n").arg(n).arg(n == 1 ? "" : "s");
    return out;
}

// Expects both surveys to have been read already, together with the reports of that reading.
// Problems of the reading come first in the list, ahead of those found while comparing.
Comparison compareInstallations(InstallationSurvey& older, const Report& olderRead, InstallationSurvey& newer,
                                const Report& newerRead)
{
    Comparison out;
    problemsOfReading(olderRead, QStringLiteral("OLD"), out.problems);
    problemsOfReading(newerRead, QStringLiteral("NEW"), out.problems);
    Comparer comparer(older, newer, out);
    comparer.languages();
    comparer.topics();
    comparer.projectTexts();
    comparer.iniFiles();
    comparer.otherFiles();
    // Stable, so differences that are equal in all parts of the order stay as they were found, and
    // the same two installations give the same text again.
    std::stable_sort(out.differences.begin(), out.differences.end(),
                     [](const Difference& a, const Difference& b) { return orderOf(a) < orderOf(b); });
    return out;
}

}  // namespace tavro::check

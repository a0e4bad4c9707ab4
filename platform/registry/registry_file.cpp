// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "platform/registry/registry_file.h"

#include "src/shared/outside_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace tavro::registry {

namespace {

// Keeps registry keys and values in a text file and picks the file a registration goes to. parse
// splits the text into a preamble and keys with their lines in order; comments and blank lines are
// kept as lines too, so that text can write them back in place. The accessors work in memory, and
// changes reach the disk only through save. Key and value names are compared without regard to
// letter case, and the default value "@" is held under an empty name. The path functions choose
// between a file named by the environment, the build tree's and the user's.
const QByteArray header = "Windows Registry Editor Version 5.00";

QString quote(const QString& s)
{
    QString q = s;
    // Backslashes go first; otherwise the ones added before quotation marks would be doubled as
    // well. C:\a"b becomes "C:\\a\"b".
    q.replace(u'\\', QStringLiteral("\\\\"));
    q.replace(u'"', QStringLiteral("\\\""));
    return u'"' + q + u'"';
}

// Reads a quoted text from position i (at the opening quote); the position after it.
std::optional<QString> unquote(const QString& line, qsizetype& i)
{
    if (i >= line.size() || line[i] != u'"')
        return std::nullopt;
    QString out;
    for (++i; i < line.size(); ++i) {
        const QChar c = line[i];
        // The backslash is dropped and the character after it taken as it stands, which undoes
        // quote. Given "a\"b"=1 the result is a"b, and i is left at the equals sign.
        if (c == u'\\' && i + 1 < line.size()) {
            out += line[++i];
        } else if (c == u'"') {
            ++i;
            return out;
        } else {
            out += c;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<RegistryFile> RegistryFile::load(const QString& path, QString* problem)
{
    OutsideFile file(path, FileKind::RegistryFile);
    // A file that does not exist is an empty registry and no error; one that cannot be opened is
    // null, with the reason in *problem.
    if (file.problem() == FileProblem::Missing)
        return RegistryFile();
    const QByteArray bytes = file.readAll();
    if (!file.isOpen()) {
        if (problem)
            *problem = file.why();
        return std::nullopt;
    }
    return parse(bytes, path, problem);
}

std::optional<RegistryFile> RegistryFile::parse(const QByteArray& bytes, const QString& name, QString* problem)
{
    const auto fail = [&](int lineNumber, const QString& why) -> std::optional<RegistryFile> {
        if (problem)
            *problem = QStringLiteral("registry file %1, line %2: %3").arg(name).arg(lineNumber).arg(why);
        return std::nullopt;
    };
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList lines = text.split(u'\n');
    // A text that ends in a line feed splits into one part too many: "a\n" gives "a" and an empty
    // part, which would otherwise be kept as a blank line and written back.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();  // the end of the last line
    RegistryFile r;
    if (lines.isEmpty() || lines.first().trimmed() != QLatin1String(header))
        return fail(1, QStringLiteral("the first line is not \"%1\"").arg(QLatin1String(header)));
    Key* current = nullptr;
    for (qsizetype n = 1; n < lines.size(); ++n) {
        // A line ends at LF or CR LF; carriage returns left before that end are no part of
        // the line either (written back, the last of them would end the line).
        QString line = lines[n];
        while (line.endsWith(u'\r'))
            line.chop(1);
        const int lineNumber = static_cast<int>(n + 1);
        // A value continued over several lines (hex: lists) is kept as one; a comment is one line,
        // and a blank line ends a value.
        while (line.endsWith(u'\\') && !line.trimmed().startsWith(u'[') && !line.trimmed().startsWith(u';') &&
               n + 1 < lines.size() && !lines[n + 1].trimmed().isEmpty()) {
            QString next = lines[++n];
            while (next.endsWith(u'\r'))
                next.chop(1);
            line += u'\n' + next;
        }
        const QString t = line.trimmed();
        // The line is stored untrimmed in the name field, so its indentation survives a rewrite.
        // Until a key has been read, such lines go to the preamble.
        if (t.isEmpty() || t.startsWith(u';')) {
            (current ? current->lines : r.preamble_).push_back(Line{line, QString(), true});
            continue;
        }
        if (t.startsWith(u'[')) {
            if (!t.endsWith(u']') || t.size() < 3)
                return fail(lineNumber, QStringLiteral("a key line must end with \"]\""));
            const QString path = t.mid(1, t.size() - 2);
            if (path.startsWith(u'-'))
                return fail(lineNumber, QStringLiteral("key deletions do not belong in a registry file"));
            if (!path.startsWith(QLatin1String("HKEY_"), Qt::CaseInsensitive))
                return fail(lineNumber, QStringLiteral("\"%1\" is not a registry key").arg(path));
            // find ignores letter case, so a second key that differs from the first in case only
            // is refused too. Lookups could never reach it, as they stop at the first match.
            if (r.find(path))
                return fail(lineNumber, QStringLiteral("key \"%1\" stands twice").arg(path));
            r.keys_.push_back(Key{path, {}});
            // Taken anew after each append, so it points at the key just added even if the append
            // moved the earlier ones.
            current = &r.keys_.back();
            continue;
        }
        if (!current)
            return fail(lineNumber, QStringLiteral("a value before the first key"));
        QString valueName;
        qsizetype i = 0;
        if (t.startsWith(u'@')) {
            i = 1;
        } else {
            auto quoted = unquote(t, i);
            if (!quoted)
                return fail(lineNumber, QStringLiteral("a value name must be quoted or \"@\""));
            valueName = *quoted;
            if (valueName.isEmpty())
                return fail(lineNumber, QStringLiteral("an empty value name; the default value is \"@\""));
            // A name is on one line (a backslash at a line's end continues hex lists only).
            if (valueName.contains(u'\n') || valueName.contains(u'\r'))
                return fail(lineNumber, QStringLiteral("a value name must not hold a line break"));
        }
        if (i >= t.size() || t[i] != u'=')
            return fail(lineNumber, QStringLiteral("\"=\" expected after the value name"));
        const QString raw = t.mid(i + 1);
        if (raw.startsWith(u'"')) {
            qsizetype j = 0;
            // The closing quote must be the last character: for "a"b unquote stops at position 3
            // of 4, and the line is refused.
            if (!unquote(raw, j) || j != raw.size())
                return fail(lineNumber, QStringLiteral("a text value must end with its closing quote"));
        } else if (raw.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
            bool ok = false;
            raw.mid(6).toUInt(&ok, 16);
            // "dword:" and eight digits make 14 characters. "dword:1" converts, but with its 7
            // characters it is refused.
            if (!ok || raw.size() != 14)
                return fail(lineNumber, QStringLiteral("a dword value has eight hexadecimal digits"));
        } else if (!raw.startsWith(QLatin1String("hex"), Qt::CaseInsensitive) && raw != QLatin1String("-")) {
            // What follows "hex" is not examined, and "-" is kept as raw text like any other
            // value; string answers null for both.
            return fail(lineNumber, QStringLiteral("unknown kind of value \"%1\"").arg(raw.left(20)));
        }
        // This also catches a second "@", since both carry the empty name.
        for (const Line& existing : current->lines)
            if (!existing.comment && existing.name.compare(valueName, Qt::CaseInsensitive) == 0)
                return fail(lineNumber, QStringLiteral("value \"%1\" stands twice in its key").arg(valueName));
        current->lines.push_back(Line{valueName, raw, false});
    }
    return r;
}

QByteArray RegistryFile::text() const
{
    QString out = QLatin1String(header) + u'\n';
    const auto writeLines = [&](const std::vector<Line>& lines) {
        for (const Line& l : lines) {
            if (l.comment)
                out += l.name + u'\n';
            else
                out += (l.name.isEmpty() ? QStringLiteral("@") : quote(l.name)) + u'=' + l.rawValue + u'\n';
        }
    };
    writeLines(preamble_);
    // A blank line parts the header from the first key. Read back, it becomes a preamble line, so
    // the next writing does not add another.
    if (preamble_.empty())
        out += u'\n';
    for (const Key& k : keys_) {
        out += u'[' + k.path + QStringLiteral("]\n");
        writeLines(k.lines);
        // Keys are parted by a blank line, added only when the key does not end in one already;
        // repeated loading and saving therefore does not make the file grow.
        if (k.lines.empty() || !k.lines.back().comment || !k.lines.back().name.trimmed().isEmpty())
            out += u'\n';
    }
    return out.toUtf8();
}

bool RegistryFile::save(const QString& path, QString* problem) const
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        if (problem)
            *problem = QStringLiteral("cannot make the folder of registry file %1").arg(path);
        return false;
    }
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failure before
    // that leaves the former file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(text()) < 0 || !file.commit()) {
        if (problem)
            *problem = QStringLiteral("cannot write registry file %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// The pointer is into keys_, so it must not be kept across a call that adds or removes keys.
RegistryFile::Key* RegistryFile::find(const QString& key)
{
    for (Key& k : keys_)
        if (k.path.compare(key, Qt::CaseInsensitive) == 0)
            return &k;
    return nullptr;
}

const RegistryFile::Key* RegistryFile::find(const QString& key) const
{
    return const_cast<RegistryFile*>(this)->find(key);
}

// Returns the key with the spelling it already has; the given spelling is used only for a new key,
// which goes to the end.
RegistryFile::Key& RegistryFile::ensure(const QString& key)
{
    if (Key* k = find(key))
        return *k;
    keys_.push_back(Key{key, {}});
    return keys_.back();
}

bool RegistryFile::hasKey(const QString& key) const { return find(key) != nullptr; }

std::optional<QString> RegistryFile::string(const QString& key, const QString& name) const
{
    const Key* k = find(key);
    if (!k)
        return std::nullopt;
    for (const Line& l : k->lines) {
        if (l.comment || l.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // Only a quoted value is a text: unquote answers null for a dword or hex value, so the
        // caller cannot tell these from an absent value.
        qsizetype i = 0;
        return unquote(l.rawValue, i);
    }
    return std::nullopt;
}

void RegistryFile::setRaw(const QString& key, const QString& name, const QString& raw)
{
    Key& k = ensure(key);
    for (Line& l : k.lines)
        if (!l.comment && l.name.compare(name, Qt::CaseInsensitive) == 0) {
            // Only the value is replaced; the name keeps its place and its spelling in the file.
            l.rawValue = raw;
            return;
        }
    // Values stand before any blank or comment lines that close the key.
    auto at = k.lines.end();
    // With the lines "a"="1", blank, ";note", at moves back two places and the new value lands
    // right after "a".
    while (at != k.lines.begin() && (at - 1)->comment)
        --at;
    k.lines.insert(at, Line{name, raw, false});
}

void RegistryFile::setString(const QString& key, const QString& name, const QString& value)
{
    setRaw(key, name, quote(value));
}

void RegistryFile::setDword(const QString& key, const QString& name, std::uint32_t value)
{
    // Padded to the eight digits parse asks for: 26 is written as dword:0000001a.
    setRaw(key, name, QStringLiteral("dword:%1").arg(value, 8, 16, QLatin1Char('0')));
}

void RegistryFile::addKey(const QString& key) { ensure(key); }

// Comments beside the value stay, and a key left without values stays as well until
// removeKeyIfEmpty is called.
void RegistryFile::removeValue(const QString& key, const QString& name)
{
    Key* k = find(key);
    if (!k)
        return;
    std::erase_if(k->lines,
                  [&](const Line& l) { return !l.comment && l.name.compare(name, Qt::CaseInsensitive) == 0; });
}

// Comments and blank lines do not count as content; they go with the key. True means that a key
// was removed, so an absent key gives false.
bool RegistryFile::removeKeyIfEmpty(const QString& key)
{
    Key* k = find(key);
    if (!k)
        return false;
    for (const Line& l : k->lines)
        if (!l.comment)
            return false;
    // The backslash keeps siblings apart: for the key HKEY_X\A, HKEY_X\A\B lies below it but
    // HKEY_X\AB does not.
    const QString below = key + u'\\';
    for (const Key& other : keys_)
        if (other.path.startsWith(below, Qt::CaseInsensitive))
            return false;
    std::erase_if(keys_, [&](const Key& other) { return &other == k; });
    return true;
}

QString userRegistryPath()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored like an empty one, since the result would depend on the
    // working directory.
    if (data.isEmpty() || !QDir::isAbsolutePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/tavro/classes.reg");
}

QString systemRegistryPath() { return QStringLiteral(TAVRO_SYSTEM_REGISTRY); }

QString buildRegistryPath() { return QStringLiteral(TAVRO_BUILD_REGISTRY); }

bool liesInBuildTree(const QString& file, const QString& buildTree)
{
    const QString real = QFileInfo(file).canonicalFilePath();
    const QString top = QFileInfo(buildTree).canonicalFilePath();
    // Canonical paths have symbolic links resolved and are empty for a file that does not exist.
    // The added slash keeps /src/build2/x out of /src/build, and it ensures that the climb below,
    // from folder to parent, arrives at top and ends.
    if (real.isEmpty() || top.isEmpty() || !real.startsWith(top + u'/'))
        return false;
    // CMake builds a target into a folder that holds its CMakeFiles; an installation into the
    // build tree makes folders of its own, without.
    QString folder = QFileInfo(real).path();
    if (!QFileInfo(folder + QStringLiteral("/CMakeFiles")).isDir())
        return false;
    // Another project's build tree inside this one (a host built against an installation
    // staged here) has a cache of its own.
    for (; folder != top; folder = QFileInfo(folder).path())
        if (QFileInfo::exists(folder + QStringLiteral("/CMakeCache.txt")))
            return false;
    return true;
}

namespace {

// The program that runs.
bool runsFromBuildTree()
{
    // Worked out once per process, on the first call; the link names the program's own file.
    static const bool asBuilt =
        liesInBuildTree(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")), QStringLiteral(TAVRO_BUILD_TREE));
    return asBuilt;
}

}  // namespace

QString registrationPath(const QString& moduleFile)
{
    // The variable overrides the choice below and is taken as it stands; set to an empty text, it
    // counts as unset.
    const QString set = qEnvironmentVariable("TAVRO_REGISTRY");
    if (!set.isEmpty())
        return set;
    // Either the program or the module is enough: a host from elsewhere that handles a module
    // built here also uses the build tree's file. An empty moduleFile leaves the choice to the
    // program alone.
    const bool asBuilt =
        runsFromBuildTree() || (!moduleFile.isEmpty() && liesInBuildTree(moduleFile, QStringLiteral(TAVRO_BUILD_TREE)));
    return asBuilt ? buildRegistryPath() : userRegistryPath();
}

}  // namespace tavro::registry

// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// The help folder tree: files and folders that no topic uses, and media in formats the viewer
// never looks for.
#include "apps/check/installation_check.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace tavro::check {

namespace {

// Walks Program\Help level by level: machine designation, kind of topic, then Video, Picture or a
// language folder. A name that fits nothing at its level gets a finding and is not entered. Below
// that, checkMedia and checkPages take the number from a file's name and look for the topic
// through Folder, which carries the designation and kind reached so far and fills them into the
// findings. Files without a number in a language folder are held against the context's referenced
// set, so that set must be filled before this rule runs.
struct Folder {
    // A reference, so a Folder must not outlive the context; it also lets the const add below
    // write to the report.
    CheckContext& c;
    QString designation;
    // 1 to 3, as kindName counts the kinds. The 0 is never used for a lookup, because
    // checkHelpFolders makes a Folder only after it has found the kind.
    int art = 0;

    // Looks the topic up under the designation as stored here, which is the survey's own spelling
    // and not that of the folder on disk. The pointer leads into the survey's map and is null when
    // there is no such topic.
    const Topic* topic(int number) const
    {
        const auto it = c.survey.topics.find(TopicKey{designation, art, number});
        return it == c.survey.topics.end() ? nullptr : &it->second;
    }
    // Language stays empty and resolution 0, since these findings concern a file and not a screen.
    // A number of 0 means that the file's name gave none.
    void add(Severity severity, const QString& kind, const QFileInfo& file, int number, const QString& message) const
    {
        c.report.add({severity,
                      kind,
                      designation,
                      kindName(art),
                      number,
                      {},
                      0,
                      c.survey.location(file.absoluteFilePath()),
                      message});
    }
    QString undefined(int number) const
    {
        return art == 3 ? QString()
                        : QStringLiteral("%1 %2 is not defined in the help-text database")
                              .arg(singularKindName(art))
                              .arg(number);
    }
};

// The whole name before the last dot must be a positive number: 7.mpg gives 7, while 7a.mpg,
// 7.old.mpg, 0.mpg and a number too large for int give 0. The callers therefore use 0 as "not
// named after a fault".
int numberOf(const QFileInfo& file)
{
    bool ok = false;
    const int n = file.completeBaseName().toInt(&ok);
    return ok && n > 0 ? n : 0;
}

// Media of one kind: the extensions the catalogue tries, in its order (the last found wins).
void checkMedia(const Folder& f, const QFileInfo& folder, const QStringList& extensions, const QString& what)
{
    // Lists the files directly in the folder, without hidden ones; subfolders of Video and Picture
    // are not entered.
    for (const QFileInfo& file : QDir(folder.filePath()).entryInfoList(QDir::Files, QDir::Name)) {
        const int number = numberOf(file);
        const Topic* topic = number ? f.topic(number) : nullptr;
        // Brought to the form of the extension lists, with the dot and in lower case, so that
        // 7.GIF is found as ".gif".
        const QString suffix = u'.' + file.suffix().toLower();
        // Only "in the list or not" is used below. Which of several files is shown comes from the
        // topic itself.
        const qsizetype rank = extensions.indexOf(suffix);
        // Covers two cases that the number tells apart: a numbered file whose topic does not
        // exist, and a file whose name is no number at all.
        if (!topic) {
            f.add(Severity::Warning, QStringLiteral("unused-file"), file, number,
                  number
                      ? QStringLiteral("No topic uses this %1, because %2: remove it or define the topic.")
                            .arg(what, f.undefined(number))
                      : QStringLiteral(
                            "No topic uses this file: name %1s after the fault number (for example 7%2) or remove it.")
                            .arg(what, extensions.last()));
            continue;
        }
        // The word for the messages also selects the field, so it has to be exactly "video" or
        // "picture".
        const QString used = what == QLatin1String("video") ? topic->video : topic->picture;
        // A format that is not looked for is an error when the topic has nothing else to show, and
        // a warning when it has. A lone 7.png for topic 7 is an error; beside a 7.jpg that the
        // topic uses it is a warning.
        if (rank < 0) {
            f.add(used.isEmpty() ? Severity::Error : Severity::Warning, QStringLiteral("%1-format").arg(what), file,
                  number,
                  QStringLiteral("The viewer never shows this file: it looks for %1 only, so convert it to %2%3.")
                      .arg(extensions.join(QStringLiteral(", ")))
                      .arg(number)
                      .arg(extensions.last()));
        } else if (!used.isEmpty() && QFileInfo(used).absoluteFilePath() != file.absoluteFilePath() &&
                   QFileInfo(used).fileName().compare(file.fileName(), Qt::CaseInsensitive) != 0) {
            // Reached only when both the full path and the file name differ from the file in use,
            // so a path spelled differently does not make a file its own rival. If topic 7 uses
            // 7.jpg, the note falls on 7.gif.
            f.add(Severity::Note, QStringLiteral("unused-file"), file, number,
                  QStringLiteral("The viewer shows %1 instead of this file: remove one of them.")
                      .arg(QFileInfo(used).fileName()));
        }
    }
}

// A language folder: pages named after fault numbers, and the files the pages refer to.
void checkPages(const Folder& f, const QFileInfo& folder)
{
    static const QStringList pages{QStringLiteral(".htm"), QStringLiteral(".html"), QStringLiteral(".xml"),
                                   QStringLiteral(".xsl")};
    // Goes into subfolders, where the pages may keep their pictures and styles. The iterator
    // promises no order; the report is sorted at the end of the whole check.
    for (QDirIterator it(folder.filePath(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QFileInfo file(it.next());
        const int number = numberOf(file);
        // Only a file directly in the language folder can be a topic's page. A 7.htm in a
        // subfolder is treated like any other file and needs a reference.
        const bool page =
            pages.contains(u'.' + file.suffix().toLower()) && file.absolutePath() == folder.absoluteFilePath();
        // A numbered page is found by its number, so it is never asked for a reference, whether
        // its topic exists or not.
        if (page && number) {
            const Topic* topic = f.topic(number);
            if (!topic)
                f.add(Severity::Warning, QStringLiteral("unused-file"), file, number,
                      QStringLiteral("No topic uses this page, because %1: remove it or define the topic.")
                          .arg(f.undefined(number)));
            continue;
        }
        // Compares full paths as text, so the set must hold them in the form absoluteFilePath
        // gives. Pages without a number, such as index.htm, also end up here.
        if (!f.c.referenced.count(file.absoluteFilePath()))
            f.add(Severity::Note, QStringLiteral("unused-file"), file, 0,
                  QStringLiteral("No page refers to this file: remove it or refer to it from a page."));
    }
}

}  // namespace

// Each level lists files along with folders, so that a stray file is reported too. After a finding
// the loop goes on with the next name, which keeps one misnamed folder from producing a finding
// for everything inside it.
void checkHelpFolders(CheckContext& c)
{
    InstallationSurvey& s = c.survey;
    c.progress(QStringLiteral("help folders"), 0, 0);
    const QString help = s.path(QStringLiteral("Program\\Help"));
    // Without a help folder there is nothing to walk, and this rule reports nothing.
    if (help.isEmpty() || !QFileInfo(help).isDir())
        return;
    // Gives the survey's spelling of a folder name, ignoring case, or an empty string when nobody
    // knows it. Machines are asked first, then the topics, so a folder also passes when only
    // topics carry its designation.
    const auto known = [&](const QString& designation) {
        for (const Machine& m : s.machines)
            if (m.designation.compare(designation, Qt::CaseInsensitive) == 0)
                return m.designation;
        for (const auto& [key, topic] : s.topics)
            if (key.designation.compare(designation, Qt::CaseInsensitive) == 0)
                return key.designation;
        return QString();
    };
    for (const QFileInfo& designationFolder :
         QDir(help).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString designation = known(designationFolder.fileName());
        if (!designationFolder.isDir() || designation.isEmpty()) {
            c.add(Severity::Warning, QStringLiteral("unused-file"), s.location(designationFolder.absoluteFilePath()),
                  designationFolder.isDir()
                      ? QStringLiteral("No machine is called %1 and the help-text database defines nothing for it: "
                                       "rename the folder after a machine designation or remove it.")
                            .arg(designationFolder.fileName())
                      : QStringLiteral("The viewer looks only in one folder per machine designation here: move or "
                                       "remove the file."));
            continue;
        }
        for (const QFileInfo& kindFolder :
             QDir(designationFolder.filePath())
                 .entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
            // Stays 0 when the entry is a file or its name is none of the three kinds, which the
            // test after the loop relies on.
            int art = 0;
            for (int a = 1; a <= 3; ++a)
                if (kindFolder.isDir() && kindFolder.fileName().compare(kindName(a), Qt::CaseInsensitive) == 0)
                    art = a;
            if (art == 0) {
                // No Folder can be made yet without a kind, so the finding is written out here,
                // with the designation that is already known.
                c.report.add({Severity::Warning,
                              QStringLiteral("unused-file"),
                              designation,
                              {},
                              0,
                              {},
                              0,
                              s.location(kindFolder.absoluteFilePath()),
                              QStringLiteral("The viewer looks only in the folders Alarms, Warnings and MaterialChange "
                                             "here: rename or remove it.")});
                continue;
            }
            const Folder f{c, designation, art};
            for (const QFileInfo& sub :
                 QDir(kindFolder.filePath())
                     .entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
                // Video and Picture are compared before the languages, so those two names always
                // mean media.
                const QString name = sub.fileName();
                if (!sub.isDir()) {
                    f.add(Severity::Warning, QStringLiteral("unused-file"), sub, 0,
                          QStringLiteral("The viewer looks in the folders Video, Picture and one per language only: "
                                         "move or remove the file."));
                } else if (name.compare(QLatin1String("Video"), Qt::CaseInsensitive) == 0) {
                    checkMedia(f, sub, {QStringLiteral(".mpg")}, QStringLiteral("video"));
                } else if (name.compare(QLatin1String("Picture"), Qt::CaseInsensitive) == 0) {
                    // The order matters for the messages: checkMedia proposes the last extension,
                    // here .jpg, as the one to convert to.
                    checkMedia(f, sub, {QStringLiteral(".bmp"), QStringLiteral(".gif"), QStringLiteral(".jpg")},
                               QStringLiteral("picture"));
                } else if (std::any_of(s.languages.begin(), s.languages.end(), [&](const Language& l) {
                               return l.name.compare(name, Qt::CaseInsensitive) == 0;
                           })) {
                    // The overload of this file, chosen by its Folder argument; the rule declared
                    // in the header takes the context alone.
                    checkPages(f, sub);
                } else {
                    f.add(
                        Severity::Warning, QStringLiteral("unknown-language-folder"), sub, 0,
                        QStringLiteral("Languages.mdb names no language \"%1\", so no panel shows these pages: add the "
                                       "language to LookupLanguages or rename the folder after a language's Name.")
                            .arg(name));
                }
            }
        }
    }
}

}  // namespace tavro::check

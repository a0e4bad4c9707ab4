// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// The translators' round trip: tavro-check exports TS files, Qt's lconvert turns them into
// XLIFF and PO and back, and the import writes exactly the translations added, keeps the line
// structure, refuses what would not fit, and leaves the databases byte for byte as they were
// when nothing was translated.
#include "apps/check/ts_file.h"
#include "installation_copy.h"
#include "src/shared/logging.h"
#include "tavro_check_run.h"
#include "tests/support/test_helpers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <map>
#include <set>
#include <tuple>

using namespace tavro;
using namespace tavro::check;
using tavro::testing::InstallationCopy;
using tavro::testing::runTool;
using tavro::testing::tavroCheck;
using tavro::testing::ToolRun;

namespace {

using tavro::testing::PrintTo;

// The tests that import work on their own copy of the example: they export with tavro-check,
// change the TS files through readFile, translate and writeFile or send them through lconvert, and
// import the result. They judge it by the exit code, by the output and by the two databases listed
// here, SQLite files whatever their extensions. Where nothing may change, the files are compared
// as bytes; where an import has written, rowsOf compares their contents. The state to compare with
// has to be taken after any preparing SQL and before the import.
const QStringList databases{QStringLiteral("Program/HelpText.mdb"), QStringLiteral("Program/Kestrano.vws")};
const QString example = QStringLiteral(TAVRO_EXAMPLE);

// Puts the installation's root before the arguments. Tests that import pass a copy's folder; an
// export alone may run on the example itself, since its files go to a separate folder.
ToolRun check(const QString& root, const QStringList& arguments)
{
    return tavroCheck(QStringList{QStringLiteral("--root"), root} + arguments);
}

// A file that cannot be opened gives an empty array and no failure of its own; the comparison that
// follows has to show it.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs one statement or several separated by semicolons, and is meant for a copy's database, as it
// writes. It returns nothing because the ASSERT macros need a void function; when one fails it
// leaves this function only, and the calling test goes on.
void execute(const QString& database, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(database).constData(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    // The message is copied because SQLite owns the buffer and it is freed on the next line.
    // Freeing and closing come before the check of rc, since a failing ASSERT returns at once and
    // would skip them.
    const QString message = QString::fromUtf8(error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message.toStdString();
}

// Every row of every table of a database, each as one line of its values.
std::multiset<QString> rowsOf(const QString& database)
{
    // A multiset, because the order in which SQLite returns rows means nothing here, while two
    // equal rows must still count as two.
    std::multiset<QString> rows;
    sqlite3* db = nullptr;
    // Read-only, so that looking at a database cannot change it, the example's own included.
    sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // All names are collected before any table is read, because the one statement handle serves
    // both queries.
    QStringList tables;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW)
        tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    for (const QString& table : tables) {
        // A table's name cannot be bound as a parameter, so it is joined into the statement; it
        // comes from the database's own schema.
        sqlite3_prepare_v2(db, ("SELECT * FROM " + table.toUtf8()).constData(), -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) {
            // The table's name leads the line, so that equal rows of two tables stay apart: a row
            // of AlarmText starts "AlarmText|3|1025|".
            QStringList values{table};
            // SQLite gives a null pointer as the text of a NULL, so such a value is written as a
            // word; this also keeps it apart from an empty string. Numbers are compared in their
            // text form.
            for (int i = 0; i < sqlite3_column_count(s); ++i)
                values << (sqlite3_column_type(s, i) == SQLITE_NULL
                               ? QStringLiteral("NULL")
                               : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i))));
            rows.insert(values.join(u'|'));
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return rows;
}

TsFile readFile(const QString& path) { return readTs(bytesOf(path), path); }

void writeFile(const QString& path, const TsFile& ts)
{
    // The file is flushed and closed when f goes out of scope, so it is complete before the next
    // tool run reads it.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(writeTs(ts));
}

// Fills the message with the id, as a translator's tool would, and marks it finished.
void translate(TsFile& ts, const QString& id, const QString& translation)
{
    for (TsContext& c : ts.contexts)
        for (TsMessage& m : c.messages)
            if (m.id == id) {
                m.translation = translation;
                m.finished = true;
                return;
            }
    // An id that matches nothing is a failure in itself; otherwise the file would go on to the
    // import unchanged, and the test would fail later for a reason hard to see.
    ADD_FAILURE() << "no message " << id.toStdString();
}

// lconvert from the TS file to the format and back to a TS file.
QString throughLconvert(const QString& ts, const QString& format)
{
    // For Arabic.ts and "po" the names are Arabic.ts.po and Arabic.ts.po.ts. The format stays in
    // the second name so that the XLIFF and PO results of one file do not overwrite each other,
    // and lconvert tells the format from the extension.
    const QString converted = ts + u'.' + format, back = ts + u'.' + format + QStringLiteral(".ts");
    const QString lconvert = QStringLiteral(TAVRO_LCONVERT);
    // EXPECT and not ASSERT, because this function returns a value.
    EXPECT_EQ(runTool(lconvert, {QStringLiteral("-i"), ts, QStringLiteral("-o"), converted}).exitCode, 0);
    EXPECT_EQ(runTool(lconvert, {QStringLiteral("-i"), converted, QStringLiteral("-o"), back}).exitCode, 0);
    return back;
}

// Alarm 7 of M2 without its Arabic text: a text for the translator to add.
const char* const withoutArabicText = "DELETE FROM AlarmText WHERE Alarm_ID = 3 AND Language = 1025";

// Works on writeTs and readTs directly, without running a tool. Each text goes through
// textForTranslation, the written XML and textFromTranslation, and must come out the same,
// character for character.
TEST(TranslationFile, keepsTheLineStructureOfEveryText)
{
    // Chosen for what XML or a conversion of line ends could lose: CR LF beside a lone CR or LF,
    // markup characters, blanks at the ends, and control characters such as 0x01, which XML 1.0
    // does not allow even as a reference.
    const QString texts[] = {
        QStringLiteral("one line"),
        QStringLiteral("paragraph\r\nparagraph\r\n"),
        QStringLiteral("line\nline in the paragraph\r\n\r\nafter an empty one"),
        QStringLiteral("a lone\rcarriage return and \n\n two line feeds"),
        QStringLiteral("<markup> & \"quotes\" 'stay' text\ttab"),
        QStringLiteral("a control character \x01 and \x1f"),
        QStringLiteral("  blanks at both ends  "),
    };
    for (const QString& text : texts) {
        TsFile ts{QStringLiteral("ar"), QStringLiteral("de"), {{QStringLiteral("M1 Alarms 7"), {}}}};
        // The same text serves as source and translation, because both have to survive the file.
        // The values follow the field order of TsMessage.
        ts.contexts[0].messages.push_back({QStringLiteral("text/1025/Alarms/M1/7"),
                                           textForTranslation(text),
                                           {},
                                           {},
                                           textForTranslation(text),
                                           true});
        const QByteArray bytes = writeTs(ts);
        EXPECT_FALSE(bytes.contains('\r')) << "an XML reader turns a CR into LF";
        const TsFile back = readTs(bytes, QStringLiteral("test.ts"));
        // The counts are asserted, not just expected, because the lines below index into both
        // vectors.
        ASSERT_EQ(back.contexts.size(), 1u);
        ASSERT_EQ(back.contexts[0].messages.size(), 1u);
        EXPECT_EQ(textFromTranslation(back.contexts[0].messages[0].source), text) << printable(text).toStdString();
        EXPECT_EQ(textFromTranslation(back.contexts[0].messages[0].translation), text);
    }
}

// The export names no target language, and files for English and Arabic are expected from it. Each
// goes through both formats and is compared message by message before the import, so a loss in
// lconvert shows apart from a fault in the import.
TEST(TranslationRoundTrip, throughXliffAndPoChangesNothingWhenNothingIsTranslated)
{
    InstallationCopy copy;
    QTemporaryDir out;
    const ToolRun exported = check(copy.dir.path(), {QStringLiteral("--export-translations"), out.path(),
                                                     QStringLiteral("--from"), QStringLiteral("Deutsch")});
    ASSERT_EQ(exported.exitCode, 0) << exported.all().toStdString();
    QStringList files;
    for (const QString& language : {QStringLiteral("English"), QStringLiteral("Arabic")})
        for (const QString& format : {QStringLiteral("xlf"), QStringLiteral("po")}) {
            const QString original = out.filePath(language + QStringLiteral(".ts"));
            const QString back = throughLconvert(original, format);
            const TsFile before = readFile(original), after = readFile(back);
            ASSERT_EQ(after.contexts.size(), before.contexts.size()) << back.toStdString();
            for (size_t c = 0; c < before.contexts.size(); ++c) {
                EXPECT_EQ(after.contexts[c].name, before.contexts[c].name);
                ASSERT_EQ(after.contexts[c].messages.size(), before.contexts[c].messages.size());
                for (size_t i = 0; i < before.contexts[c].messages.size(); ++i) {
                    const TsMessage &b = before.contexts[c].messages[i], &a = after.contexts[c].messages[i];
                    // All six fields are compared at once, the finished mark included, as a format
                    // could keep the text and still drop a comment or the mark.
                    EXPECT_EQ(std::tie(a.id, a.source, a.comment, a.extraComment, a.translation, a.finished),
                              std::tie(b.id, b.source, b.comment, b.extraComment, b.translation, b.finished))
                        << format.toStdString() << ": " << b.id.toStdString();
                }
            }
            files << back;
        }
    // Two languages in two formats make four files for one import, so each language's texts arrive
    // twice and must both times agree with what is stored.
    const ToolRun imported = check(copy.dir.path(), QStringList{QStringLiteral("--import-translations")} + files);
    EXPECT_EQ(imported.exitCode, 0) << imported.all().toStdString();
    EXPECT_TRUE(imported.all().contains(QStringLiteral("0 translations written"))) << imported.all().toStdString();
    // Bytes and not rows: SQLite raises a change counter in the file's header when it writes, so
    // even storing equal values again would show here.
    for (const QString& database : databases)
        EXPECT_EQ(bytesOf(copy.path(database)), bytesOf(QDir(example).filePath(database))) << database.toStdString();
}

TEST(TranslationRoundTrip, writesExactlyTheAddedTranslationWithItsLineEnds)
{
    InstallationCopy copy;
    execute(copy.path(QStringLiteral("Program/HelpText.mdb")), withoutArabicText);
    // Taken after the deletion, so that the row the import adds is the only difference to expect.
    const auto helpTextsBefore = rowsOf(copy.path(QStringLiteral("Program/HelpText.mdb")));
    const QByteArray projectTextsBefore = bytesOf(copy.path(QStringLiteral("Program/Kestrano.vws")));
    QTemporaryDir out;
    // The languages are given by number here, 1031 for German and 1025 for Arabic, where other
    // tests give names; the file is called Arabic.ts all the same.
    ASSERT_EQ(check(copy.dir.path(), {QStringLiteral("--export-translations"), out.path(), QStringLiteral("--from"),
                                      QStringLiteral("1031"), QStringLiteral("--to"), QStringLiteral("1025")})
                  .exitCode,
              0);
    const QString file = out.filePath(QStringLiteral("Arabic.ts"));
    TsFile ts = readFile(file);
    // A paragraph (Enter in the translator's tool), then two lines of one paragraph.
    translate(ts, QStringLiteral("text/1025/Alarms/M2/7"),
              QStringLiteral("ضغط الزيت منخفض.\nافحص المستوى.\u2028افحص المرشح."));
    writeFile(file, ts);

    // The dry run takes the PO file and the real import below the XLIFF file, so both formats
    // carry a new translation once.
    const ToolRun dryRun =
        check(copy.dir.path(), {QStringLiteral("--import-translations"), throughLconvert(file, QStringLiteral("po")),
                                QStringLiteral("--dry-run")});
    EXPECT_EQ(dryRun.exitCode, 0) << dryRun.all().toStdString();
    EXPECT_TRUE(dryRun.all().contains(
        QStringLiteral("would write Program/HelpText.mdb, AlarmText.function (Alarm_ID 3, Language 1025)")))
        << dryRun.all().toStdString();
    EXPECT_EQ(rowsOf(copy.path(QStringLiteral("Program/HelpText.mdb"))), helpTextsBefore) << "a dry run writes nothing";

    const ToolRun imported =
        check(copy.dir.path(), {QStringLiteral("--import-translations"), throughLconvert(file, QStringLiteral("xlf"))});
    EXPECT_EQ(imported.exitCode, 0) << imported.all().toStdString();
    // The expected row shows the line ends as stored: the translator's line feed has become CR LF,
    // a new paragraph, and U+2028 a plain line feed within it. Comparing the whole multiset also
    // proves that no other row was added, changed or lost.
    auto expected = helpTextsBefore;
    expected.insert(QStringLiteral("AlarmText|3|1025|ضغط الزيت منخفض.\r\nافحص المستوى.\nافحص المرشح."));
    EXPECT_EQ(rowsOf(copy.path(QStringLiteral("Program/HelpText.mdb"))), expected);
    EXPECT_EQ(bytesOf(copy.path(QStringLiteral("Program/Kestrano.vws"))), projectTextsBefore);
}

QString manyLines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("سطر %1").arg(i);
    return lines.join(u'\n');
}

// One translation that its place on the panel cannot hold, with the refusal the import must give
// for it.
struct TooLarge {
    // Also the source of the test's name.
    const char* what;
    // Run before the export; an empty string means that the example serves as it is.
    const char* setUp;  // on the help-text database
    // The kind of text, the language, then the place: "detail/1025/Alarms/M1/7/Sensor" is the
    // Sensor field of alarm 7 on machine M1, in Arabic.
    const char* id;
    QString translation;
    // Only a part the output must contain: the detail and caption cases stop in the middle of the
    // message.
    const char* refusal;
};

// Each kind of text has its own limit: 100 lines for a help text, a width in pixels for a detail
// value or a caption, a single line for a heading. Alarm 7 exists on both machines under different
// ids, 3 for M2 and 1 for M1. The detail case first adds the column it needs, and its refusal
// quotes only the part after the slash, the one that is too wide.
const TooLarge tooLarge[] = {
    {"a help text of 150 lines", withoutArabicText, "text/1025/Alarms/M2/7", manyLines(150),
     "refused: M2 Alarms 7, help text, Arabic at Program/HelpText.mdb, AlarmText.function (Alarm_ID 3, Language 1025) "
     "(Arabic.ts): At 1280 pixels the translation wraps to 150 lines but the viewer shows 100"},
    {"a detail value wider than its column",
     "ALTER TABLE AlarmText ADD COLUMN Sensor TEXT; UPDATE AlarmText SET Sensor = 'B12 / B13' WHERE Alarm_ID = 1",
     "detail/1025/Alarms/M1/7/Sensor", QStringLiteral("B12 / حساس ضغط الزيت بعد المضخة"),
     "refused: M1 Alarms 7, detail field Sensor, Arabic at Program/HelpText.mdb, AlarmText.Sensor (Alarm_ID 1, "
     "Language 1025) (Arabic.ts): At 1280 pixels \"حساس ضغط الزيت بعد المضخة\" is"},
    {"a caption wider than its column", "", "caption/1025/Tavro.10", QStringLiteral("وحدة المعالجة المركزية"),
     "refused: Detail group captions, caption Tavro.10, Arabic at Program/Kestrano.vws, Texts (TextKey Tavro.10, "
     "Language 1025) (Arabic.ts): At 1280 pixels"},
    {"a heading of two lines", "", "heading/1025/Alarms/M1/7", QStringLiteral("إنذار 7\nضغط الزيت"),
     "refused: M1 Alarms 7, heading, Arabic at Program/Kestrano.vws, Texts (TextKey Alarms.M1.7, Language 1025) "
     "(Arabic.ts): A heading is one line"},
};

class TranslationRefused : public ::testing::TestWithParam<TooLarge> {};

// The oversized translation is the only change to the exported file, so the refusal and the exit
// code 1 can be put down to it.
TEST_P(TranslationRefused, namingItsContextAndChangingNothing)
{
    const TooLarge& c = GetParam();
    InstallationCopy copy;
    if (*c.setUp)
        execute(copy.path(QStringLiteral("Program/HelpText.mdb")), c.setUp);
    // Taken after setUp, which may itself have changed the help texts, so the example's own files
    // could not serve for the comparison.
    std::map<QString, QByteArray> before;
    for (const QString& database : databases)
        before[database] = bytesOf(copy.path(database));
    QTemporaryDir out;
    // Language names are accepted in lower case as well.
    ASSERT_EQ(check(copy.dir.path(), {QStringLiteral("--export-translations"), out.path(), QStringLiteral("--from"),
                                      QStringLiteral("deutsch"), QStringLiteral("--to"), QStringLiteral("arabic")})
                  .exitCode,
              0);
    const QString file = out.filePath(QStringLiteral("Arabic.ts"));
    TsFile ts = readFile(file);
    translate(ts, QLatin1String(c.id), c.translation);
    writeFile(file, ts);

    const ToolRun imported = check(copy.dir.path(), {QStringLiteral("--import-translations"), file});
    EXPECT_EQ(imported.exitCode, 1);
    EXPECT_TRUE(imported.all().contains(QString::fromUtf8(c.refusal))) << imported.all().toStdString();
    for (const QString& database : databases)
        EXPECT_EQ(bytesOf(copy.path(database)), before[database]) << database.toStdString();
}

// The descriptions contain blanks, which a test's name may not, so they go through caseName.
INSTANTIATE_TEST_SUITE_P(TooLargeForThePanel, TranslationRefused, ::testing::ValuesIn(tooLarge),
                         [](const auto& info) { return tavro::testing::caseName(QString::fromUtf8(info.param.what)); });

// What a translator reads in Qt Linguist: the languages as the installation has them, without a
// country it does not name (Linguist shows "ar" as Arabic, "ar_EG" as Arabic (Egypt)), and the
// detail groups by the captions the panel shows in the source language, not by the names of the
// controls behind them.
TEST(TranslationFile, speaksToTheTranslatorInThePanelsWords)
{
    // Exports straight from the example, as nothing is imported; the TS file lands in the
    // temporary folder.
    QTemporaryDir out;
    ASSERT_EQ(check(example, {QStringLiteral("--export-translations"), out.path(), QStringLiteral("--from"),
                              QStringLiteral("Deutsch"), QStringLiteral("--to"), QStringLiteral("Arabic")})
                  .exitCode,
              0);
    const TsFile ts = readFile(out.filePath(QStringLiteral("Arabic.ts")));
    EXPECT_EQ(ts.language, QStringLiteral("ar"));
    EXPECT_EQ(ts.sourceLanguage, QStringLiteral("de"));
    // The comments of all messages are joined, because a caption may stand in any of them while a
    // control's name may stand in none.
    QString comments;
    for (const TsContext& c : ts.contexts)
        for (const TsMessage& m : c.messages)
            comments += m.comment + u'\n' + m.extraComment + u'\n';
    for (const char* caption : {"\"Nocke\"", "\"Ausschuss\"", "\"Gerät\""})
        EXPECT_TRUE(comments.contains(QString::fromUtf8(caption))) << caption;
    // "Geraet" is the control and "Gerät" its caption, so the two lists tell apart which of them
    // reached the translator.
    for (const char* control : {"Kurve", "Service", "Geraet", "Ergebnis"})
        EXPECT_FALSE(comments.contains(QLatin1String(control))) << control;
}

// Removes all Arabic from a copy, fills the gaps with the example's own Arabic, and expects the
// example's contents back.
TEST(TranslationRoundTrip, germanToArabicFillsTheMissingTextsAndChecksClean)
{
    // The example's own Arabic texts, as the translator's answers.
    QTemporaryDir answers;
    ASSERT_EQ(check(example, {QStringLiteral("--export-translations"), answers.path(), QStringLiteral("--from"),
                              QStringLiteral("Deutsch"), QStringLiteral("--to"), QStringLiteral("Arabic")})
                  .exitCode,
              0);
    std::map<QString, QString> arabic;
    // The loop's range is a member of the temporary TsFile, which keeps the whole object alive
    // until the loop ends; a reference returned by a method of it would not.
    for (const TsContext& c : readFile(answers.filePath(QStringLiteral("Arabic.ts"))).contexts)
        for (const TsMessage& m : c.messages)
            if (m.finished)
                arabic[m.id] = m.translation;

    InstallationCopy copy;
    execute(copy.path(QStringLiteral("Program/HelpText.mdb")),
            "DELETE FROM AlarmText WHERE Language = 1025; DELETE FROM WarningText WHERE Language = 1025");
    execute(copy.path(QStringLiteral("Program/Kestrano.vws")), "DELETE FROM Texts WHERE Language = 1025");
    // Confirms that the missing texts count as errors, so the clean result at the end is owed to
    // the import.
    EXPECT_EQ(check(copy.dir.path(), {QStringLiteral("--check")}).exitCode, 1);

    QTemporaryDir out;
    ASSERT_EQ(check(copy.dir.path(), {QStringLiteral("--export-translations"), out.path(), QStringLiteral("--from"),
                                      QStringLiteral("Deutsch"), QStringLiteral("--to"), QStringLiteral("Arabic")})
                  .exitCode,
              0);
    const QString file = out.filePath(QStringLiteral("Arabic.ts"));
    TsFile ts = readFile(file);
    int filled = 0;
    for (TsContext& c : ts.contexts)
        for (TsMessage& m : c.messages)
            if (!m.finished) {
                // Checked first, because operator[] on the map would quietly add an empty
                // translation for an unknown id.
                ASSERT_TRUE(arabic.count(m.id)) << m.id.toStdString();
                m.translation = arabic[m.id];
                m.finished = true;
                ++filled;
            }
    // 3 + 5 + 6 + 8 = 22, the number the import must report as written.
    EXPECT_EQ(filled, 22);  // three help texts, five headings, six captions, eight notification lines
    writeFile(file, ts);

    const ToolRun imported = check(copy.dir.path(), {QStringLiteral("--import-translations"), file});
    EXPECT_EQ(imported.exitCode, 0) << imported.all().toStdString();
    EXPECT_TRUE(imported.all().contains(QStringLiteral("22 translations written"))) << imported.all().toStdString();
    EXPECT_TRUE(imported.all().contains(QStringLiteral("0 errors, 0 warnings"))) << imported.all().toStdString();
    // Rows and not bytes: rows deleted and inserted again may lie elsewhere in the file though
    // their values are the same.
    for (const QString& database : databases)
        EXPECT_EQ(rowsOf(copy.path(database)), rowsOf(QDir(example).filePath(database))) << database.toStdString();
}

}  // namespace

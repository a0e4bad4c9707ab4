// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// What a headless run of tavro-panel does with the operator's steps and with the log, as a
// user or a test harness meets it.
#include "tests/support/test_helpers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

struct PanelRun {
    int exitCode = -1;
    QString out, err;
};

PanelRun runHeadless(const QString& root, const QStringList& arguments, const QString& loggingRules = QString())
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (loggingRules.isNull())
        env.remove(QStringLiteral("QT_LOGGING_RULES"));
    else
        env.insert(QStringLiteral("QT_LOGGING_RULES"), loggingRules);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TAVRO_PANEL_BINARY),
            QStringList{QStringLiteral("--headless"), QStringLiteral("--root"), root} + arguments);
    PanelRun r;
    if (!p.waitForFinished(60000))
        return r;
    r.exitCode = p.exitCode();
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

QString writeScenario(const QTemporaryDir& dir, const QByteArray& steps)
{
    const QString path = dir.filePath(QStringLiteral("scenario.json"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(R"({"steps": )" + steps + "}");
    return path;
}

QJsonObject readDump(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(f.readAll()).object();
}

// A scenario step presses a key the way the operator's finger does: a key that cannot be seen
// does nothing, so the notification keys send only once the notification view shows them.
TEST(HeadlessSteps, aNotificationKeyThatCannotBeSeenSendsNothing)
{
    QTemporaryDir dir;
    const QString dump = dir.filePath(QStringLiteral("dump.json"));
    const PanelRun hidden = runHeadless(
        QStringLiteral(TAVRO_EXAMPLE),
        {QStringLiteral("--scenario"), writeScenario(dir, R"([{"smsmail": 1}])"), QStringLiteral("--dump"), dump});
    EXPECT_EQ(hidden.exitCode, 0) << hidden.err.toStdString();
    EXPECT_FALSE(hidden.out.contains(QStringLiteral("notification request"))) << hidden.out.toStdString();
    EXPECT_EQ(readDump(dump).value("state").toObject().value("Modus").toInt(), 0);
    for (const QJsonValue& write : readDump(dump).value("hmi").toObject().value("writes").toArray())
        EXPECT_FALSE(write.toObject().value("name").toString().contains(QStringLiteral("_T_sms")));

    const PanelRun shown =
        runHeadless(QStringLiteral(TAVRO_EXAMPLE),
                    {QStringLiteral("--scenario"), writeScenario(dir, R"([{"press": 4}, {"smsmail": 1}])")});
    EXPECT_TRUE(shown.out.contains(QStringLiteral("notification request: Ch-1.M1_T_sms<.mM1_sms> = 11|Alarm:7")))
        << shown.out.toStdString();
}

// The machine's function keys (footer keys 9 and 10) reach the HMI as their codes, 1000 + 100 x
// machine + key, and leave the help open; the host says what it received.
TEST(HeadlessSteps, theMachinesFunctionKeysReachTheHostAsTheirCodes)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("panel"));
    tavro::testing::copyTree(QStringLiteral(TAVRO_EXAMPLE), root);
    // Machine 2 gets its key 10 as well.
    QFile ini(root + QStringLiteral("/Tavro/Tavro.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    QByteArray text = ini.readAll();
    ini.close();
    text.replace("F10=1", "F10=TRUE");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(text);
    ini.close();

    const QString dump = dir.filePath(QStringLiteral("dump.json"));
    const PanelRun r = runHeadless(root, {QStringLiteral("--set"), QStringLiteral("Ch-1.intern<.aktuelle_maschine>=2"),
                                          QStringLiteral("--scenario"),
                                          writeScenario(dir, R"([{"press": 9}, {"press": 10}, {"press": 4}])"),
                                          QStringLiteral("--dump"), dump});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("key operation: 1209\nkey operation: 1210\n"))) << r.out.toStdString();
    EXPECT_EQ(readDump(dump).value("hmi").toObject().value("keyOperations").toArray(), (QJsonArray{1209, 1210}));
    // The help stayed: the notification key after them still opened its view.
    EXPECT_EQ(readDump(dump).value("state").toObject().value("Modus").toInt(), 4);
}

// Every report and operator message the module prints is a message of a tavro.* category, so
// the logging rules silence all of them; the host's own summary stays.
TEST(Logging, theRulesSilenceEveryLineTheModulePrints)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("panel"));
    tavro::testing::copyTree(QStringLiteral(TAVRO_EXAMPLE), root);
    ASSERT_TRUE(QFile::remove(root + QStringLiteral("/Program/HelpText.mdb")));

    const PanelRun loud = runHeadless(root, {});
    EXPECT_TRUE(loud.err.contains(QStringLiteral("tavro.db: error 3024: cannot open: program\\\\HelpText.mdb")))
        << loud.err.toStdString();
    EXPECT_TRUE(loud.err.contains(QStringLiteral("tavro.shared: message: File '"))) << loud.err.toStdString();

    const PanelRun quiet = runHeadless(root, {}, QStringLiteral("tavro.*=false"));
    const QStringList lines = quiet.err.split(u'\n', Qt::SkipEmptyParts);
    for (const QString& line : lines)
        EXPECT_TRUE(line.startsWith(QStringLiteral("tavro-panel: ")) ||
                    line.startsWith(QStringLiteral("QStandardPaths")))
            << line.toStdString();
    EXPECT_TRUE(quiet.err.contains(QStringLiteral("tavro-panel: 6 failures reported, 2 messages shown")))
        << quiet.err.toStdString();
}

}  // namespace

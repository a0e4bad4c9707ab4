// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// The one reader of the JSON configuration files of tavro-notify and tavro-panel: the file as
// outside input, and typed entries whose failures name the file and the entry.
#include "platform/hmi/json_configuration.h"
#include "src/shared/failure.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <functional>

#include <gtest/gtest.h>

namespace tavro::testing {
namespace {

using hmi::JsonConfiguration;

// Returns the path of the file it wrote. The QFile closes when it goes out of scope, so the bytes
// are flushed before a caller reads them. Opening with WriteOnly truncates, which lets the loops
// below reuse one name for case after case. The open is checked with EXPECT because ASSERT needs a
// function that returns void.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString file = dir.filePath(name);
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return file;
}

// The message of the failure the call throws; empty when it throws none.
QString failureOf(const std::function<void()>& call)
{
    // Only a Failure becomes text; another exception type passes through and fails the test by
    // itself. A call that throws nothing gives an empty string, which cannot equal an expected
    // message, so a missing refusal shows up as a mismatch.
    try {
        call();
    } catch (const Failure& f) {
        return f.description();
    }
    return QString();
}

TEST(ConfigurationFile, anythingButARegularFileIsRefusedWithoutWaitingOnIt)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("notify.fifo"));
    // Must succeed before the loop: without the FIFO the path would name nothing, and the refusal
    // of a missing file has a different message.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // No writer ever opens the FIFO: a reader that waited on it would hang here.
    for (const QString& file : {dir.path(), fifo, QStringLiteral("/dev/zero")}) {
        // The three cases are a directory, a FIFO that nobody writes to and a device whose data
        // never ends. Reading either of the last two to its end would never finish, so the refusal
        // has to come before the content is read.
        EXPECT_EQ(failureOf([&] { hmi::readConfigurationFile(file); }),
                  QStringLiteral("the configuration file is not a regular file: %1").arg(file));
    }
}

TEST(ConfigurationFile, aFileLargerThanAConfigurationIsRefused)
{
    QTemporaryDir dir;
    // The padding is 1048576 spaces. White space after a JSON value is legal, so it changes the
    // size of the file and not its meaning.
    const QByteArray padding(1 << 20, ' ');
    // 2 bytes of braces and 1048574 spaces make exactly 1048576 bytes, the largest size accepted:
    // the limit is inclusive.
    const QString fits = writeFile(dir, QStringLiteral("fits.json"), "{}" + padding.left(padding.size() - 2));
    EXPECT_TRUE(hmi::readConfigurationFile(fits).isEmpty());
    // One space more makes 1048577 bytes, the smallest size refused.
    const QString large = writeFile(dir, QStringLiteral("large.json"), "{}" + padding.left(padding.size() - 1));
    EXPECT_EQ(failureOf([&] { hmi::readConfigurationFile(large); }),
              QStringLiteral("the configuration file is larger than 1 MB: %1").arg(large));
}

TEST(ConfigurationFile, aMissingFileAndOneThatHoldsNoJsonObjectAreNamed)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.json"));
    // Caught here and not through failureOf, since the number of the failure is checked as well as
    // its text.
    try {
        hmi::readConfigurationFile(missing);
        ADD_FAILURE();
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), FileNotFound);
        EXPECT_EQ(f.description(), QStringLiteral("cannot open the configuration file: %1").arg(missing));
    }
    // An empty file, an array, an object cut short and a bare text. The array is well-formed JSON,
    // yet it is refused with the same number and the same opening words as the broken input.
    for (const char* bytes : {"", "[1, 2]", "{\"broker\": ", "\"text\""}) {
        const QString file = writeFile(dir, QStringLiteral("bad.json"), bytes);
        try {
            hmi::readConfigurationFile(file);
            ADD_FAILURE() << bytes;
        } catch (const Failure& f) {
            EXPECT_EQ(f.number(), TypeMismatch);
            // Only the start is compared; the detail inside the parentheses is left open.
            EXPECT_TRUE(f.description().startsWith(QStringLiteral("not a JSON object: %1 (").arg(file)))
                << f.description().toStdString();
        }
    }
}

// One faulty file: its whole content, the single access that must fail on it, and the exact
// message expected.
struct EntryCase {
    const char* json;
    std::function<void(const JsonConfiguration&)> read;
    const char* message;  // after "FILE: "
};

TEST(JsonConfiguration, aWrongEntryIsNamedByTheFileAndItsKeyPath)
{
    // Returns the nested object by value, so calls can be chained to go deeper, as in broker and
    // then tls. The lambdas in the table capture it by reference, so it has to be declared before
    // them and outlive them.
    const auto object = [](const JsonConfiguration& c, const char* key) { return c.object(QString::fromLatin1(key)); };
    // A keepalive of 2.5 is not whole and 61 is above 60, but both give the same message, which
    // states the range. A list of texts is refused for a number in it, for an empty text in it,
    // and for a plain text in its place. In the last two cases failure() only builds the exception
    // and the lambda throws it; at the root the message has no quoted path.
    const EntryCase cases[] = {
        {R"({"retry": {"first": "soon"}})", [&](const auto& c) { object(c, "retry").number("first", 5); },
         R"("retry.first" must be a number)"},
        {R"({"mail": {"url": 25}})", [&](const auto& c) { object(c, "mail").text("url"); },
         R"("mail.url" must be a text)"},
        {R"({"broker": {"keepalive": 2.5}})",
         [&](const auto& c) { object(c, "broker").wholeNumber("keepalive", 30, 5, 60); },
         R"("broker.keepalive" must be a whole number from 5 to 60)"},
        {R"({"broker": {"keepalive": 61}})",
         [&](const auto& c) { object(c, "broker").wholeNumber("keepalive", 30, 5, 60); },
         R"("broker.keepalive" must be a whole number from 5 to 60)"},
        {R"({"mail": {"starttls": "yes"}})", [&](const auto& c) { object(c, "mail").boolean("starttls", false); },
         R"("mail.starttls" must be true or false)"},
        {R"({"sms": {"command": ["send", 1]}})", [&](const auto& c) { object(c, "sms").texts("command"); },
         R"("sms.command" must be a list of texts)"},
        {R"({"sms": {"command": ["send", ""]}})", [&](const auto& c) { object(c, "sms").texts("command"); },
         R"("sms.command" must be a list of texts)"},
        {R"({"sms": {"command": "send {to}"}})", [&](const auto& c) { object(c, "sms").texts("command"); },
         R"("sms.command" must be a list of texts)"},
        {R"({"broker": {"tls": "on"}})", [&](const auto& c) { object(object(c, "broker"), "tls"); },
         R"("broker.tls" must be an object)"},
        {R"({"machines": {"M1": null}})", [&](const auto& c) { object(object(c, "machines"), "M1"); },
         R"("machines.M1" must be an object)"},
        {R"({"outbox": 3})", [](const auto& c) { c.text("outbox"); }, R"("outbox" must be a text)"},
        {R"({"sms": {}})", [&](const auto& c) { throw object(c, "sms").failure("has both a url and a command"); },
         R"("sms" has both a url and a command)"},
        {R"({})", [](const auto& c) { throw c.failure("holds no broker"); }, "holds no broker"},
    };
    QTemporaryDir dir;
    for (const EntryCase& c : cases) {
        const QString file = writeFile(dir, QStringLiteral("notify.json"), c.json);
        // The file is parsed inside the call too, so a failure to read it would be compared with
        // the expected message and not escape the loop.
        EXPECT_EQ(failureOf([&] { c.read(JsonConfiguration::read(file)); }),
                  file + QStringLiteral(": ") + QString::fromUtf8(c.message))
            << c.json;
    }
}

TEST(JsonConfiguration, absentEntriesTakeTheirDefaultsAndPresentOnesTheirValues)
{
    QTemporaryDir dir;
    // Each default passed below for an entry that is present differs from the value in the file,
    // so a reader that ignored the file would not pass.
    const JsonConfiguration root = JsonConfiguration::read(writeFile(dir, QStringLiteral("notify.json"), R"({
        "mail": {"url": "smtp://mail:25", "password": null, "starttls": true},
        "retry": {"first": 0.5, "attempts": 3},
        "sms": {"command": ["send", "{to}"]}})"));
    const JsonConfiguration mail = root.object(QStringLiteral("mail"));
    EXPECT_EQ(mail.text(QStringLiteral("url")), QStringLiteral("smtp://mail:25"));
    // A null text reads like an absent one, as the next check on "from" shows, whereas a null
    // object is refused in the test above.
    EXPECT_EQ(mail.text(QStringLiteral("password")), QString());
    EXPECT_EQ(mail.text(QStringLiteral("from")), QString());
    EXPECT_TRUE(mail.boolean(QStringLiteral("starttls"), false));
    EXPECT_TRUE(mail.boolean(QStringLiteral("verify"), true));
    const JsonConfiguration retry = root.object(QStringLiteral("retry"));
    // 0.5 has an exact binary form, so comparing for equality is sound.
    EXPECT_EQ(retry.number(QStringLiteral("first"), 5), 0.5);
    EXPECT_EQ(retry.number(QStringLiteral("max"), 600), 600);
    EXPECT_EQ(retry.wholeNumber(QStringLiteral("attempts"), 12, 1, 100), 3);
    EXPECT_EQ(retry.wholeNumber(QStringLiteral("timeout"), 30, 1, 100), 30);
    EXPECT_EQ(root.object(QStringLiteral("sms")).texts(QStringLiteral("command")),
              (QStringList{QStringLiteral("send"), QStringLiteral("{to}")}));
    // texts() takes no default: an absent list is empty.
    EXPECT_TRUE(root.object(QStringLiteral("sms")).texts(QStringLiteral("url")).isEmpty());
    // An absent object is empty and still stands at its path.
    const JsonConfiguration tls = root.object(QStringLiteral("broker")).object(QStringLiteral("tls"));
    EXPECT_TRUE(tls.keys().isEmpty());
    // The form with a key adds it to the path of the object, giving broker.tls.ca although the
    // file holds no broker. Only the end is compared because the message starts with the temporary
    // path.
    EXPECT_TRUE(tls.failure(QStringLiteral("ca"), QStringLiteral("is missing"))
                    .description()
                    .endsWith(QLatin1String(R"(: "broker.tls.ca" is missing)")));
}

}  // namespace
}  // namespace tavro::testing

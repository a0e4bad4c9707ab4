// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// The parts of the plant that need no broker: topics, payloads, request texts, the gateway's
// configuration.
#include "platform/hmi/broker_settings.h"
#include "src/shared/failure.h"
#include "apps/notify/audit_export.h"
#include "apps/notify/gateway_config.h"
#include "apps/notify/notification_request.h"
#include "apps/notify/outbox.h"
#include "platform/hmi/variable_topics.h"

#include <QFile>

#include <cctype>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tavro::testing {
namespace {

using namespace tavro::hmi;
using namespace tavro::notify;

// One name and the topic level it must turn into. Both are UTF-8 text, and the level is also what
// the test's own name is built from.
struct EscapeCase {
    const char* name;
    const char* level;
};

// The parametrised tests run under the suite name Names/TopicLevels, so the plain TEST further
// down can use TopicLevels without two fixture classes meeting in one suite, which GoogleTest
// rejects.
class TopicLevels : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(TopicLevels, escapeToOneLevelAndBack)
{
    const QString name = QString::fromUtf8(GetParam().name);
    // The escaped level is compared with the expected text first, and only then read back. A pair
    // of functions that are wrong in the same way would still pass a bare round trip.
    const QString level = escapeTopicLevel(name);
    EXPECT_EQ(level, QString::fromUtf8(GetParam().level));
    // toLatin1 loses nothing here: the expected levels are plain ASCII, because bytes outside
    // ASCII have become %XX.
    EXPECT_EQ(unescapeTopicLevel(level.toLatin1()), name);
    const auto address = parseVariableTopic(variableTopic(QStringLiteral("Line 2/Ö"), name));
    // ASSERT rather than EXPECT, since the lines below dereference the address.
    ASSERT_TRUE(address);
    EXPECT_EQ(address->panel, QStringLiteral("Line 2/Ö"));
    EXPECT_EQ(address->name, name);
}

// The slash separates topic levels, + and # are MQTT wildcards, and % starts an escape, so it must
// be escaped itself: "100%" becomes "100%25". A letter outside ASCII is escaped by its UTF-8
// bytes: Ö is C3 96, hence %C3%96. Dots, hyphens, underscores and angle brackets stay as they are.
INSTANTIATE_TEST_SUITE_P(Names, TopicLevels,
                         ::testing::Values(EscapeCase{"Ch-1.intern<.hilfe_fehler>", "Ch-1.intern<.hilfe_fehler>"},
                                           EscapeCase{"a/b", "a%2Fb"}, EscapeCase{"x+y#z", "x%2By%23z"},
                                           EscapeCase{"100%", "100%25"}, EscapeCase{"Öl druck", "%C3%96l%20druck"},
                                           EscapeCase{"Ch-1.M1_T_sms<.mM1_sms>", "Ch-1.M1_T_sms<.mM1_sms>"}),
                         [](const auto& info) {
                             // GoogleTest takes only letters, digits and underscores in a test
                             // name, and the names must differ. Dropping the other characters of
                             // the level gives "a2Fb" for "a%2Fb" and "10025" for "100%25". The
                             // cast matters because isalnum is undefined for a negative char.
                             std::string name;
                             for (const char* c = info.param.level; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

TEST(TopicLevels, badEscapesAndForeignTopicsAreNoVariables)
{
    // In order: an escape cut short, one with a digit that is not hexadecimal, one whose byte FF
    // can't occur in UTF-8, and a bare wildcard that escaping would have replaced.
    for (const char* level : {"a%2", "a%G1", "a%FF", "a+b"})
        EXPECT_FALSE(unescapeTopicLevel(level)) << level;
    // In order: no level for the name, a level other than var, a foreign root, a slash in the name
    // that was not escaped and so makes a fifth level, and an empty panel.
    for (const char* topic :
         {"tavro/P1/var", "tavro/P1/status/x", "other/P1/var/x", "tavro/P1/var/a/b", "tavro//var/x"})
        EXPECT_FALSE(parseVariableTopic(topic)) << topic;
}

TEST(VariablePayloads, everyKindOfValueSurvivesTheRoundTrip)
{
    // Empty text, a default Value and null stand side by side because they are the easiest to mix
    // up in JSON. The text with a bar, a colon and Ö has the shape of a request.
    for (const Value& v : {Value(42), Value(-7), Value(2.5), Value(true), Value(false),
                           Value(QStringLiteral("11|Alarm:1 Ö")), Value(QString()), Value(), Value::null()})
        EXPECT_EQ(decodeVariablePayload(encodeVariablePayload(v), QStringLiteral("x")), v)
            << v.describe().toStdString();
    // The exact bytes are fixed here, not just the meaning: type before value, no spaces, and a
    // whole number without a decimal point. A change of format that both functions follow would
    // pass the round trip above but fail here.
    EXPECT_EQ(encodeVariablePayload(Value(42)), QByteArray(R"({"type":"number","value":42})"));
    EXPECT_EQ(encodeVariablePayload(Value(QStringLiteral("on"))), QByteArray(R"({"type":"text","value":"on"})"));
}

TEST(VariablePayloads, aPayloadOfAnotherFormIsAFailureNamingTheVariable)
{
    // In order: JSON that is no object, text that is no JSON, a number written as a string, an
    // unknown type, and a value without a type. The third shows that the value is not converted to
    // fit its type.
    for (const char* payload : {"42", "not json", R"({"type":"number","value":"42"})", R"({"type":"colour","value":1})",
                                R"({"value":true})"}) {
        // A try block instead of EXPECT_THROW, because the failure's number and description are
        // checked too. ADD_FAILURE is reached only if decoding did not throw.
        try {
            decodeVariablePayload(payload, QStringLiteral("Ch-1.intern<.hilfe_fehler>"));
            ADD_FAILURE() << payload;
        } catch (const Failure& f) {
            EXPECT_EQ(f.number(), TypeMismatch);
            EXPECT_TRUE(f.description().contains(QLatin1String("Ch-1.intern<.hilfe_fehler>")));
        }
    }
}

// Anyone who may publish sets a payload's size: a text variable of 50 MB is refused unread,
// naming the variable and the size; one at the limit is read.
TEST(VariablePayloads, aPayloadLargerThanAVariableCanBeIsRefusedUnread)
{
    const QByteArray head = R"({"type":"text","value":")";
    const QByteArray tail = R"("})";
    // The filling brings the whole payload, not just its text, to exactly the limit. The head has
    // 24 bytes and the tail 2, so with the limit of 65536 that the message below quotes, 65510
    // letters remain.
    const QByteArray fits = head + QByteArray(largestVariablePayload - head.size() - tail.size(), 'x') + tail;
    EXPECT_EQ(decodeVariablePayload(fits, QStringLiteral("v")).toText().size(),
              fits.size() - head.size() - tail.size());
    // 50 << 20 is 52428800 bytes. The payload is well-formed JSON of a known type, so its size is
    // the one reason left to refuse it.
    const QByteArray huge = head + QByteArray(50 << 20, 'x') + tail;
    try {
        decodeVariablePayload(huge, QStringLiteral("Ch-1.M1_T_sms<.mM1_sms>"));
        ADD_FAILURE() << "a 50 MB payload was read";
    } catch (const Failure& f) {
        EXPECT_TRUE(f.description().contains(QLatin1String("Ch-1.M1_T_sms<.mM1_sms>")))
            << f.description().toStdString();
        EXPECT_TRUE(f.description().contains(QLatin1String("larger than 65536"))) << f.description().toStdString();
    }
}

TEST(BrokerAddresses, hostAndOptionalPort)
{
    // The same settings object takes one address after another, so a later call must replace what
    // an earlier one set, as the change from port 1883 to 8883 shows.
    BrokerSettings s;
    setBrokerAddress(s, QStringLiteral("plc-gw"));
    // An address without a port gets 1883, the registered port of MQTT without TLS.
    EXPECT_EQ(s.address(), QStringLiteral("plc-gw:1883"));
    setBrokerAddress(s, QStringLiteral("10.0.0.5:8883"));
    EXPECT_EQ(s.address(), QStringLiteral("10.0.0.5:8883"));
    // Brackets keep the colons of an IPv6 address apart from the one before the port. They belong
    // to the notation, not to the host, which is stored as "::1".
    setBrokerAddress(s, QStringLiteral("[::1]:1884"));
    EXPECT_EQ(s.host, QStringLiteral("::1"));
    EXPECT_EQ(s.port, 1884);
    // In order: nothing at all, a port without a host, ports below and above the range 1 to 65535,
    // a port that is no number, and a bracket that is never closed.
    for (const char* bad : {"", ":1883", "host:0", "host:70000", "host:x", "[::1"})
        EXPECT_THROW(setBrokerAddress(s, QString::fromLatin1(bad)), Failure) << bad;
}

// A request text with what it must parse into. The summary is the one expected for the machine M1,
// a name that the text itself does not hold.
struct ParseCase {
    const char* text;
    Channel channel;
    int list;
    const char* summary;
};

// As with TopicLevels, the prefix Keys gives the parametrised tests a suite name of their own,
// apart from the plain RequestTexts tests below.
class RequestTexts : public ::testing::TestWithParam<ParseCase> {};

TEST_P(RequestTexts, keyPrefixPicksChannelAndList)
{
    const ParseCase& c = GetParam();
    QString problem;
    const auto r = parseRequest(QString::fromUtf8(c.text), &problem);
    // Stops before the optional is dereferenced, and prints the parser's own reason, so a failing
    // case explains itself.
    ASSERT_TRUE(r) << problem.toStdString();
    EXPECT_EQ(r->channel, c.channel);
    EXPECT_EQ(r->list, c.list);
    // The machine is passed in here because in operation it comes from the variable's name, by way
    // of requestDesignation, and not from the text.
    EXPECT_EQ(r->summary(QStringLiteral("M1")), QString::fromUtf8(c.summary));
}

// The first digit of the key is the list and the second the channel, 1 for SMS and 2 for mail:
// "21|" is SMS list 2, "12|" is mail list 1. A message without text loses its trailing space in
// the summary, a key with nothing behind it becomes "notification", and a line break within the
// text is kept.
INSTANTIATE_TEST_SUITE_P(
    Keys, RequestTexts,
    ::testing::Values(ParseCase{"11|Alarm:123 Oil pressure low", Channel::Sms, 1, "M1 Alarm:123 Oil pressure low"},
                      ParseCase{"21|Warning:5 Door open", Channel::Sms, 2, "M1 Warning:5 Door open"},
                      ParseCase{"12|BrandChange:7 Change reel", Channel::Mail, 1, "M1 BrandChange:7 Change reel"},
                      ParseCase{"22|Alarm:124 ", Channel::Mail, 2, "M1 Alarm:124"},
                      ParseCase{"11|", Channel::Sms, 1, "M1 notification"},
                      ParseCase{"12|Alarm:9 two\nlines", Channel::Mail, 1, "M1 Alarm:9 two\nlines"}),
    [](const auto& info) {
        // A run of other characters becomes one underscore, so "11|Alarm:123 Oil pressure low" is
        // named 11_Alarm_123_Oil_pressure_low. None is put at the start, as the name is still
        // empty there.
        std::string name;
        for (const char* c = info.param.text; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
            else if (!name.empty() && name.back() != '_')
                name += '_';
        // A text that ends in a bar or a space leaves an underscore behind: "11|" would be named
        // "11_" and "22|Alarm:124 " would be named "22_Alarm_124_".
        while (!name.empty() && name.back() == '_')
            name.pop_back();
        return name;
    });

TEST(RequestTexts, malformedTextsSayWhy)
{
    // The key may be absent, have an unknown channel or list, or lack its bar. Behind it, the
    // number must be digits without a leading zero and be followed by a space, even if no text
    // comes after: "11|Alarm:12" fails, while "22|Alarm:124 " above parses. Fault is not a known
    // kind.
    for (const char* text : {"Alarm:7 ", "13|Alarm:1 x", "31|", "11Alarm:1 x", "11|Alarm:x y", "11|Alarm:12",
                             "11|Fault:1 x", "11|Alarm:012 x", "1"}) {
        // Declared inside the loop, so that a reason left by an earlier text can't pass for this
        // one's.
        QString problem;
        EXPECT_FALSE(parseRequest(QString::fromUtf8(text), &problem)) << text;
        EXPECT_FALSE(problem.isEmpty()) << text;
    }
}

TEST(RequestTexts, theRequestVariableNamesTheMachine)
{
    // The machine stands twice in the name, and both places must agree. They are compared without
    // regard to case, and the first spelling is returned: pack and PACK give "pack". M1 against M2
    // gives no machine, and neither does a variable of another form.
    EXPECT_EQ(requestDesignation(QStringLiteral("Ch-1.M1_T_sms<.mM1_sms>")), QStringLiteral("M1"));
    EXPECT_EQ(requestDesignation(QStringLiteral("ch-1.pack_t_sms<.mPACK_sms>")), QStringLiteral("pack"));
    EXPECT_FALSE(requestDesignation(QStringLiteral("Ch-1.M1_T_sms<.mM2_sms>")));
    EXPECT_FALSE(requestDesignation(QStringLiteral("Ch-1.intern<.hilfe_fehler>")));
}

// Returns the path of the written file. The local QFile closes and flushes when the function
// returns, so the content is complete before the caller reads it. The configuration lies in the
// test's own folder, which is where its relative paths are looked up.
QString writeConfig(QTemporaryDir& dir, const QByteArray& json)
{
    const QString file = dir.filePath(QStringLiteral("notify.json"));
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write(json);
    return file;
}

// What a panel or a peer wrote reaches the audit's CSV as one field, and a spreadsheet shows it as
// text, never as a formula.
TEST(AuditCsv, eachFieldIsOneFieldAndNoneIsAFormula)
{
    struct Case {
        const char* text;
        const char* field;
    };
    // Two rules meet here. A comma, a quote or a line break puts the field in quotes, with inner
    // quotes doubled. A leading =, +, -, @, tab or carriage return gets an apostrophe in front,
    // which goes inside the quotes: "\r=1" needs both. A tab alone needs no quotes, and in "a=b"
    // the sign is not leading, so nothing changes.
    for (const Case& c : {Case{"Lena Koch", "Lena Koch"}, Case{"", ""}, Case{"a,b", "\"a,b\""},
                          Case{"say \"hi\"", "\"say \"\"hi\"\"\""}, Case{"two\nlines", "\"two\nlines\""},
                          Case{"=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
                          Case{"+49 170", "'+49 170"}, Case{"-1+1", "'-1+1"}, Case{"@SUM(A1)", "'@SUM(A1)"},
                          Case{"\tx", "'\tx"}, Case{"\r=1", "\"'\r=1\""}, Case{"a=b", "a=b"}})
        EXPECT_EQ(csvField(QString::fromUtf8(c.text)), QString::fromUtf8(c.field)) << c.text;

    // The members after the state are left at their defaults and must come out as empty columns.
    RequestReport taken{QStringLiteral("line1"), QStringLiteral("Ch-1.M1_T_sms<.mM1_sms>"), QStringLiteral("k1"),
                        QStringLiteral("pending")};
    RequestReport acknowledged{QStringLiteral("=line2"),
                               QStringLiteral("Ch-1.M1_T_sms<.mM1_sms>"),
                               QStringLiteral("k1"),
                               QStringLiteral("acknowledged"),
                               QString(),
                               QStringLiteral("Koch, Lena"),
                               0};
    // 1741075200000 is milliseconds since 1970 and means 08:00 UTC. Berlin is one hour ahead in
    // March before summer time, so the row shows 09:00 with its offset. The second event is 300000
    // ms later, at 09:05.
    const QByteArray csv = auditCsv({AuditEvent{1741075200000, taken}, AuditEvent{1741075500000, acknowledged}},
                                    QTimeZone(QByteArrayLiteral("Europe/Berlin")));
    // The event column follows from the state, and the machine M1 from the request variable's
    // name. The row of the acknowledgement shows both rules of csvField in use: an apostrophe
    // before =line2 and quotes around the name with a comma. Its step 0 is left empty.
    EXPECT_EQ(csv, QByteArray("time,event,state,panel,machine,request,reason,by,step\r\n"
                              "2025-03-04T09:00:00.000+01:00,request,pending,line1,M1,k1,,,\r\n"
                              "2025-03-04T09:05:00.000+01:00,acknowledgement,acknowledged,'=line2,M1,k1,,\"Koch, "
                              "Lena\",\r\n"));
}

TEST(GatewayConfig, recipientsByPanelAndMachineThenMachine)
{
    QTemporaryDir dir;
    const GatewayConfig c = readGatewayConfig(writeConfig(dir, R"({
        "broker": {"address": "127.0.0.1:1884", "username": "gw", "password": "pw"},
        "outbox": "outbox.sqlite",
        "mail": {"url": "smtp://127.0.0.1:25", "from": "panels@plant.test", "connections": 3},
        "machines": {"M1": {"Mail 1": ["a@plant.test"]}, "Line2/M1": {"Mail 1": ["b@plant.test"]}}})"));
    EXPECT_EQ(c.broker.address(), QStringLiteral("127.0.0.1:1884"));
    EXPECT_EQ(c.mail.connections, 3);
    // The configuration has no sms object, so this is the default, while the 3 for mail was
    // written out.
    EXPECT_EQ(c.sms.connections, 8);
    EXPECT_EQ(c.broker.password, QStringLiteral("pw"));
    // A relative outbox path is resolved against the folder of the configuration file, not the
    // working directory of the process.
    EXPECT_EQ(c.outbox.file, dir.filePath(QStringLiteral("outbox.sqlite")));
    // P1 has no entry of its own, so the one for the machine alone applies. It is written M1 and
    // found as m1, so case does not matter.
    EXPECT_EQ(c.recipients(QStringLiteral("P1"), QStringLiteral("m1"), QStringLiteral("Mail 1")),
              QStringList{QStringLiteral("a@plant.test")});
    EXPECT_EQ(c.recipients(QStringLiteral("Line2"), QStringLiteral("M1"), QStringLiteral("Mail 1")),
              QStringList{QStringLiteral("b@plant.test")});
    // A list that nobody configured is empty and not a failure.
    EXPECT_TRUE(c.recipients(QStringLiteral("P1"), QStringLiteral("M1"), QStringLiteral("SMS 1")).isEmpty());
}

TEST(GatewayConfig, aSharedOutboxTakesItsPasswordFromAFileOnlyItsOwnerReadsAndNeverShowsIt)
{
    QTemporaryDir dir;
    QFile password(dir.filePath(QStringLiteral("db.password")));
    ASSERT_TRUE(password.open(QIODevice::WriteOnly));
    // The line break at the end is part of the file but not of the password, as the comparison
    // below shows.
    password.write("pg-s3cret-9\n");
    password.close();
    // readGatewayConfig refuses a password file that others may read, so the rights are set here
    // whatever the umask gave.
    password.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const GatewayConfig c = readGatewayConfig(writeConfig(dir, R"({"shared_outbox": {
        "postgresql": "host=db.plant port=5433 dbname=tavro user=notify", "password_file": "db.password",
        "gateway": "gw-a"}})"));
    EXPECT_TRUE(c.outbox.shared());
    EXPECT_EQ(c.outbox.password, QStringLiteral("pg-s3cret-9"));
    EXPECT_EQ(c.outbox.gateway, QStringLiteral("gw-a"));
    // Not set in the configuration, so this is the default lease.
    EXPECT_EQ(c.outbox.leaseSeconds, 60);
    // The description is for people to read. It names database, host, port, user and gateway, and
    // must not carry the password that was just loaded.
    const QString shown = describeOutbox(c.outbox);
    EXPECT_EQ(shown, QStringLiteral("PostgreSQL tavro on db.plant:5433 as notify, shared, as gateway gw-a"));
    EXPECT_FALSE(shown.contains(QLatin1String("s3cret")));
}

TEST(GatewayConfig, aWrongEntryIsNamed)
{
    // The second member is a piece of the failure's description, mostly the path of the wrong
    // entry, so that whoever edits the configuration finds the place.
    struct Case {
        const char* json;
        const char* named;
    };
    for (const Case& c :
         {Case{R"({"outbox": 3})", "outbox"}, Case{R"({"broker": {}})", "outbox"},
          Case{R"({"outbox": "o", "mail": {"url": "http://x"}})", "mail.url"},
          Case{R"({"outbox": "o", "sms": {"url": "http://x", "command": ["a"]}})", "sms"},
          Case{R"({"outbox": "o", "sms": {"command": "send {to}"}})", "sms.command"},
          Case{R"({"outbox": "o", "machines": {"M1": {"SMS 3": ["1"]}}})", "SMS 3"},
          Case{R"({"outbox": "o", "broker": {"address": "h:x"}})", "h:x"},
          Case{R"({"outbox": "o", "broker": {"tls": {"cert": "c"}}})", "broker.tls"},
          Case{R"({"outbox": "o", "retry": {"first": "soon"}})", R"("retry.first" must be a number)"},
          Case{R"({"outbox": "o", "retry": {"attempts": 0}})", R"("retry.attempts" must be a positive)"},
          Case{R"({"outbox": "o", "mail": "smtp://x"})", R"("mail" must be an object)"},
          Case{R"({"outbox": "o", "mail": {"starttls": 1}})", R"("mail.starttls" must be true or false)"},
          Case{R"({"outbox": "o", "mail": {"connections": 0}})", R"("mail.connections" must be a whole number from 1)"},
          Case{R"({"outbox": "o", "sms": {"connections": 2.5}})", R"("sms.connections" must be a whole number from 1)"},
          Case{R"({"outbox": "o", "sms": {"connections": 65}})", R"("sms.connections" must be a whole number from 1)"},
          Case{R"({"outbox": "o", "machines": {"M1": ["a@b.test"]}})", R"("machines.M1" must be)"},
          // A list that a comma or a bracket would turn into more addresses than written.
          Case{R"({"outbox": "o", "machines": {"M1": {"Mail 1": ["a@b.test", "b@x>, <evil2@y"]}}})",
               R"("machines.M1.Mail 1" item 2 is not one mail address)"},
          Case{R"({"outbox": "o", "machines": {"M1": {"Mail 2": ["a@b.test\r\nBcc: c@d.test"]}}})",
               R"("machines.M1.Mail 2" item 1 is not one mail address)"},
          Case{R"({"outbox": "o", "machines": {"M1": {"SMS 1": ["{text}"]}}})",
               R"("machines.M1.SMS 1" item 1 is not a phone number)"},
          Case{R"({"outbox": "o", "machines": {"M1": {"SMS 2": ["+49170 --help"]}}})",
               R"("machines.M1.SMS 2" item 1 is not a phone number)"},
          Case{R"({"outbox": "o", "mail": {"url": "smtp://x", "from": "p@x.test> <q@y.test"}})",
               R"("mail.from" is not one mail address)"},
          Case{R"({"outbox": "o", "timezone": "Mars/Olympus"})", R"("timezone" is not a time zone)"},
          Case{R"({"outbox": "o", "acknowledgement": {"listen": "127.0.0.1"}})", R"("acknowledgement.listen" must)"},
          Case{R"({"outbox": "o", "machines": {"M1": {"escalation": [{"after": 60, "Mail": ["l@b.test"]}]}}})",
               R"("acknowledgement.listen" (HOST:PORT of the endpoint) is missing)"},
          Case{R"({"outbox": "o", "acknowledgement": {"listen": "127.0.0.1:1"},
                   "machines": {"M1": {"escalation": [{"after": 60, "roster": "night"}]}}})",
               R"("machines.M1.escalation.1.roster" names no roster)"},
          Case{R"({"outbox": "o", "rosters": {"r": {"shifts": [{"days": ["Mon"], "to": "24:01"}]}}})",
               R"("rosters.r.shifts.1.to" must be a time of day)"},
          Case{R"({"outbox": "o", "rosters": {"r": {"exceptions": [{"date": "2025-02-30"}]}}})",
               R"("rosters.r.exceptions.1.date" must be a date)"},
          // A link that expires at once, or a count of hours that overflows.
          Case{R"({"outbox": "o", "acknowledgement": {"listen": "127.0.0.1:1", "expiry": 0.5}})",
               R"("acknowledgement.expiry" must be a whole number from 60 to 2592000)"},
          Case{R"({"outbox": "o", "acknowledgement": {"listen": "127.0.0.1:1", "expiry": 3e9}})",
               R"("acknowledgement.expiry" must be a whole number from 60 to 2592000)"},
          // Links that every recipient fails to open: https to a plain listener, and the other way.
          Case{R"({"outbox": "o", "acknowledgement": {"listen": "0.0.0.0:8443", "url": "https://notify.plant:8443"}})",
               R"("acknowledgement.url" is https:// on the port the endpoint listens on, but the endpoint speaks)"},
          Case{R"({"outbox": "o", "acknowledgement": {"listen": "0.0.0.0:443", "url": "https://notify.plant"}})",
               R"("acknowledgement.url" is https:// on the port)"},
          Case{R"({"outbox": "o", "acknowledgement": {"listen": "0.0.0.0:8443", "url": "http://notify.plant:8443",
                   "tls": {"cert": "c.pem", "key": "k.pem"}}})",
               R"("acknowledgement.url" is http:// but the endpoint speaks HTTPS)"},
          Case{R"({"outbox": "o", "acknowledgement": {"listen": "0.0.0.0:8443", "tls": {"cert": "c.pem"}}})",
               R"("acknowledgement.tls.key" is missing)"},
          Case{R"({"outbox": "o", "acknowledgement": {"listen": "127.0.0.1:1", "connections": 0}})",
               R"("acknowledgement.connections" must be a whole number from 1)"},
          Case{R"({"outbox": "o", "acknowledgement": {"listen": "127.0.0.1:1", "body_limit": 1e9}})",
               R"("acknowledgement.body_limit" must be a whole number)"},
          Case{R"({"outbox": "o", "rate": {"requests": 0}})", R"("rate.requests" must be a whole number from 1)"},
          // The shared outbox: its password never in the connection string nor in a file others read.
          Case{R"({"shared_outbox": {"postgresql": "host=db password=s3cret", "gateway": "a"}})",
               R"("shared_outbox.postgresql" holds a password; it belongs in "password_file")"},
          Case{R"({"shared_outbox": {"postgresql": "host='db", "gateway": "a"}})",
               R"("shared_outbox.postgresql" is not a connection string libpq reads)"},
          Case{R"({"shared_outbox": {"postgresql": "host=db", "gateway": "a", "password_file": "/etc/passwd"}})",
               R"("shared_outbox.password_file" /etc/passwd may be read by others than its owner)"},
          Case{R"({"shared_outbox": {"gateway": "a"}})", R"("shared_outbox.postgresql" (the database's connection)"},
          Case{R"({"shared_outbox": {"postgresql": "host=db"}})", R"("shared_outbox.gateway" (this gateway's name)"},
          Case{R"({"shared_outbox": {"postgresql": "host=db", "gateway": "a b"}})",
               R"("shared_outbox.gateway" is not a name)"},
          Case{R"({"outbox": "o", "shared_outbox": {"postgresql": "host=db", "gateway": "a"}})",
               R"("outbox" is a SQLite file of one gateway, and shared_outbox the database of several)"},
          Case{R"({"shared_outbox": {"postgresql": "host=db", "gateway": "a", "lease": 30}, "retry": {"timeout": 30}})",
               R"("shared_outbox.lease" must be at least twice "retry.timeout")"},
          Case{R"({"outbox": "o", "rate": {"per": 60}})", R"("rate.per" is not a key here)"},
          // Names that share a login's rights, each clash naming both.
          Case{R"({"outbox": "o", "broker": {"username": "notify"}, "access": {"panels": ["line1", "notify"]}})",
               R"(the panel notify of "access.panels" has the gateway's login "broker.username" notify)"},
          Case{R"({"outbox": "o", "broker": {"username": "gw"}, "access": {"panels": ["notify"]}})",
               R"(the panel notify of "access.panels" is named like the gateway's presence topic tavro/notify/online)"},
          Case{R"({"outbox": "o", "broker": {"username": "gw"}, "machines": {"gw/M1": {"Mail 1": ["a@b.test"]}}})",
               R"(the panel gw of "machines.gw/M1" has the gateway's login "broker.username" gw)"},
          Case{R"({"outbox": "o", "access": {"panels": ["line1"], "feeds": ["line1"]}})",
               R"(the machine feed line1 of "access.feeds" has the name of the panel line1 of "access.panels")"},
          Case{R"({"outbox": "o", "broker": {"username": "gw"}, "access": {"panels": ["l1"], "feeds": ["gw"]}})",
               R"(the machine feed gw of "access.feeds" has the gateway's login "broker.username" gw)"},
          Case{R"({"outbox": "o", "broker": {"username": "gw"}, "access": {"panels": ["l1"], "gateways": ["l1"]}})",
               R"(the gateway l1 of "access.gateways" has the name of a panel)"}}) {
        // A new folder for each case, so no file of an earlier case is left to be read.
        QTemporaryDir dir;
        try {
            readGatewayConfig(writeConfig(dir, c.json));
            ADD_FAILURE() << c.json;
        } catch (const Failure& f) {
            EXPECT_TRUE(f.description().contains(QLatin1String(c.named))) << f.description().toStdString();
        }
    }
}

TEST(GatewayConfig, recipientsAreTakenAsWrittenInTheFormsTheirChannelSendsTo)
{
    QTemporaryDir dir;
    const GatewayConfig c = readGatewayConfig(writeConfig(dir, R"({"outbox": "o", "machines": {"M1": {
        "Mail 1": ["shift@plant.test", "first.last+night@mail-1.plant.example", "o'brien@x.test"],
        "SMS 1": ["+49 170 1234567", "0170-1234567", "+4917000001"]}}})"));
    // The addresses hold a dot, a plus, a hyphen and an apostrophe, which a check that is too
    // strict would refuse.
    EXPECT_EQ(c.recipients(QStringLiteral("P1"), QStringLiteral("M1"), QStringLiteral("Mail 1")).size(), 3);
    // Numbers keep their spaces and hyphens; nothing is normalised. The extra parentheses keep the
    // macro from splitting its arguments at the commas in the braces.
    EXPECT_EQ(c.recipients(QStringLiteral("P1"), QStringLiteral("M1"), QStringLiteral("SMS 1")),
              (QStringList{QStringLiteral("+49 170 1234567"), QStringLiteral("0170-1234567"),
                           QStringLiteral("+4917000001")}));
}

TEST(GatewayLog, controlCharactersAndTheBackslashAreWrittenAsEscapes)
{
    struct Case {
        const char* text;
        const char* shown;
    };
    for (const Case& c : {Case{"plain text, Öl 1.8 bar", "plain text, Öl 1.8 bar"}, Case{"two\nlines", "two\\nlines"},
                          Case{"a\r\tb", "a\\r\\tb"}, Case{"\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"},
                          Case{"C:\\n", "C:\\\\n"}, Case{"\xc2\x85next", "\\x85next"},
                          Case{"abc\xe2\x80\xae"
                               "fed",
                               "abc\\u202efed"},
                          Case{"line\xe2\x80\xa8sep", "line\\u2028sep"}, Case{"\x7f", "\\x7f"}}) {
        EXPECT_EQ(printable(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown)) << c.text;
    }
}

}  // namespace
}  // namespace tavro::testing

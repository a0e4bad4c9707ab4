// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/notify/gateway_config.h"

#include "platform/hmi/json_configuration.h"
#include "platform/hmi/variable_topics.h"
#include "src/shared/failure.h"
#include "apps/notify/postgres_connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSysInfo>
#include <QUrl>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <type_traits>

namespace tavro::notify {

// One address, name@domain, as SMTP's envelope and a header take it: nothing that could close
// the angle brackets, start a second address or a new line.
bool isMailAddress(const QString& address)
{
    // The local part is a chain of atoms joined by single dots, so "a.b@plant" matches while
    // "a..b@plant" and ".a@plant" do not. Domain labels begin and end with a letter or digit,
    // which lets "plant-1" through and stops "-plant". A domain without a dot is accepted. Quoted
    // local parts and non-ASCII letters are not.
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(\\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*"
                       "@[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*$"));
    // The length is tested first, so the pattern never runs over an overlong text.
    return address.size() <= 254 && pattern.match(address).hasMatch();
}

// A phone number in international or national form: an optional "+", then digits that blanks
// and hyphens may group.
bool isPhoneNumber(const QString& number)
{
    // Each blank or hyphen must have a digit after it: "+49 30-123" matches, "030--12" and "030-"
    // do not. Slashes, dots and parentheses are refused too.
    static const QRegularExpression pattern(QStringLiteral("^\\+?[0-9]+([ -][0-9]+)*$"));
    // The 32 characters count the plus sign and the separators as well as the digits.
    return number.size() <= 32 && pattern.match(number).hasMatch();
}

namespace {

// Retry times and counts are positive numbers; a count drops its fraction.
double positive(const hmi::JsonConfiguration& retry, const QString& key, double fallback)
{
    // Callers hand in the setting's present value as the fallback. An escalation step passes 0
    // instead, having checked beforehand that its key is there, since a 0 would be refused here.
    const double v = retry.number(key, fallback);
    if (v <= 0)
        throw retry.failure(key, QStringLiteral("must be a positive number of seconds"));
    return v;
}

// A language tag: "de", "en-GB", "ar".
bool isLanguageTag(const QString& tag)
{
    // Only the shape is checked, not whether the language exists: "xx" passes, "de_DE" fails on
    // its underscore and "german" on having more than three letters before any hyphen.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z]{2,3}(-[A-Za-z0-9]{2,8})*$"));
    return pattern.match(tag).hasMatch();
}

// The recipients under a key, each a mail address or phone number as the channel wants, as a text
// or as {"to", "name", "language"}; a wrong one is named by its key and place, so the message
// shows no address. The names and languages go into people, by address: one address is one
// person wherever it stands.
QStringList readRecipients(const hmi::JsonConfiguration& o, const QString& key, bool mail,
                           QHash<QString, Recipient>& people)
{
    // The raw value is looked at so that an absent key, which gives an empty list, differs from a
    // wrong one. A null counts as wrong, since it is there but is no array. The first bad item
    // throws, so one list yields one problem at a time; what earlier items put into people stays
    // there.
    const QJsonValue v = o.json().value(key);
    if (v.isUndefined())
        return {};
    if (!v.isArray())
        throw o.failure(key, QStringLiteral("must be a list of recipients"));
    QStringList out;
    const QJsonArray items = v.toArray();
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Places are counted from 1 in the message: the entry at index 0 is called "item 1". The
        // lambda returns the Failure and leaves the throwing to its caller.
        const auto wrong = [&](const QString& what) {
            return o.failure(key, QStringLiteral("item %1 %2").arg(i + 1).arg(what));
        };
        Recipient r;
        if (items[i].isString()) {
            r.address = items[i].toString();
        } else if (items[i].isObject()) {
            const QJsonObject item = items[i].toObject();
            // All keys are checked before any value is read. "comment" is skipped before the test
            // for text, so it may have another type here.
            for (auto it = item.begin(); it != item.end(); ++it) {
                if (it.key() == QLatin1String("comment"))
                    continue;
                if (it.key() != QLatin1String("to") && it.key() != QLatin1String("name") &&
                    it.key() != QLatin1String("language"))
                    throw wrong(QStringLiteral("has \"%1\", which is not a key here (to, name, language, comment)")
                                    .arg(it.key()));
                // Without this test a number under "to" or "name" would turn into an empty text in
                // toString() below, and the message would speak of a missing entry rather than a
                // wrong type.
                if (!it.value().isString())
                    throw wrong(QStringLiteral("\"%1\" must be a text").arg(it.key()));
            }
            // Only the name is trimmed. An address with a blank at either end is left as written
            // and fails the address check below.
            r.address = item.value(QLatin1String("to")).toString();
            r.name = item.value(QLatin1String("name")).toString().trimmed();
            r.language = item.value(QLatin1String("language")).toString();
            if (r.address.isEmpty())
                throw wrong(QStringLiteral("has no \"to\" (the mail address or phone number)"));
            // A name may be left out, but one that is given must say something: "  " trims to
            // nothing and is refused. The two categories cover control characters such as a line
            // feed and invisible format characters such as direction marks, neither of which would
            // show in a plain look at the name.
            if (item.contains(QLatin1String("name")) &&
                (r.name.isEmpty() || std::any_of(r.name.cbegin(), r.name.cend(), [](QChar c) {
                     return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
                 })))
                throw wrong(QStringLiteral("\"name\" must be a name, without control characters"));
            // Testing for the key rather than for a non-empty value means that "language": "" is
            // reported instead of being taken as no language.
            if (item.contains(QLatin1String("language")) && !isLanguageTag(r.language))
                throw wrong(QStringLiteral("\"language\" must be a language tag (de, en-GB, ar)"));
        } else {
            throw wrong(QStringLiteral("must be a mail address or phone number, or {\"to\", \"name\", \"language\"}"));
        }
        // Both forms of an item, plain text and object, meet here, so the address rules are the
        // same for either.
        if (mail ? !isMailAddress(r.address) : !isPhoneNumber(r.address))
            throw wrong(mail ? QStringLiteral("is not one mail address (name@domain)")
                             : QStringLiteral("is not a phone number (digits, an optional leading +, blanks or "
                                              "hyphens between)"));
        // A bare address neither conflicts with an earlier entry nor wipes its name. An entry with
        // either detail must match the earlier one in both: after {"to": x, "name": "Ana",
        // "language": "de"}, a plain x is fine, but {"to": x, "name": "Ana"} is refused because
        // its language is empty. Addresses are compared as written, so two spellings of one phone
        // number count as two recipients.
        if (!r.name.isEmpty() || !r.language.isEmpty()) {
            const auto known = people.constFind(r.address);
            if (known != people.constEnd() && (known->name != r.name || known->language != r.language))
                throw wrong(QStringLiteral("gives its recipient another name or language than an earlier entry of "
                                           "the same recipient"));
            people.insert(r.address, r);
        }
        // The order of the configuration is kept, and an address listed twice stays in the list
        // twice.
        out << r.address;
    }
    return out;
}

// Mail addresses and phone numbers of an entry that names both kinds ("Mail", "SMS").
void checkedRecipients(const hmi::JsonConfiguration& o, QStringList& mail, QStringList& sms,
                       QHash<QString, Recipient>& people)
{
    // Each list is assigned only after it was read whole. If "Mail" throws, "SMS" is not looked
    // at, so its problems show up only once "Mail" is right.
    mail = readRecipients(o, QStringLiteral("Mail"), true, people);
    sms = readRecipients(o, QStringLiteral("SMS"), false, people);
}

// "HH:MM", 00:00 to 24:00, as minutes after midnight.
int timeOfDay(const hmi::JsonConfiguration& o, const QString& key, int fallback)
{
    // The fallback is for an absent key only; a present but malformed time throws rather than
    // falling back to it.
    if (o.json().value(key).isUndefined())
        return fallback;
    static const QRegularExpression pattern(QStringLiteral("^([01][0-9]|2[0-4]):([0-5][0-9])$"));
    const auto m = pattern.match(o.text(key));
    // The pattern lets any minute follow 24, so the range test below has to cut that off: "06:30"
    // gives 390 and "24:00" gives 1440, while "24:30" gives 1470 and is refused. A text that does
    // not match becomes -1 and fails the same test.
    const int minutes = m.hasMatch() ? m.captured(1).toInt() * 60 + m.captured(2).toInt() : -1;
    if (minutes < 0 || minutes > 1440)
        throw o.failure(key, QStringLiteral("must be a time of day, HH:MM from 00:00 to 24:00"));
    return minutes;
}

// Packs the names under "days" into a bit mask for DutyShift::days, throwing at the first name it
// does not know.
std::uint8_t weekdays(const hmi::JsonConfiguration& o)
{
    // The position in this list is the bit number, Mon being bit 0 and Sun bit 6, so reordering it
    // would change what a mask means. "Mon" and "Wed" together give 1 | 4 = 5.
    static const QStringList names = {QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"),
                                      QStringLiteral("Thu"), QStringLiteral("Fri"), QStringLiteral("Sat"),
                                      QStringLiteral("Sun")};
    std::uint8_t days = 0;
    const QStringList given = o.texts(QStringLiteral("days"));
    for (const QString& d : given) {
        // The comparison is exact, so "mon" or "Monday" is refused. A day named twice sets the
        // same bit again and does no harm.
        const qsizetype i = names.indexOf(d);
        if (i < 0)
            throw o.failure(QStringLiteral("days"),
                            QStringLiteral("must name weekdays (Mon, Tue, Wed, Thu, Fri, Sat, Sun)"));
        days |= static_cast<std::uint8_t>(1u << i);
    }
    // An empty list goes through the loop without setting a bit; a shift without any day is
    // reported instead of being stored.
    if (days == 0)
        throw o.failure(QStringLiteral("days"), QStringLiteral("names no weekday"));
    return days;
}

// Collects every problem of a configuration rather than stopping at the first: what a wrong
// entry stands for keeps its default, so that the entries after it are checked too.
class Problems {
public:
    // Only a reference is held, so the list must outlive this object. That is also why the methods
    // can be const and still append: they change the caller's list, not a member's binding.
    explicit Problems(QStringList& lines) : lines_(lines) {}

    void add(const Failure& f) const { lines_ << f.description(); }

    // What read() returns, or an empty value when it throws.
    template <typename Read>
    std::invoke_result_t<Read> take(Read read) const
    {
        // The empty value is that of the type read() returns: an empty QString, a disengaged
        // optional, false, or 0 for a number. A number that failed therefore arrives as 0 and not
        // as the fallback that was passed in, which is why several callers lift or replace a 0
        // afterwards. Exceptions other than Failure pass through.
        try {
            return read();
        } catch (const Failure& f) {
            add(f);
            return {};
        }
    }

    template <typename Check>
    void run(Check check) const
    {
        // For checks that fill something in place. What the check did before it threw stays done
        // and the rest of it is skipped, so callers put the step that stores the result, such as a
        // push_back, last.
        try {
            check();
        } catch (const Failure& f) {
            add(f);
        }
    }

    // Each object may hold a "comment", a text or a list of texts that the gateway does not read.
    bool isComment(const hmi::JsonConfiguration& object, const QString& key) const
    {
        if (key != QLatin1String("comment"))
            return false;
        // A plain text is settled here, before the value is tried as a list.
        if (object.json().value(key).isString())
            return true;
        try {
            // The result is dropped; the call is made for the Failure it throws when the value is
            // no list of texts. That Failure is replaced by one that mentions both permitted
            // forms.
            object.texts(key);
        } catch (const Failure&) {
            add(object.failure(key, QStringLiteral("must be a text or a list of texts")));
        }
        // True even after a malformed comment was reported: the key itself is known, and a false
        // would make unknownKeys() report it a second time as misspelt.
        return true;
    }

    // A key the gateway does not know is a misspelt one: the entry it was meant to be would
    // otherwise be left out without a word.
    void unknownKeys(const hmi::JsonConfiguration& object, std::initializer_list<const char*> known) const
    {
        // The names are collected into a list because they serve twice, for the lookup and for the
        // message that tells which keys are possible.
        QStringList names;
        for (const char* name : known)
            names << QLatin1String(name);
        // Goes through all keys without stopping, so several misspelt ones in an object are
        // reported together. "comment" is dealt with by isComment() and need not be in the
        // caller's list.
        for (const QString& key : object.keys())
            if (!isComment(object, key) && !names.contains(key))
                add(object.failure(key, QStringLiteral("is not a key here (%1, comment)").arg(names.join(u", "))));
    }

private:
    QStringList& lines_;
};

// The shared outbox's database: its connection string (the password never in it), the file that
// holds the password, this gateway's name among the plant's, and the lease of a claim.
void readSharedOutbox(OutboxSettings& outbox, const hmi::JsonConfiguration& db, const QString& file,
                      const Problems& found)
{
    // Fills the settings in place and reports instead of throwing, so one wrong key does not keep
    // the others from being checked.
    found.unknownKeys(db, {"postgresql", "password_file", "gateway", "lease"});
    outbox.postgresql = found.take([&] { return db.text(QStringLiteral("postgresql")); });
    if (outbox.postgresql.isEmpty())
        found.add(db.failure(QStringLiteral("postgresql"), QStringLiteral("(the database's connection string) is "
                                                                          "missing")));
    else if (const auto problem = postgresProblem(outbox.postgresql))
        found.add(db.failure(QStringLiteral("postgresql"), *problem));
    // The key is optional: without it the password is left as it was and no problem is added.
    QString passwordFile = found.take([&] { return db.text(QStringLiteral("password_file")); });
    if (!passwordFile.isEmpty()) {
        // A relative path is taken from the configuration file's directory, not from the directory
        // the process was started in.
        if (QFileInfo(passwordFile).isRelative())
            passwordFile = QFileInfo(QFileInfo(file).absoluteDir(), passwordFile).absoluteFilePath();
        QFile f(passwordFile);
        // The permissions are looked at before the file is opened, so a file of mode 0640 is
        // reported and its content is not read at all. A file that does not exist has no
        // permission bits, passes this test and is reported by the failed open() instead. When
        // both succeed, only the first line counts, up to 4096 bytes, with its line end trimmed
        // off.
        if ((f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther)) != 0)
            found.add(
                db.failure(QStringLiteral("password_file"),
                           QStringLiteral("%1 may be read by others than its owner (chmod 600 it)").arg(passwordFile)));
        else if (!f.open(QIODevice::ReadOnly))
            found.add(db.failure(QStringLiteral("password_file"),
                                 QStringLiteral("%1 cannot be read: %2").arg(passwordFile, f.errorString())));
        else
            outbox.password = QString::fromUtf8(f.readLine(4096)).trimmed();
    }
    // Each gateway's claims are told apart by its name: two of one name would send each other's.
    outbox.gateway = found.take([&] { return db.text(QStringLiteral("gateway")); });
    // An empty name gets a message of its own, since isLoginName() would refuse it as well but
    // with words that hide that the key is missing.
    if (outbox.gateway.isEmpty())
        found.add(db.failure(QStringLiteral("gateway"),
                             QStringLiteral("(this gateway's name, its own among the plant's) is missing")));
    else if (!isLoginName(outbox.gateway))
        found.add(db.failure(QStringLiteral("gateway"),
                             QStringLiteral("is not a name of 1 to 64 letters, digits, \".\", \"_\" or \"-\"")));
    // Only the range is checked here. How the lease relates to "retry.timeout" is checked at the
    // end of readEntries(), because the retry settings are read after this: with a timeout of 30
    // s, a lease of 59 is refused there and 60 accepted.
    outbox.leaseSeconds =
        found.take([&] { return db.wholeNumber(QStringLiteral("lease"), outbox.leaseSeconds, 5, 3600); });
}

}  // namespace

bool isLoginName(const QString& name)
{
    // Leaving out "/" matters, because machine keys are split at it into panel and designation,
    // and a name that contained one would be cut in the wrong place. An empty name fails the lower
    // bound of 1.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9._-]{1,64}$"));
    return pattern.match(name).hasMatch();
}

// Gives back the key as the configuration spells it, not as the caller did; escalation() and the
// lookup in recipients() need that spelling, since they compare exactly. An empty text means the
// machine has no entry.
QString GatewayConfig::entry(const QString& panel, const QString& designation) const
{
    // The panel's own entry comes before the general one. With "Press 4" and "P1/Press 4"
    // configured, panel P1 asking for "press 4" gets "P1/Press 4", and panel P2 gets "Press 4".
    for (const QString& key : {panel + u'/' + designation, designation}) {
        // A scan rather than a lookup, because the keys are compared without regard to case. If
        // two keys differ in case only, the one met first wins.
        for (auto it = machines.begin(); it != machines.end(); ++it)
            if (it.key().compare(key, Qt::CaseInsensitive) == 0)
                return it.key();
    }
    return {};
}

// An unknown machine and an unknown list both give an empty list, so the caller cannot tell the
// two apart from the result. The list name must be spelt exactly, as in "Mail 1".
QStringList GatewayConfig::recipients(const QString& panel, const QString& designation, const QString& listName) const
{
    const QString found = entry(panel, designation);
    return found.isEmpty() ? QStringList() : machines.value(found).value(listName);
}

// Expects a key as entry() returns it. The reference points into this configuration and holds only
// while the configuration lives and its escalations are not changed.
const std::vector<EscalationStep>& GatewayConfig::escalation(const QString& entry) const
{
    // The method returns a reference, so a machine without a chain needs an empty one that
    // outlives the call.
    static const std::vector<EscalationStep> none;
    const auto it = escalations.constFind(entry);
    return it == escalations.constEnd() ? none : *it;
}

// Never fails: an address that no entry gave a name or language comes back as a Recipient made
// from the address alone.
Recipient GatewayConfig::recipient(const QString& address) const
{
    const auto known = people.constFind(address);
    return known == people.constEnd() ? Recipient(address) : *known;
}

QString GatewayConfig::stepName(const QString& entry, int step) const
{
    const auto& chain = escalation(entry);
    // Steps count from 1 and the vector from 0, so step 1 is chain[0]. The range is tested before
    // the index is used. In a chain of two, step 3 is out of range and gets the general name
    // below, as an unnamed step does.
    if (step >= 1 && step <= static_cast<int>(chain.size()) && !chain[static_cast<size_t>(step - 1)].name.isEmpty())
        return chain[static_cast<size_t>(step - 1)].name;
    return QStringLiteral("step %1").arg(step);
}

std::vector<Recipient> GatewayConfig::stepRecipients(const QString& entry, int step, Channel channel,
                                                     std::int64_t utcMs) const
{
    const auto& chain = escalation(entry);
    // A step outside the chain has no recipients, which also covers a machine without a chain,
    // where the size is 0.
    if (step < 1 || step > static_cast<int>(chain.size()))
        return {};
    const EscalationStep& s = chain[static_cast<size_t>(step - 1)];
    const bool mail = channel == Channel::Mail;
    // A step with a roster has no lists of its own, as readEntries() refuses both together. The
    // roster is asked for the given moment in the configured zone, so the same step can reach
    // different people at different times; the step's own lists do not depend on the time.
    const QStringList addresses = !s.roster.isEmpty() ? rosters.value(s.roster).onDuty(mail, utcMs, zone)
                                  : mail              ? s.mail
                                                      : s.sms;
    std::vector<Recipient> out;
    for (const QString& a : addresses)
        out.push_back(recipient(a));
    return out;
}

namespace {

// Each login reaches the broker with the rights of its own name only: a panel, a feed and the
// gateway that share a name share those rights, and a panel named like the gateway's own
// topic level writes beside its presence. Both names are told.
void checkLoginNames(const GatewayConfig& c, const QString& file, QStringList& problems)
{
    // An empty user name means the gateway has no login to clash with, and the comparisons with it
    // below are skipped.
    const QString gateway = c.broker.username;
    // Takes the second level of the presence filter, as "b" out of "a/b/c", so the reserved name
    // follows the topic definition instead of being written down here again.
    const QString presenceLevel = QString::fromLatin1(hmi::gatewayPresenceFilter()).section(u'/', 1, 1);
    QStringList panels;
    // Remembers the entry that named a panel first, for the messages. "access.panels" is gone
    // through before the machines, so a panel found in both is reported under "access.panels".
    QHash<QString, QString> whereFrom;
    for (const QString& p : c.access.panels) {
        panels << p;
        whereFrom.insert(p, QStringLiteral("\"access.panels\""));
    }
    for (auto it = c.machines.begin(); it != c.machines.end(); ++it) {
        // Everything before the last slash is the panel: "P1/Press 4" gives "P1". A key without a
        // slash, such as "Press 4", gives an empty text, as it belongs to no single panel, and is
        // left out.
        const QString p = it.key().section(u'/', 0, -2);
        if (!p.isEmpty() && !panels.contains(p)) {
            panels << p;
            whereFrom.insert(p, QStringLiteral("\"machines.%1\"").arg(it.key()));
        }
    }
    const auto problem = [&](const QString& what) { problems << QStringLiteral("%1: %2").arg(file, what); };
    // The two tests are independent, so one panel can be reported for both.
    for (const QString& p : panels) {
        if (!gateway.isEmpty() && p == gateway)
            problem(QStringLiteral("the panel %1 of %2 has the gateway's login \"broker.username\" %3 as its name: "
                                   "it would have the gateway's rights on the broker; give one of them another name")
                        .arg(p, whereFrom.value(p), gateway));
        if (p == presenceLevel)
            problem(QStringLiteral("the panel %1 of %2 is named like the gateway's presence topic %3: give the panel "
                                   "another name")
                        .arg(p, whereFrom.value(p), QString::fromLatin1(hmi::gatewayPresenceFilter())));
    }
    for (const QString& g : c.access.gateways)
        if (panels.contains(g) || c.access.feeds.contains(g))
            problem(QStringLiteral("the gateway %1 of \"access.gateways\" has the name of a %2: give one of them "
                                   "another name")
                        .arg(g, panels.contains(g) ? QStringLiteral("panel") : QStringLiteral("machine feed")));
    // Feeds are compared with the panels gathered above, including those known only from a machine
    // key, and then with the gateway's own login.
    for (const QString& f : c.access.feeds) {
        if (panels.contains(f))
            problem(QStringLiteral("the machine feed %1 of \"access.feeds\" has the name of the panel %1 of %2: a "
                                   "login is one or the other; give one of them another name")
                        .arg(f, whereFrom.value(f)));
        if (!gateway.isEmpty() && f == gateway)
            problem(QStringLiteral("the machine feed %1 of \"access.feeds\" has the gateway's login "
                                   "\"broker.username\" %2 as its name; give one of them another name")
                        .arg(f, gateway));
    }
}

// Reads the sections in an order that later ones rely on: rosters before machines, because an
// escalation step's roster must already be stored, and retry and acknowledgement before the
// closing checks that compare entries. People gather in one hash across rosters and machines, so a
// recipient named differently in two sections is noticed.
GatewayConfig readEntries(const QString& file, QStringList& problems)
{
    GatewayConfig c;
    const Problems found(problems);
    // The optional tells a file that could not be read, which leaves it disengaged, from one that
    // was. Without a root there is nothing further to check, and the defaults are returned with
    // that one problem.
    const auto root = found.take([&] { return std::optional(hmi::JsonConfiguration::read(file)); });
    if (!root)
        return c;
    found.unknownKeys(*root, {"broker", "outbox", "shared_outbox", "mail", "sms", "retry", "rate", "retention", "machines", "access",
                              "timezone", "rosters", "acknowledgement"});

    const auto broker = found.take([&] { return std::optional(root->object(QStringLiteral("broker"))); });
    if (broker) {
        found.unknownKeys(*broker, {"address", "username", "password", "tls", "keepalive", "reconnect"});
        // "tls" and "reconnect" are opened here only to find misspelt keys in them; the values are
        // left to readBrokerSettings() below, which gets the whole broker object.
        if (const auto tls = found.take([&] { return std::optional(broker->object(QStringLiteral("tls"))); }))
            found.unknownKeys(*tls, {"ca", "capath", "cert", "key"});
        if (const auto reconnect =
                found.take([&] { return std::optional(broker->object(QStringLiteral("reconnect"))); }))
            found.unknownKeys(*reconnect, {"min", "max"});
        found.run([&] { hmi::readBrokerSettings(c.broker, broker->json(), file); });
    }

    // Kept beside the text read from it, so that the check for a missing outbox below can tell an
    // absent or empty value from one of the wrong type.
    const QJsonValue outbox = root->json().value(QStringLiteral("outbox"));
    QString& outboxFile = c.outbox.file;
    outboxFile = found.take([&] { return root->text(QStringLiteral("outbox")); });
    // Goes by the key being there, even when its value is no object. A faulty "shared_outbox" is
    // thus reported for itself, and not also as a missing SQLite file.
    const bool shared = root->json().contains(QStringLiteral("shared_outbox"));
    if (shared) {
        if (const auto db = found.take([&] { return std::optional(root->object(QStringLiteral("shared_outbox"))); }))
            readSharedOutbox(c.outbox, *db, file, found);
        if (!outboxFile.isEmpty())
            found.add(root->failure(QStringLiteral("outbox"),
                                    QStringLiteral("is a SQLite file of one gateway, and shared_outbox the database "
                                                   "of several: give one")));
    }
    // Comes after readSharedOutbox(), which reports a missing name as a problem. Taking the host
    // name earlier would hide that.
    if (c.outbox.gateway.isEmpty())
        c.outbox.gateway = QSysInfo::machineHostName();
    // A number or list under "outbox" has already been reported when its text was read, so only a
    // text, a null or an absent key counts as missing here. A relative file is resolved against
    // the configuration's directory: "out.db" beside "/etc/notify/a.json" becomes
    // "/etc/notify/out.db".
    if (!shared && outboxFile.isEmpty() && (outbox.isString() || outbox.isUndefined() || outbox.isNull()))
        found.add(
            root->failure(QStringLiteral("outbox"), QStringLiteral("(the SQLite file of taken requests) is missing")));
    else if (!shared && QFileInfo(outboxFile).isRelative())
        outboxFile = QFileInfo(QFileInfo(file).absoluteDir(), outboxFile).absoluteFilePath();

    if (const auto mail = found.take([&] { return std::optional(root->object(QStringLiteral("mail"))); })) {
        found.unknownKeys(*mail, {"url", "from", "username", "password", "starttls", "ca", "connections"});
        c.mail.url = found.take([&] { return mail->text(QStringLiteral("url")); });
        c.mail.from = found.take([&] { return mail->text(QStringLiteral("from")); });
        c.mail.username = found.take([&] { return mail->text(QStringLiteral("username")); });
        c.mail.password = found.take([&] { return mail->text(QStringLiteral("password")); });
        c.mail.caFile = found.take([&] { return mail->text(QStringLiteral("ca")); });
        c.mail.startTls = found.take([&] { return mail->boolean(QStringLiteral("starttls"), false); });
        // The present value goes in as the fallback, so the default lives in the settings type and
        // not here.
        c.mail.connections =
            found.take([&] { return mail->wholeNumber(QStringLiteral("connections"), c.mail.connections, 1, 64); });
        if (!c.mail.url.isEmpty() && !c.mail.url.startsWith(QLatin1String("smtp://")) &&
            !c.mail.url.startsWith(QLatin1String("smtps://")))
            found.add(mail->failure(QStringLiteral("url"), QStringLiteral("must begin with smtp:// or smtps://")));
        // A sender is required only once there is a server to send to. A sender that is given is
        // checked for its form below even without a url.
        if (!c.mail.url.isEmpty() && c.mail.from.isEmpty())
            found.add(mail->failure(QStringLiteral("from"), QStringLiteral("(the sender's mail address) is missing")));
        if (!c.mail.from.isEmpty() && !isMailAddress(c.mail.from))
            found.add(mail->failure(QStringLiteral("from"), QStringLiteral("is not one mail address (name@domain)")));
    }

    if (const auto sms = found.take([&] { return std::optional(root->object(QStringLiteral("sms"))); })) {
        found.unknownKeys(*sms, {"url", "token", "command", "ca", "connections"});
        c.sms.url = found.take([&] { return sms->text(QStringLiteral("url")); });
        c.sms.token = found.take([&] { return sms->text(QStringLiteral("token")); });
        c.sms.caFile = found.take([&] { return sms->text(QStringLiteral("ca")); });
        c.sms.command = found.take([&] { return sms->texts(QStringLiteral("command")); });
        c.sms.connections =
            found.take([&] { return sms->wholeNumber(QStringLiteral("connections"), c.sms.connections, 1, 64); });
        // Naming both ways of sending is an error and naming neither is not. The Failure names the
        // section alone, since neither key is the wrong one by itself.
        if (!c.sms.url.isEmpty() && !c.sms.command.isEmpty())
            found.add(sms->failure(QStringLiteral("has both a url and a command; give one")));
        if (!c.sms.url.isEmpty() && !c.sms.url.startsWith(QLatin1String("http://")) &&
            !c.sms.url.startsWith(QLatin1String("https://")))
            found.add(sms->failure(QStringLiteral("url"), QStringLiteral("must begin with http:// or https://")));
    }

    if (const auto retry = found.take([&] { return std::optional(root->object(QStringLiteral("retry"))); })) {
        found.unknownKeys(*retry, {"first", "max", "attempts", "timeout"});
        RetrySettings& r = c.retry;
        r.firstSeconds = found.take([&] { return positive(*retry, QStringLiteral("first"), r.firstSeconds); });
        r.maxSeconds = found.take([&] { return positive(*retry, QStringLiteral("max"), r.maxSeconds); });
        // The cast cuts the fraction off after the check, so 3.7 attempts become 3.
        r.attempts =
            found.take([&] { return static_cast<int>(positive(*retry, QStringLiteral("attempts"), r.attempts)); });
        r.timeoutSeconds =
            found.take([&] { return static_cast<int>(positive(*retry, QStringLiteral("timeout"), r.timeoutSeconds)); });
    }

    // A value that failed comes out of take() as 0; the max() lifts it to 1, so a retention of no
    // days does not get into the settings even though the problem is already noted.
    c.retentionDays = std::max(
        1, found.take([&] { return root->wholeNumber(QStringLiteral("retention"), c.retentionDays, 1, 3650); }));

    if (const auto rate = found.take([&] { return std::optional(root->object(QStringLiteral("rate"))); })) {
        found.unknownKeys(*rate, {"requests", "seconds"});
        RateSettings& r = c.rate;
        r.requests = found.take([&] { return rate->wholeNumber(QStringLiteral("requests"), r.requests, 1, 100000); });
        r.seconds = found.take([&] { return rate->wholeNumber(QStringLiteral("seconds"), r.seconds, 1, 86400); });
        // As with the retention, a failed read leaves 0, and both halves of the rate are lifted to
        // 1.
        r.requests = std::max(r.requests, 1);
        r.seconds = std::max(r.seconds, 1);
    }

    if (const auto access = found.take([&] { return std::optional(root->object(QStringLiteral("access"))); })) {
        found.unknownKeys(*access, {"panels", "feeds", "gateways"});
        // The three lists have the same rules, so one loop reads them through pointers into the
        // settings. A name that breaks the rules is reported by its place but stays in the list,
        // so checkLoginNames() compares it as well.
        for (const auto& list : {std::pair{QStringLiteral("panels"), &c.access.panels},
                                 std::pair{QStringLiteral("feeds"), &c.access.feeds},
                                 std::pair{QStringLiteral("gateways"), &c.access.gateways}}) {
            const QString& key = list.first;
            QStringList* names = list.second;
            *names = found.take([&] { return access->texts(key); });
            for (qsizetype i = 0; i < names->size(); ++i)
                if (!isLoginName(names->at(i)))
                    found.add(access->failure(key, QStringLiteral("item %1 is not a login name (1 to 64 letters, "
                                                                  "digits, \".\", \"_\" or \"-\")")
                                                       .arg(i + 1)));
        }
    }

    const QString zone = found.take([&] { return root->text(QStringLiteral("timezone")); });
    if (!zone.isEmpty()) {
        c.zone = QTimeZone(zone.toUtf8());
        // An unknown zone is reported and then replaced by the system's, so that whatever works
        // with the zone later gets a valid one. Without a "timezone" the setting keeps its
        // default.
        if (!c.zone.isValid()) {
            found.add(root->failure(QStringLiteral("timezone"),
                                    QStringLiteral("is not a time zone this system knows (an IANA name such as "
                                                   "Europe/Berlin)")));
            c.zone = QTimeZone::systemTimeZone();
        }
    }

    if (const auto ack = found.take([&] { return std::optional(root->object(QStringLiteral("acknowledgement"))); })) {
        found.unknownKeys(*ack, {"listen", "url", "expiry", "webhook_token", "tls", "connections",
                                 "connections_per_client", "idle_timeout", "request_timeout", "connection_memory",
                                 "body_limit", "reply_misses", "lockout"});
        AcknowledgementSettings& a = c.acknowledgement;
        const QString listen = found.take([&] { return ack->text(QStringLiteral("listen")); });
        if (!listen.isEmpty()) {
            // Borrowed only for its parser of HOST:PORT. The port is set to 0 first, so that an
            // address without a port can be told from one that names it.
            hmi::BrokerSettings address;
            address.port = 0;
            // Caught here rather than by take(), so that the problem names "listen" and its form
            // instead of whatever the parser says about an address.
            try {
                hmi::setBrokerAddress(address, listen);
                a.host = address.host;
                a.port = address.port;
            } catch (const Failure&) {
                found.add(ack->failure(QStringLiteral("listen"), QStringLiteral("must be HOST:PORT")));
            }
            // The host is cleared after the report, so that no host without a usable port stays in
            // the settings.
            if (a.port <= 0 && !a.host.isEmpty()) {
                found.add(ack->failure(QStringLiteral("listen"), QStringLiteral("must be HOST:PORT with a port")));
                a.host.clear();
            }
        }
        a.url = found.take([&] { return ack->text(QStringLiteral("url")); });
        if (a.url.isEmpty() && a.enabled())
            a.url = QStringLiteral("%1://%2:%3")
                        .arg(ack->json().value(QLatin1String("tls")).isObject() ? QStringLiteral("https")
                                                                                : QStringLiteral("http"),
                             a.host)
                        .arg(a.port);
        while (a.url.endsWith(u'/'))
            a.url.chop(1);
        if (!a.url.isEmpty() && !a.url.startsWith(QLatin1String("http://")) &&
            !a.url.startsWith(QLatin1String("https://")))
            found.add(ack->failure(QStringLiteral("url"), QStringLiteral("must begin with http:// or https://")));
        if (!a.enabled() && ack->json().contains(QLatin1String("url")))
            found.add(ack->failure(QStringLiteral("listen"), QStringLiteral("(HOST:PORT of the endpoint) is missing")));
        // A link that expires at once is no link, and one that works for months outlives the fault.
        a.expirySeconds = found.take(
            [&] { return ack->wholeNumber(QStringLiteral("expiry"), a.expirySeconds, minimumExpiry, maximumExpiry); });
        // The lower bound is not used here as it is for the other numbers: a failed expiry goes
        // back to the default, taken from a freshly made settings object, because a has already
        // been overwritten with 0.
        if (a.expirySeconds == 0)
            a.expirySeconds = AcknowledgementSettings().expirySeconds;
        a.webhookToken = found.take([&] { return ack->text(QStringLiteral("webhook_token")); });
        // Reads one bounded number in place, the present value being its own fallback. The 0 of a
        // failed read cannot be mistaken for a given one, because each lower bound below is at
        // least 1, and it is replaced by that bound.
        const auto whole = [&](const char* key, int& value, int low, int high) {
            value = found.take([&] { return ack->wholeNumber(QLatin1String(key), value, low, high); });
            if (value == 0)
                value = low;
        };
        whole("connections", a.connections, 1, 4096);
        whole("connections_per_client", a.connectionsPerClient, 1, 4096);
        whole("idle_timeout", a.idleTimeoutSeconds, 1, 3600);
        whole("request_timeout", a.requestTimeoutSeconds, 1, 3600);
        whole("connection_memory", a.connectionMemory, 4096, 1048576);
        whole("body_limit", a.bodyLimit, 256, 1048576);
        whole("reply_misses", a.replyMisses, 1, 100);
        whole("lockout", a.lockoutSeconds, 1, 3600);
        if (const auto tls = found.take([&] { return std::optional(ack->object(QStringLiteral("tls"))); })) {
            found.unknownKeys(*tls, {"cert", "key"});
            a.tlsCertificate = found.take([&] { return tls->text(QStringLiteral("cert")); });
            a.tlsKey = found.take([&] { return tls->text(QStringLiteral("key")); });
            // True when exactly one of the two is given, and the message names the other. Neither
            // is fine and means plain HTTP.
            if (a.tlsCertificate.isEmpty() != a.tlsKey.isEmpty())
                found.add(tls->failure(a.tlsKey.isEmpty() ? QStringLiteral("key") : QStringLiteral("cert"),
                                       QStringLiteral("is missing; HTTPS needs both the certificate and its key")));
            for (QString* pem : {&a.tlsCertificate, &a.tlsKey})
                if (!pem->isEmpty() && QFileInfo(*pem).isRelative())
                    *pem = QFileInfo(QFileInfo(file).absoluteDir(), *pem).absoluteFilePath();
            // Half a pair is dropped altogether. From here on the two are both set or both empty,
            // so the test for TLS below can look at the certificate alone.
            if (a.tlsCertificate.isEmpty() || a.tlsKey.isEmpty())
                a.tlsCertificate.clear(), a.tlsKey.clear();
        }
        // An https link to an endpoint that speaks plain HTTP on the same port fails for every
        // recipient, and the way round it sends tokens in clear: TLS is the endpoint's, or a
        // reverse proxy's on another port.
        if (a.enabled()) {
            const QUrl link(a.url);
            const bool https = link.scheme() == QLatin1String("https");
            const bool ownTls = !a.tlsCertificate.isEmpty();
            if (https && !ownTls && link.port(443) == a.port)
                found.add(ack->failure(QStringLiteral("url"),
                                       QStringLiteral("is https:// on the port the endpoint listens on, but the "
                                                      "endpoint speaks plain HTTP: give \"acknowledgement.tls\" "
                                                      "{cert, key}, or put a reverse proxy with TLS on another port "
                                                      "(README)")));
            // The reverse case, with 80 as the port of a link that names none. An http link to a
            // port other than the endpoint's is accepted.
            if (!https && ownTls && link.scheme() == QLatin1String("http") && link.port(80) == a.port)
                found.add(ack->failure(QStringLiteral("url"),
                                       QStringLiteral("is http:// but the endpoint speaks HTTPS "
                                                      "(\"acknowledgement.tls\"): the links must be https://")));
        }
    }

    if (const auto rosters = found.take([&] { return std::optional(root->object(QStringLiteral("rosters"))); })) {
        for (const QString& name : rosters->keys()) {
            if (found.isComment(*rosters, name))
                continue;
            const auto roster = found.take([&] { return std::optional(rosters->object(name)); });
            // A roster that is no object is not stored, so a step that names it is reported later
            // as well.
            if (!roster)
                continue;
            found.unknownKeys(*roster, {"shifts", "exceptions"});
            DutyRoster r;
            for (const auto& shift : found.take([&] { return roster->objects(QStringLiteral("shifts")); })) {
                found.unknownKeys(shift, {"days", "from", "to", "Mail", "SMS"});
                DutyShift d;
                // The shift is stored last, after all its parts were read, so a faulty one is left
                // out whole. Only its first problem is reported, but the shifts after it are still
                // checked.
                found.run([&] {
                    d.days = weekdays(shift);
                    d.fromMinute = timeOfDay(shift, QStringLiteral("from"), 0);
                    // With neither "from" nor "to", a shift covers minutes 0 to 1440, the whole
                    // day.
                    d.toMinute = timeOfDay(shift, QStringLiteral("to"), 1440);
                    checkedRecipients(shift, d.mail, d.sms, c.people);
                    r.shifts.push_back(d);
                });
            }
            for (const auto& exception : found.take([&] { return roster->objects(QStringLiteral("exceptions")); })) {
                found.unknownKeys(exception, {"date", "from", "to", "Mail", "SMS"});
                DutyException e;
                found.run([&] {
                    e.date = QDate::fromString(exception.text(QStringLiteral("date")), Qt::ISODate);
                    // A day that the calendar lacks, such as 2026-02-30, gives an invalid date and
                    // is refused like a malformed text.
                    if (!e.date.isValid())
                        throw exception.failure(QStringLiteral("date"), QStringLiteral("must be a date, YYYY-MM-DD"));
                    e.fromMinute = timeOfDay(exception, QStringLiteral("from"), 0);
                    e.toMinute = timeOfDay(exception, QStringLiteral("to"), 1440);
                    checkedRecipients(exception, e.mail, e.sms, c.people);
                    r.exceptions.push_back(e);
                });
            }
            // Stored even if some of its shifts or exceptions were left out, so that steps naming
            // this roster are not reported too.
            c.rosters.insert(name, r);
        }
    }

    const auto machines = found.take([&] { return std::optional(root->object(QStringLiteral("machines"))); });
    // Leaves before the closing checks on the escalation chains and the lease, so their problems
    // appear only once "machines" can be read.
    if (!machines)
        return c;
    static const QStringList lists = {QStringLiteral("SMS 1"), QStringLiteral("SMS 2"), QStringLiteral("Mail 1"),
                                      QStringLiteral("Mail 2")};
    for (const QString& designation : machines->keys()) {
        if (found.isComment(*machines, designation))
            continue;
        const auto machine = found.take([&] { return std::optional(machines->object(designation)); });
        if (!machine)
            continue;
        QHash<QString, QStringList> byList;
        for (const QString& list : machine->keys()) {
            if (found.isComment(*machine, list))
                continue;
            // "escalation" stands among the recipient lists in the file but is kept apart, under
            // the same key in escalations, so it must not reach the check of list names below.
            if (list == QLatin1String("escalation")) {
                std::vector<EscalationStep> chain;
                for (const auto& step : found.take([&] { return machine->objects(list); })) {
                    found.unknownKeys(step, {"name", "after", "Mail", "SMS", "roster"});
                    EscalationStep e;
                    found.run([&] {
                        // Tested on its own because positive() would otherwise get the fallback 0
                        // and complain about a value nobody wrote.
                        if (!step.json().contains(QLatin1String("after")))
                            throw step.failure(QStringLiteral("after"),
                                               QStringLiteral("(seconds without acknowledgement) is missing"));
                        e.afterSeconds = positive(step, QStringLiteral("after"), 0);
                        e.name = step.text(QStringLiteral("name")).trimmed();
                        if (step.json().contains(QLatin1String("name")) &&
                            (e.name.isEmpty() || std::any_of(e.name.cbegin(), e.name.cend(), [](QChar c) {
                                 return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
                             })))
                            throw step.failure(QStringLiteral("name"),
                                               QStringLiteral("must be a name, without control characters"));
                        checkedRecipients(step, e.mail, e.sms, c.people);
                        e.roster = step.text(QStringLiteral("roster"));
                        // Looks at the rosters read above; the name must match exactly.
                        if (!e.roster.isEmpty() && !c.rosters.contains(e.roster))
                            throw step.failure(QStringLiteral("roster"),
                                               QStringLiteral("names no roster of \"rosters\""));
                        // Together with the next check this leaves exactly two forms of a step: a
                        // roster alone, or at least one mail address or phone number of its own.
                        // stepRecipients() relies on that when it chooses by the roster.
                        if (!e.roster.isEmpty() && !(e.mail.isEmpty() && e.sms.isEmpty()))
                            throw step.failure(QStringLiteral("has both a roster and recipients; give one"));
                        if (e.roster.isEmpty() && e.mail.isEmpty() && e.sms.isEmpty())
                            throw step.failure(QStringLiteral("names no recipient and no roster"));
                        chain.push_back(e);
                    });
                }
                // Stored even when no step came through, so the closing check that a chain needs
                // the endpoint still applies to this machine.
                c.escalations.insert(designation, chain);
                continue;
            }
            if (!lists.contains(list)) {
                found.add(machine->failure(
                    list, QStringLiteral("is not a recipient list (SMS 1, SMS 2, Mail 1, Mail 2) or escalation")));
                continue;
            }
            // The name is one of the four by now, so its beginning is enough to tell mail
            // addresses from phone numbers.
            const QStringList recipients = found.take(
                [&] { return readRecipients(*machine, list, list.startsWith(QLatin1String("Mail")), c.people); });
            // toArray() gives an empty array for a value of another type too. The second half of
            // the condition keeps that case out, as readRecipients() has already reported it.
            if (machine->json().value(list).toArray().isEmpty() && machine->json().value(list).isArray())
                found.add(machine->failure(list, QStringLiteral("names no recipient")));
            byList.insert(list, recipients);
        }
        c.machines.insert(designation, byList);
        // A panel's own entry with a list of panels that lacks it: that panel has no login.
        const QString panel = designation.section(u'/', 0, -2);
        // An empty "access.panels" switches the check off. With only "P2" listed, the entry
        // "P1/Press 4" is reported, while "Press 4" names no panel and passes.
        if (!panel.isEmpty() && !c.access.panels.isEmpty() && !c.access.panels.contains(panel))
            found.add(machines->failure(
                designation, QStringLiteral("names the panel %1, which \"access.panels\" lacks").arg(panel)));
    }
    // Without the endpoint nobody can acknowledge, and every chain would run to its end.
    if (!c.escalations.isEmpty() && !c.acknowledgement.enabled())
        found.run([&] {
            // Thrown inside run() rather than added directly, because fetching the section in
            // order to name its key can itself throw, and that Failure is then noted instead.
            throw root->object(QStringLiteral("acknowledgement"))
                .failure(QStringLiteral("listen"),
                         QStringLiteral("(HOST:PORT of the endpoint) is missing, and the escalation chains need it"));
        });
    // A claim outlives the attempts under way, so that no other gateway takes a delivery that is
    // still being sent.
    if (c.outbox.shared() && c.outbox.leaseSeconds < 2 * c.retry.timeoutSeconds)
        found.add(
            root->object(QStringLiteral("shared_outbox"))
                .failure(
                    QStringLiteral("lease"),
                    QStringLiteral("must be at least twice \"retry.timeout\" (%1 s)").arg(c.retry.timeoutSeconds)));
    return c;
}

}  // namespace

// Appends to the list without clearing it and returns the configuration even when problems were
// found, so the caller must look at the list before using the result. The names are checked
// second, as they compare entries from several sections.
GatewayConfig readGatewayConfig(const QString& file, QStringList& problems)
{
    GatewayConfig c = readEntries(file, problems);
    checkLoginNames(c, file, problems);
    return c;
}

// Gives warnings, not problems: nothing here throws or changes the configuration. The shared
// outbox's password is not among the secrets, because it stands in a file of its own whose
// permissions are checked while reading.
QStringList readableSecrets(const GatewayConfig& c, const QString& file)
{
    QStringList held;
    // Collects the names of the keys, not their values, so the warning can be logged without
    // showing a secret.
    const auto holds = [&](const QString& value, const char* key) {
        if (!value.isEmpty())
            held << QLatin1String(key);
    };
    holds(c.broker.password, "broker.password");
    holds(c.mail.password, "mail.password");
    holds(c.sms.token, "sms.token");
    holds(c.acknowledgement.webhookToken, "acknowledgement.webhook_token");
    QStringList warnings;
    const auto othersRead = [](const QString& path) {
        // Either read bit is enough: mode 0640 and mode 0604 both count, 0600 does not.
        return (QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther)) != 0;
    };
    if (!held.isEmpty() && othersRead(file))
        warnings << QStringLiteral("%1: holds secrets (%2) and other users may read it: chmod 600 it, or give it to "
                                   "the service as a credential (LoadCredential=, README)")
                        .arg(file, held.join(QLatin1String(", ")));
    // The key is a file of its own, so it is checked even when the configuration holds no secret.
    // A key file that does not exist brings no warning here.
    if (!c.acknowledgement.tlsKey.isEmpty() && QFileInfo::exists(c.acknowledgement.tlsKey) &&
        othersRead(c.acknowledgement.tlsKey))
        warnings << QStringLiteral("%1: the endpoint's TLS key (\"acknowledgement.tls.key\") may be read by other "
                                   "users: chmod 600 it, or give it to the service as a credential")
                        .arg(c.acknowledgement.tlsKey);
    return warnings;
}

// The strict form of the call above: either a configuration without any problem, or one Failure
// that carries all of them, a line each, so that they can be corrected in one go.
GatewayConfig readGatewayConfig(const QString& file)
{
    QStringList problems;
    GatewayConfig c = readGatewayConfig(file, problems);
    if (!problems.isEmpty())
        throw Failure(TypeMismatch, problems.join(u'\n'), QStringLiteral("Tavro.Configuration"));
    return c;
}

}  // namespace tavro::notify

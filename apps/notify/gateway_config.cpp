#include "apps/notify/gateway_config.h"

#include "platform/hmi/json_configuration.h"
#include "src/shared/failure.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>

#include <cmath>
#include <initializer_list>
#include <optional>
#include <type_traits>

namespace tavro::notify {

namespace {

// Retry times and counts are positive numbers; a count drops its fraction.
double positive(const hmi::JsonConfiguration& retry, const QString& key, double fallback)
{
    const double v = retry.number(key, fallback);
    if (v <= 0)
        throw retry.failure(key, QStringLiteral("must be a positive number of seconds"));
    return v;
}

// Connections to a peer at once: a whole number from 1 to 64.
int connections(const hmi::JsonConfiguration& channel, int fallback)
{
    const double v = channel.number(QStringLiteral("connections"), fallback);
    if (v < 1 || v > 64 || v != std::floor(v))
        throw channel.failure(QStringLiteral("connections"), QStringLiteral("must be a whole number from 1 to 64"));
    return static_cast<int>(v);
}

// One address, name@domain, as SMTP's envelope and a header take it: nothing that could close
// the angle brackets, start a second address or a new line.
bool isMailAddress(const QString& address)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(\\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*"
                       "@[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*$"));
    return address.size() <= 254 && pattern.match(address).hasMatch();
}

// A phone number in international or national form: an optional "+", then digits that blanks
// and hyphens may group.
bool isPhoneNumber(const QString& number)
{
    static const QRegularExpression pattern(QStringLiteral("^\\+?[0-9]+([ -][0-9]+)*$"));
    return number.size() <= 32 && pattern.match(number).hasMatch();
}

// The recipients of one list, each checked for what its channel sends to; a wrong one is named by
// its list and place, so the message shows no address.
QStringList recipientList(const hmi::JsonConfiguration& machine, const QString& list)
{
    const QStringList recipients = machine.texts(list);
    const bool mail = list.startsWith(QLatin1String("Mail"));
    for (qsizetype i = 0; i < recipients.size(); ++i) {
        if (mail ? !isMailAddress(recipients[i]) : !isPhoneNumber(recipients[i]))
            throw machine.failure(list, mail
                                            ? QStringLiteral("item %1 is not one mail address (name@domain)").arg(i + 1)
                                            : QStringLiteral("item %1 is not a phone number (digits, an optional "
                                                             "leading +, blanks or hyphens between)")
                                                  .arg(i + 1));
    }
    return recipients;
}

// Collects every problem of a configuration rather than stopping at the first: what a wrong
// entry stands for keeps its default, so that the entries after it are checked too.
class Problems {
public:
    explicit Problems(QStringList& lines) : lines_(lines) {}

    void add(const Failure& f) const { lines_ << f.description(); }

    // What read() returns, or an empty value when it throws.
    template <typename Read>
    std::invoke_result_t<Read> take(Read read) const
    {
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
        if (object.json().value(key).isString())
            return true;
        try {
            object.texts(key);
        } catch (const Failure&) {
            add(object.failure(key, QStringLiteral("must be a text or a list of texts")));
        }
        return true;
    }

    // A key the gateway does not know is a misspelt one: the entry it was meant to be would
    // otherwise be left out without a word.
    void unknownKeys(const hmi::JsonConfiguration& object, std::initializer_list<const char*> known) const
    {
        QStringList names;
        for (const char* name : known)
            names << QLatin1String(name);
        for (const QString& key : object.keys())
            if (!isComment(object, key) && !names.contains(key))
                add(object.failure(key, QStringLiteral("is not a key here (%1, comment)").arg(names.join(u", "))));
    }

private:
    QStringList& lines_;
};

}  // namespace

QStringList GatewayConfig::recipients(const QString& panel, const QString& designation, const QString& listName) const
{
    for (const QString& key : {panel + u'/' + designation, designation}) {
        for (auto it = machines.begin(); it != machines.end(); ++it)
            if (it.key().compare(key, Qt::CaseInsensitive) == 0)
                return it.value().value(listName);
    }
    return {};
}

GatewayConfig readGatewayConfig(const QString& file, QStringList& problems)
{
    GatewayConfig c;
    const Problems found(problems);
    const auto root = found.take([&] { return std::optional(hmi::JsonConfiguration::read(file)); });
    if (!root)
        return c;
    found.unknownKeys(*root, {"broker", "outbox", "mail", "sms", "retry", "machines"});

    const auto broker = found.take([&] { return std::optional(root->object(QStringLiteral("broker"))); });
    if (broker) {
        found.unknownKeys(*broker, {"address", "username", "password", "tls", "keepalive", "reconnect"});
        if (const auto tls = found.take([&] { return std::optional(broker->object(QStringLiteral("tls"))); }))
            found.unknownKeys(*tls, {"ca", "capath", "cert", "key"});
        if (const auto reconnect =
                found.take([&] { return std::optional(broker->object(QStringLiteral("reconnect"))); }))
            found.unknownKeys(*reconnect, {"min", "max"});
        found.run([&] { hmi::readBrokerSettings(c.broker, broker->json(), file); });
    }

    const QJsonValue outbox = root->json().value(QStringLiteral("outbox"));
    c.outbox = found.take([&] { return root->text(QStringLiteral("outbox")); });
    if (c.outbox.isEmpty() && (outbox.isString() || outbox.isUndefined() || outbox.isNull()))
        found.add(
            root->failure(QStringLiteral("outbox"), QStringLiteral("(the SQLite file of taken requests) is missing")));
    else if (!c.outbox.isEmpty() && QFileInfo(c.outbox).isRelative())
        c.outbox = QFileInfo(QFileInfo(file).absoluteDir(), c.outbox).absoluteFilePath();

    if (const auto mail = found.take([&] { return std::optional(root->object(QStringLiteral("mail"))); })) {
        found.unknownKeys(*mail, {"url", "from", "username", "password", "starttls", "ca", "connections"});
        c.mail.url = found.take([&] { return mail->text(QStringLiteral("url")); });
        c.mail.from = found.take([&] { return mail->text(QStringLiteral("from")); });
        c.mail.username = found.take([&] { return mail->text(QStringLiteral("username")); });
        c.mail.password = found.take([&] { return mail->text(QStringLiteral("password")); });
        c.mail.caFile = found.take([&] { return mail->text(QStringLiteral("ca")); });
        c.mail.startTls = found.take([&] { return mail->boolean(QStringLiteral("starttls"), false); });
        c.mail.connections = found.take([&] { return connections(*mail, c.mail.connections); });
        if (!c.mail.url.isEmpty() && !c.mail.url.startsWith(QLatin1String("smtp://")) &&
            !c.mail.url.startsWith(QLatin1String("smtps://")))
            found.add(mail->failure(QStringLiteral("url"), QStringLiteral("must begin with smtp:// or smtps://")));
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
        c.sms.connections = found.take([&] { return connections(*sms, c.sms.connections); });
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
        r.attempts =
            found.take([&] { return static_cast<int>(positive(*retry, QStringLiteral("attempts"), r.attempts)); });
        r.timeoutSeconds =
            found.take([&] { return static_cast<int>(positive(*retry, QStringLiteral("timeout"), r.timeoutSeconds)); });
    }

    const auto machines = found.take([&] { return std::optional(root->object(QStringLiteral("machines"))); });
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
            if (!lists.contains(list)) {
                found.add(
                    machine->failure(list, QStringLiteral("is not a recipient list (SMS 1, SMS 2, Mail 1, Mail 2)")));
                continue;
            }
            const QStringList recipients = found.take([&] { return recipientList(*machine, list); });
            if (machine->json().value(list).toArray().isEmpty() && machine->json().value(list).isArray())
                found.add(machine->failure(list, QStringLiteral("names no recipient")));
            byList.insert(list, recipients);
        }
        c.machines.insert(designation, byList);
    }
    return c;
}

GatewayConfig readGatewayConfig(const QString& file)
{
    QStringList problems;
    GatewayConfig c = readGatewayConfig(file, problems);
    if (!problems.isEmpty())
        throw Failure(TypeMismatch, problems.join(u'\n'), QStringLiteral("Tavro.Configuration"));
    return c;
}

}  // namespace tavro::notify

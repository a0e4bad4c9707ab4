#include "apps/notify/gateway_config.h"

#include "platform/hmi/json_configuration.h"
#include "src/shared/failure.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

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

GatewayConfig readGatewayConfig(const QString& file)
{
    const hmi::JsonConfiguration root = hmi::JsonConfiguration::read(file);
    GatewayConfig c;
    hmi::readBrokerSettings(c.broker, root.object(QStringLiteral("broker")).json(), file);

    c.outbox = root.text(QStringLiteral("outbox"));
    if (c.outbox.isEmpty())
        throw root.failure(QStringLiteral("outbox"), QStringLiteral("(the SQLite file of taken requests) is missing"));
    if (QFileInfo(c.outbox).isRelative())
        c.outbox = QFileInfo(QFileInfo(file).absoluteDir(), c.outbox).absoluteFilePath();

    const hmi::JsonConfiguration mail = root.object(QStringLiteral("mail"));
    c.mail.url = mail.text(QStringLiteral("url"));
    c.mail.from = mail.text(QStringLiteral("from"));
    c.mail.username = mail.text(QStringLiteral("username"));
    c.mail.password = mail.text(QStringLiteral("password"));
    c.mail.caFile = mail.text(QStringLiteral("ca"));
    c.mail.startTls = mail.boolean(QStringLiteral("starttls"), false);
    if (!c.mail.url.isEmpty() && !c.mail.url.startsWith(QLatin1String("smtp://")) &&
        !c.mail.url.startsWith(QLatin1String("smtps://")))
        throw mail.failure(QStringLiteral("url"), QStringLiteral("must begin with smtp:// or smtps://"));
    if (!c.mail.url.isEmpty() && c.mail.from.isEmpty())
        throw mail.failure(QStringLiteral("from"), QStringLiteral("is missing"));
    if (!c.mail.from.isEmpty() && !isMailAddress(c.mail.from))
        throw mail.failure(QStringLiteral("from"), QStringLiteral("is not one mail address (name@domain)"));

    const hmi::JsonConfiguration sms = root.object(QStringLiteral("sms"));
    c.sms.url = sms.text(QStringLiteral("url"));
    c.sms.token = sms.text(QStringLiteral("token"));
    c.sms.caFile = sms.text(QStringLiteral("ca"));
    c.sms.command = sms.texts(QStringLiteral("command"));
    if (!c.sms.url.isEmpty() && !c.sms.command.isEmpty())
        throw sms.failure(QStringLiteral("has both a url and a command; give one"));
    if (!c.sms.url.isEmpty() && !c.sms.url.startsWith(QLatin1String("http://")) &&
        !c.sms.url.startsWith(QLatin1String("https://")))
        throw sms.failure(QStringLiteral("url"), QStringLiteral("must begin with http:// or https://"));

    const hmi::JsonConfiguration retry = root.object(QStringLiteral("retry"));
    c.retry.firstSeconds = positive(retry, QStringLiteral("first"), c.retry.firstSeconds);
    c.retry.maxSeconds = positive(retry, QStringLiteral("max"), c.retry.maxSeconds);
    c.retry.attempts = static_cast<int>(positive(retry, QStringLiteral("attempts"), c.retry.attempts));
    c.retry.timeoutSeconds = static_cast<int>(positive(retry, QStringLiteral("timeout"), c.retry.timeoutSeconds));

    const hmi::JsonConfiguration machines = root.object(QStringLiteral("machines"));
    static const QStringList lists = {QStringLiteral("SMS 1"), QStringLiteral("SMS 2"), QStringLiteral("Mail 1"),
                                      QStringLiteral("Mail 2")};
    for (const QString& designation : machines.keys()) {
        const hmi::JsonConfiguration machine = machines.object(designation);
        QHash<QString, QStringList> byList;
        for (const QString& list : machine.keys()) {
            if (!lists.contains(list))
                throw machine.failure(list, QStringLiteral("is not a recipient list (SMS 1, SMS 2, Mail 1, Mail 2)"));
            byList.insert(list, recipientList(machine, list));
        }
        c.machines.insert(designation, byList);
    }
    return c;
}

}  // namespace tavro::notify

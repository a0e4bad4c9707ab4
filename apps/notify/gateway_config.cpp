#include "apps/notify/gateway_config.h"

#include "src/shared/failure.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace tavro::notify {

namespace {

Failure bad(const QString& file, const QString& what)
{
    return Failure(TypeMismatch, QStringLiteral("%1: %2").arg(file, what), QStringLiteral("Tavro.Notify"));
}

QString text(const QJsonObject& o, const char* key, const QString& file, const QString& where)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return QString();
    if (!v.isString())
        throw bad(file, QStringLiteral("%1.%2 must be a text").arg(where, QLatin1String(key)));
    return v.toString();
}

QStringList texts(const QJsonValue& v, const QString& file, const QString& where)
{
    if (!v.isArray())
        throw bad(file, QStringLiteral("%1 must be a list of texts").arg(where));
    QStringList out;
    for (const QJsonValue& item : v.toArray()) {
        if (!item.isString() || item.toString().isEmpty())
            throw bad(file, QStringLiteral("%1 must be a list of texts").arg(where));
        out << item.toString();
    }
    return out;
}

double seconds(const QJsonObject& o, const char* key, double fallback, const QString& file)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return fallback;
    if (!v.isDouble() || v.toDouble() <= 0)
        throw bad(file, QStringLiteral("retry.%1 must be a positive number of seconds").arg(QLatin1String(key)));
    return v.toDouble();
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
    const QJsonObject root = hmi::readConfigurationFile(file);
    GatewayConfig c;
    hmi::readBrokerSettings(c.broker, root.value(QLatin1String("broker")).toObject(), file);

    c.outbox = text(root, "outbox", file, QStringLiteral("configuration"));
    if (c.outbox.isEmpty())
        throw bad(file, QStringLiteral("\"outbox\" (the SQLite file of taken requests) is missing"));
    if (QFileInfo(c.outbox).isRelative())
        c.outbox = QFileInfo(QFileInfo(file).absoluteDir(), c.outbox).absoluteFilePath();

    const QJsonObject mail = root.value(QLatin1String("mail")).toObject();
    c.mail.url = text(mail, "url", file, QStringLiteral("mail"));
    c.mail.from = text(mail, "from", file, QStringLiteral("mail"));
    c.mail.username = text(mail, "username", file, QStringLiteral("mail"));
    c.mail.password = text(mail, "password", file, QStringLiteral("mail"));
    c.mail.caFile = text(mail, "ca", file, QStringLiteral("mail"));
    c.mail.startTls = mail.value(QLatin1String("starttls")).toBool(false);
    if (!c.mail.url.isEmpty() && !c.mail.url.startsWith(QLatin1String("smtp://")) &&
        !c.mail.url.startsWith(QLatin1String("smtps://")))
        throw bad(file, QStringLiteral("mail.url must begin with smtp:// or smtps://"));
    if (!c.mail.url.isEmpty() && c.mail.from.isEmpty())
        throw bad(file, QStringLiteral("mail.from is missing"));

    const QJsonObject sms = root.value(QLatin1String("sms")).toObject();
    c.sms.url = text(sms, "url", file, QStringLiteral("sms"));
    c.sms.token = text(sms, "token", file, QStringLiteral("sms"));
    c.sms.caFile = text(sms, "ca", file, QStringLiteral("sms"));
    if (sms.contains(QLatin1String("command")))
        c.sms.command = texts(sms.value(QLatin1String("command")), file, QStringLiteral("sms.command"));
    if (!c.sms.url.isEmpty() && !c.sms.command.isEmpty())
        throw bad(file, QStringLiteral("sms has both a url and a command; give one"));
    if (!c.sms.url.isEmpty() && !c.sms.url.startsWith(QLatin1String("http://")) &&
        !c.sms.url.startsWith(QLatin1String("https://")))
        throw bad(file, QStringLiteral("sms.url must begin with http:// or https://"));

    const QJsonObject retry = root.value(QLatin1String("retry")).toObject();
    c.retry.firstSeconds = seconds(retry, "first", c.retry.firstSeconds, file);
    c.retry.maxSeconds = seconds(retry, "max", c.retry.maxSeconds, file);
    c.retry.attempts = static_cast<int>(seconds(retry, "attempts", c.retry.attempts, file));
    c.retry.timeoutSeconds = static_cast<int>(seconds(retry, "timeout", c.retry.timeoutSeconds, file));

    const QJsonObject machines = root.value(QLatin1String("machines")).toObject();
    static const QStringList lists = {QStringLiteral("SMS 1"), QStringLiteral("SMS 2"), QStringLiteral("Mail 1"),
                                      QStringLiteral("Mail 2")};
    for (auto m = machines.begin(); m != machines.end(); ++m) {
        if (!m.value().isObject())
            throw bad(file, QStringLiteral("machines.%1 must be an object of recipient lists").arg(m.key()));
        const QJsonObject o = m.value().toObject();
        QHash<QString, QStringList> byList;
        for (auto l = o.begin(); l != o.end(); ++l) {
            if (!lists.contains(l.key()))
                throw bad(file, QStringLiteral("machines.%1: unknown list \"%2\" (SMS 1, SMS 2, Mail 1, Mail 2)")
                                    .arg(m.key(), l.key()));
            byList.insert(l.key(), texts(l.value(), file, QStringLiteral("machines.%1.%2").arg(m.key(), l.key())));
        }
        c.machines.insert(m.key(), byList);
    }
    return c;
}

}  // namespace tavro::notify

#include "platform/hmi/broker_settings.h"

#include "src/shared/failure.h"

#include <QFile>
#include <QJsonDocument>

namespace tavro::hmi {

namespace {

Failure configurationFailure(const QString& file, const QString& what)
{
    return Failure(TypeMismatch, QStringLiteral("%1: %2").arg(file, what), QStringLiteral("Tavro.Broker"));
}

QString text(const QJsonObject& object, const char* key, const QString& file, const QString& where)
{
    const QJsonValue v = object.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return QString();
    if (!v.isString())
        throw configurationFailure(file, QStringLiteral("%1.%2 must be a text").arg(where, QLatin1String(key)));
    return v.toString();
}

int number(const QJsonObject& object, const char* key, int fallback, int low, int high, const QString& file,
           const QString& where)
{
    const QJsonValue v = object.value(QLatin1String(key));
    if (v.isUndefined())
        return fallback;
    const double d = v.toDouble(-1.0);
    if (!v.isDouble() || d < low || d > high || d != static_cast<int>(d))
        throw configurationFailure(file, QStringLiteral("%1.%2 must be a whole number from %3 to %4")
                                             .arg(where, QLatin1String(key))
                                             .arg(low)
                                             .arg(high));
    return static_cast<int>(d);
}

}  // namespace

void setBrokerAddress(BrokerSettings& settings, const QString& address)
{
    QString host = address;
    QString port;
    if (address.startsWith(u'[')) {
        const qsizetype close = address.indexOf(u']');
        if (close < 0)
            throw Failure(TypeMismatch, QStringLiteral("not a broker address: %1").arg(address),
                          QStringLiteral("Tavro.Broker"));
        host = address.mid(1, close - 1);
        const QString rest = address.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(u':'))
                throw Failure(TypeMismatch, QStringLiteral("not a broker address: %1").arg(address),
                              QStringLiteral("Tavro.Broker"));
            port = rest.mid(1);
        }
    } else if (address.count(u':') == 1) {
        host = address.section(u':', 0, 0);
        port = address.section(u':', 1);
    }
    bool ok = true;
    const int p = port.isEmpty() ? settings.port : port.toInt(&ok);
    if (host.isEmpty() || !ok || p < 1 || p > 65535)
        throw Failure(TypeMismatch, QStringLiteral("not a broker address (HOST[:PORT]): %1").arg(address),
                      QStringLiteral("Tavro.Broker"));
    settings.host = host;
    settings.port = p;
}

void readBrokerSettings(BrokerSettings& settings, const QJsonObject& broker, const QString& file)
{
    const QString where = QStringLiteral("broker");
    const QString address = text(broker, "address", file, where);
    if (!address.isEmpty()) {
        try {
            setBrokerAddress(settings, address);
        } catch (const Failure& f) {
            throw configurationFailure(file, f.description());
        }
    }
    settings.username = text(broker, "username", file, where);
    settings.password = text(broker, "password", file, where);
    const QJsonObject tls = broker.value(QLatin1String("tls")).toObject();
    settings.caFile = text(tls, "ca", file, QStringLiteral("broker.tls"));
    settings.caPath = text(tls, "capath", file, QStringLiteral("broker.tls"));
    settings.certFile = text(tls, "cert", file, QStringLiteral("broker.tls"));
    settings.keyFile = text(tls, "key", file, QStringLiteral("broker.tls"));
    if (settings.certFile.isEmpty() != settings.keyFile.isEmpty())
        throw configurationFailure(file, QStringLiteral("broker.tls needs both cert and key, or neither"));
    if (!settings.certFile.isEmpty() && !settings.tls())
        throw configurationFailure(file, QStringLiteral("broker.tls has a client certificate but no ca or capath"));
    settings.keepAliveSeconds = number(broker, "keepalive", settings.keepAliveSeconds, 5, 3600, file, where);
    const QJsonObject reconnect = broker.value(QLatin1String("reconnect")).toObject();
    settings.reconnectMinSeconds =
        number(reconnect, "min", settings.reconnectMinSeconds, 1, 3600, file, QStringLiteral("broker.reconnect"));
    settings.reconnectMaxSeconds = number(reconnect, "max", settings.reconnectMaxSeconds, settings.reconnectMinSeconds,
                                          3600, file, QStringLiteral("broker.reconnect"));
}

QJsonObject readConfigurationFile(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw Failure(FileNotFound, QStringLiteral("cannot open the configuration file: %1").arg(file),
                      QStringLiteral("Tavro.Broker"));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw Failure(
            TypeMismatch,
            QStringLiteral("not a JSON object: %1 (%2 at offset %3)").arg(file, error.errorString()).arg(error.offset),
            QStringLiteral("Tavro.Broker"));
    return doc.object();
}

}  // namespace tavro::hmi

// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "platform/hmi/variable_topics.h"

#include "platform/hmi/json_value.h"
#include "src/shared/failure.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>


namespace tavro::hmi {

namespace {

// Maps panel and variable names to MQTT topics and back, and values to JSON payloads and back. The
// topic builders escape each name into a single level, which lets the parsers split at '/', check
// the fixed levels and only then unescape the names. This test decides which bytes are escaped; a
// space is among them, since the range starts at 0x21.
bool needsEscape(unsigned char c) { return c < 0x21 || c > 0x7e || c == '%' || c == '/' || c == '+' || c == '#'; }

// Takes lower-case digits too, although escapeTopicLevel() writes upper-case ones; -1 marks any
// other character.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

}  // namespace

QString escapeTopicLevel(const QString& text)
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    for (const char ch : text.toUtf8()) {
        // Where char is signed, a byte such as 0xC3 would be negative and spoil both the range
        // test and the index into hex. As unsigned it splits into 12 and 3, giving "%C3".
        const auto c = static_cast<unsigned char>(ch);
        if (needsEscape(c)) {
            out += u'%';
            out += QLatin1Char(hex[c >> 4]);
            out += QLatin1Char(hex[c & 15]);
        } else {
            out += QLatin1Char(ch);
        }
    }
    return out;
}

std::optional<QString> unescapeTopicLevel(const QByteArray& level)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < level.size(); ++i) {
        const char c = level[i];
        // These separate levels or act as wildcards in MQTT, so within a level they are accepted
        // only in escaped form.
        if (c == '/' || c == '+' || c == '#')
            return std::nullopt;
        if (c != '%') {
            bytes += c;
            continue;
        }
        // Both digits must be there: in "a%2" the '%' is at 1 and 1 + 2 reaches the size 3, so the
        // level is refused; "a%2F" passes.
        if (i + 2 >= level.size())
            return std::nullopt;
        const int high = hexDigit(level[i + 1]);
        const int low = hexDigit(level[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // "2F" gives 2 * 16 + 15 = 47, the slash. The loop's own step then passes the second
        // digit.
        bytes += static_cast<char>(high * 16 + low);
        i += 2;
    }
    const QString text = QString::fromUtf8(bytes);
    // fromUtf8() puts a replacement character where bytes are invalid, so encoding again gives
    // other bytes: "%FF" comes back as three bytes and is refused.
    if (text.toUtf8() != bytes)  // not UTF-8
        return std::nullopt;
    return text;
}

QByteArray variableTopic(const QString& panel, const QString& name)
{
    // Escaped text is pure ASCII, so toLatin1() loses nothing here or in the other builders.
    return "tavro/" + escapeTopicLevel(panel).toLatin1() + "/var/" + escapeTopicLevel(name).toLatin1();
}

QByteArray panelVariablesFilter(const QString& panel)
{
    // '#' also matches "tavro/<panel>/var" itself and deeper topics, which parseVariableTopic()
    // turns down.
    return "tavro/" + escapeTopicLevel(panel).toLatin1() + "/var/#";
}

QByteArray allVariablesFilter() { return "tavro/+/var/+"; }

QByteArray notificationStatusTopic(const QString& panel)
{
    return "tavro/" + escapeTopicLevel(panel).toLatin1() + "/notify/status";
}

QByteArray gatewayPresenceTopic(const QString& gateway)
{
    // The third level is "online" where a variable topic has "var", so neither
    // allVariablesFilter() nor parseVariableTopic() takes a presence message for a variable.
    return "tavro/notify/online/" + escapeTopicLevel(gateway).toLatin1();
}

QByteArray gatewayPresenceFilter() { return "tavro/notify/online/+"; }

QByteArray keyEventTopic(const QString& panel) { return "tavro/" + escapeTopicLevel(panel).toLatin1() + "/event/key"; }

QByteArray encodeKeyEventPayload(std::int32_t code) { return "{\"code\":" + QByteArray::number(code) + "}"; }

std::optional<VariableAddress> parseVariableTopic(const QByteArray& topic)
{
    const QList<QByteArray> levels = topic.split('/');
    // The count comes first because the indexes below rely on it. split() keeps empty levels, so
    // "tavro//var/x" passes here and is refused below for its empty panel.
    if (levels.size() != 4 || levels[0] != "tavro" || levels[2] != "var")
        return std::nullopt;
    auto panel = unescapeTopicLevel(levels[1]);
    auto name = unescapeTopicLevel(levels[3]);
    if (!panel || !name || panel->isEmpty() || name->isEmpty())
        return std::nullopt;
    return VariableAddress{*panel, *name};
}

QByteArray outcomeTopic(const QString& panel, const QString& name)
{
    return "tavro/" + escapeTopicLevel(panel).toLatin1() + "/notify/outcome/" + escapeTopicLevel(name).toLatin1();
}

QByteArray panelOutcomesFilter(const QString& panel)
{
    return "tavro/" + escapeTopicLevel(panel).toLatin1() + "/notify/outcome/+";
}

std::optional<VariableAddress> parseOutcomeTopic(const QByteArray& topic)
{
    const QList<QByteArray> levels = topic.split('/');
    // Five levels against the four of a variable topic, so no topic is accepted by both parsers.
    if (levels.size() != 5 || levels[0] != "tavro" || levels[2] != "notify" || levels[3] != "outcome")
        return std::nullopt;
    auto panel = unescapeTopicLevel(levels[1]);
    auto name = unescapeTopicLevel(levels[4]);
    if (!panel || !name || panel->isEmpty() || name->isEmpty())
        return std::nullopt;
    return VariableAddress{*panel, *name};
}

QByteArray encodeVariablePayload(const Value& value)
{
    QJsonObject o;
    if (value.isEmpty()) {
        o.insert(QLatin1String("type"), QLatin1String("empty"));
    } else if (value.isNull()) {
        o.insert(QLatin1String("type"), QLatin1String("null"));
    } else if (value.isBoolean()) {
        o.insert(QLatin1String("type"), QLatin1String("boolean"));
        o.insert(QLatin1String("value"), value.toBool());
    } else if (value.isInteger() || value.isDouble()) {
        o.insert(QLatin1String("type"), QLatin1String("number"));
        o.insert(QLatin1String("value"), value.toDouble());
    } else {
        o.insert(QLatin1String("type"), QLatin1String("text"));
        o.insert(QLatin1String("value"), value.toText());
    }
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

Value decodeVariablePayload(const QByteArray& payload, const QString& name)
{
    const auto bad = [&](const QString& why) {
        return Failure(TypeMismatch, QStringLiteral("process variable %1 on the broker: %2").arg(name, why),
                       QStringLiteral("Tavro.BrokerVariables"), lcHmi);
    };
    // Whoever can publish on the broker sets the size; a process variable is a number, a flag or
    // a line of text, so anything far larger is refused before it is parsed.
    if (payload.size() > largestVariablePayload)
        throw bad(QStringLiteral("the payload of %1 bytes is larger than %2")
                      .arg(payload.size())
                      .arg(largestVariablePayload));
    // An empty payload is a parse error here, so a caller has to recognise the removal of a
    // retained variable beforehand.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw bad(QStringLiteral("the payload is not a JSON object"));
    const QJsonObject o = doc.object();
    // A missing type, or one that is not a string, reads as empty text, matches no branch and ends
    // in the last throw.
    const QString type = o.value(QLatin1String("type")).toString();
    const QJsonValue v = o.value(QLatin1String("value"));
    if (type == QLatin1String("empty"))
        return Value();
    if (type == QLatin1String("null"))
        return Value::null();
    // The named type and the JSON type must agree: {"type":"number","value":"42"} is refused, not
    // converted. For "empty" and "null" the value is not looked at.
    if (type == QLatin1String("boolean") && v.isBool())
        return Value(v.toBool());
    if (type == QLatin1String("text") && v.isString())
        return Value(v.toString());
    if (type == QLatin1String("number") && v.isDouble())
        return *valueFromJson(v);
    throw bad(QStringLiteral("the payload is not {\"type\": number, text, boolean, empty or null, \"value\": ...}"));
}

}  // namespace tavro::hmi

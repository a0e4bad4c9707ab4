// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "platform/hmi/panel_keys.h"

#include <QStringList>

#include <algorithm>

namespace tavro::hmi {

// Builds the default key map and applies textual changes to such a map. The defaults count up from
// Qt::Key_F1, as Qt numbers the function keys consecutively. Changes work on a copy of the map, so
// a bad entry leaves the caller's map as it was.
PanelKeyMap defaultPanelKeys()
{
    PanelKeyMap map;
    for (int i = 1; i <= 11; ++i)
        map.emplace_back(QKeySequence(Qt::Key_F1 + (i - 1)), PanelKey{PanelKey::Target::Footer, i});
    for (int i = 1; i <= 4; ++i)
        map.emplace_back(QKeySequence(Qt::SHIFT | (Qt::Key_F1 + (i - 1))), PanelKey{PanelKey::Target::Notification, i});
    return map;
}

namespace {

// "sms2" gives notification key 2 and "11" footer key 11, while "sms5", "12" and "0" are out of
// range and give nothing.
std::optional<PanelKey> target(const QString& text)
{
    const bool notification = text.startsWith(QLatin1String("sms"), Qt::CaseInsensitive);
    bool ok = false;
    const int number = (notification ? text.mid(3) : text).toInt(&ok);
    if (!ok || number < 1 || number > (notification ? 4 : 11))
        return std::nullopt;
    return PanelKey{notification ? PanelKey::Target::Notification : PanelKey::Target::Footer, number};
}

}  // namespace

std::optional<PanelKeyMap> changedPanelKeys(PanelKeyMap map, const QString& changes, QString& bad)
{
    for (const QString& raw : changes.split(u',', Qt::SkipEmptyParts)) {
        const QString entry = raw.trimmed();
        // Splitting at the last "=" lets the key itself be "=": "Ctrl+==3" gives the key "Ctrl+="
        // and the target "3".
        const qsizetype equals = entry.lastIndexOf(u'=');
        const QKeySequence key = QKeySequence::fromString(entry.left(equals).trimmed(), QKeySequence::PortableText);
        const QString to = entry.mid(equals + 1).trimmed();
        const std::optional<PanelKey> pressed = to.isEmpty() ? std::nullopt : target(to);
        // The count is tested before key[0] is read.
        if (equals <= 0 || key.isEmpty() || key.count() != 1 || key[0].key() == Qt::Key_unknown ||
            (!to.isEmpty() && !pressed)) {
            bad = entry;
            return std::nullopt;
        }
        // Erasing first makes the last entry for a key win: "F1=2,F1=3" leaves F1 on footer key 3.
        std::erase_if(map, [&](const auto& e) { return e.first == key; });
        if (pressed)
            map.emplace_back(key, *pressed);
    }
    return map;
}

}  // namespace tavro::hmi

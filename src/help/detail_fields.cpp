// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "src/help/help.h"
#include "src/shared/procedure.h"

namespace tavro {

void Help::Untenanzeigen(const QString& Objektname, const QString& AccessName) noexcept
{
    Procedure p(global_, lcHelp, QStringLiteral("Untenanzeigen"));
    // The field is read under a trap of its own: no field, no record or a null value leave the
    // four lines empty without a report.
    QString s;
    Procedure::ignoringErrors([&] { s = recordset().fieldValue(AccessName).toText(); });
    Procedure::ignoringErrors([&] {
        if (recordset().NoMatch())
            s.clear();
    });
    for (int k = 1; k <= 4; ++k) {
        QString value;
        const qsizetype slash = s.indexOf(u'/');
        if (slash >= 0) {
            value = trimBlanks(s.left(slash));
            s = trimBlanks(s.mid(slash + 1));
        } else {
            value = trimBlanks(s);
            s.clear();
        }
        // A zero in the service group shows as an empty line.
        const bool hidden = Objektname == QLatin1String("Service") && value == QLatin1String("0");
        p([&] { group(Objektname, k).setTextOff(hidden ? QString() : value); });
    }
}

void Help::Rahmen(float x1, float y1, float x2, std::int16_t y2, Colour Farbe1, Colour Farbe2) noexcept
{
    Procedure p(global_, lcHelp, QStringLiteral("Rahmen"));
    p([&] { surface().drawBox(x1, y1, x2, y1 + 15, Farbe1); });
    p([&] { surface().drawBox(x1, sub16(y2, 15), x2, y2, Farbe2); });
    p([&] { surface().drawLine(x1, y1, x1, y2, Farbe1); });
    p([&] { surface().drawLine(x1 + 15, y1, x1 + 15, sub16(y2, 15), Farbe1); });
    p([&] { surface().drawLine(x2, y1 + 15, x2, y2, Farbe2); });
    p([&] { surface().drawLine(x2 - 15, y1 + 30, x2 - 15, y2, Farbe2); });
}

}  // namespace tavro

// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "src/shared/controls.h"

#include "src/shared/failure.h"

namespace tavro {

namespace {
// Makes the optional font and alignment members of a placed control fail by default. Each one goes
// through a single helper that throws, putting the control's own typeName() and the member's name
// in the description. The helper must never return, since the value-returning defaults have no
// return statement.
[[noreturn]] void noSuchMember(const PlacedControl& control, const char* member)
{
    throw Failure(NoSuchMember, QStringLiteral("Object doesn't support this property or method: %1.%2")
                                    .arg(control.typeName(), QLatin1String(member)));
}
}  // namespace

QString PlacedControl::fontName() const { noSuchMember(*this, "Font.Name"); }
double PlacedControl::fontSize() const { noSuchMember(*this, "Font.Size"); }
void PlacedControl::setFontSize(double) { noSuchMember(*this, "Font.Size"); }
void PlacedControl::setFontClass(const QString&) { noSuchMember(*this, "FontClass"); }
std::int16_t PlacedControl::alignment() const { noSuchMember(*this, "Alignment"); }
void PlacedControl::setAlignment(std::int16_t) { noSuchMember(*this, "Alignment"); }

}  // namespace tavro

// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "src/shared/procedure.h"

#include "src/shared/mglobal.h"

namespace tavro {

// Rethrows the caught exception to learn its type and passes it to FehlerMelden under the
// procedure's name. A Failure keeps its number, its source and any area of its own; everything
// else becomes InternalError in the procedure's area.
void Procedure::report(std::exception_ptr failure) noexcept
{
    try {
        std::rethrow_exception(failure);
    } catch (const Failure& f) {
        global_.FehlerMelden(f.number(), f.description(), f.source(), name_, f.area() ? f.area() : area_);
    } catch (const std::exception& e) {
        global_.FehlerMelden(InternalError, QString::fromLocal8Bit(e.what()), QStringLiteral("Tavro"), name_, area_);
    } catch (...) {
        global_.FehlerMelden(InternalError, QStringLiteral("Internal error"), QStringLiteral("Tavro"), name_, area_);
    }
}

}  // namespace tavro

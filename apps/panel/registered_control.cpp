// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/panel/registered_control.h"

#include "src/shared/failure.h"
#include "tavro/class_registry.h"

#include <string>

namespace tavro::panel {

// Makes a control from its ProgID through the class registry and turns a failed status into an
// exception.
com::ComPtr<com::ITavroControl> createRegisteredControl(const QString& progId)
{
    std::string problem;
    com::ComPtr<com::ITavroControl> control;
    // createInstance describes a failure in problem, which becomes the text of the Failure;
    // callers therefore need no status check of their own.
    if (com::FAILED(com::createInstance(progId.toLocal8Bit().toStdString(), com::IID_ITavroControl, control.putVoid(),
                                        &problem)))
        throw Failure(CannotCreateObject,
                      QStringLiteral("ActiveX component can't create object: %1").arg(QString::fromLocal8Bit(problem)),
                      QStringLiteral("Tavro.Panel"));
    return control;
}

}  // namespace tavro::panel

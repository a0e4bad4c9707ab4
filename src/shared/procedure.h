// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/shared/failure.h"
#include "src/shared/logging.h"

#include <QString>

#include <exception>
#include <utility>

namespace tavro {

class MGlobal;

// The error convention: a procedure's steps run one by one; a failing step is reported under
// the procedure's name and the next step runs. A value the failing step was to assign keeps
// its old value, because the assignment happens inside the step after the value is computed.
// Its reports are logged under its control's area unless the failure names an area of its own.
//
//     Procedure p(global, lcHelp, u"TextAnzeigen");
//     p([&] { footer.setKeyEnabled(5, true); });
//     if (p.test([&] { return ErsteZeile > 0; })) ...   // a failing condition counts as true
class Procedure {
public:
    Procedure(MGlobal& global, LogArea area, QString name) : global_(global), area_(area), name_(std::move(name)) {}

    const QString& name() const { return name_; }

    template <class Step>
    void operator()(Step&& step) noexcept
    {
        try {
            std::forward<Step>(step)();
        } catch (...) {
            report(std::current_exception());
        }
    }

    // A test whose condition fails continues into its then-branch.
    template <class Condition>
    bool test(Condition&& condition) noexcept
    {
        try {
            return std::forward<Condition>(condition)();
        } catch (...) {
            report(std::current_exception());
            return true;
        }
    }

    // A statement of a stretch run with errors ignored: a failure is cleared without a report.
    template <class Step>
    static void ignoringErrors(Step&& step) noexcept
    {
        try {
            std::forward<Step>(step)();
        } catch (...) {
        }
    }

    void report(std::exception_ptr failure) noexcept;

private:
    MGlobal& global_;
    LogArea area_;
    QString name_;
};

}  // namespace tavro

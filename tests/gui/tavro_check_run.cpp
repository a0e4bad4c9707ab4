// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "tavro_check_run.h"

#include <QProcess>

namespace tavro::testing {

// Runs a program to its end and hands back its exit code and both output channels; tavroCheck does
// this for the built checker.
ToolRun runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Up to five minutes, where QProcess would by default wait 30 seconds.
    process.waitForFinished(300000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

ToolRun tavroCheck(const QStringList& arguments) { return runTool(QStringLiteral(TAVRO_CHECK_BINARY), arguments); }

}  // namespace tavro::testing

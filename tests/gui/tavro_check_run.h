// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tavro::testing {

struct ToolRun {
    int exitCode = -1;  // -1 when the program crashed or could not start
    QByteArray out, err;
    // Both channels, for what may stand in either.
    QString all() const { return QString::fromUtf8(out + err); }
};

// Runs a program with the arguments and waits for it.
ToolRun runTool(const QString& program, const QStringList& arguments);
// The built tavro-check.
ToolRun tavroCheck(const QStringList& arguments);

}  // namespace tavro::testing

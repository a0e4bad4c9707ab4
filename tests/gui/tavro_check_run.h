#pragma once

#include <QByteArray>
#include <QStringList>

namespace tavro::testing {

struct ToolRun {
    int exitCode = -1;
    QByteArray out;
};

// Runs the built tavro-check with the arguments and waits for it.
ToolRun tavroCheck(const QStringList& arguments);

}  // namespace tavro::testing

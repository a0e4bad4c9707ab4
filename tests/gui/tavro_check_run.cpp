#include "tavro_check_run.h"

#include <QProcess>

namespace tavro::testing {

ToolRun tavroCheck(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(TAVRO_CHECK_BINARY), arguments);
    process.waitForFinished(300000);
    return {process.exitCode(), process.readAllStandardOutput()};
}

}  // namespace tavro::testing

#include "apps/check/console.h"

#include "src/shared/logging.h"

#include <cstdio>

namespace tavro::check {

void say(const QString& line)
{
    std::fputs((printable(line) + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

void complain(const QString& line)
{
    std::fprintf(stderr, "tavro-check: %s\n", printable(line).toLocal8Bit().constData());
}

}  // namespace tavro::check

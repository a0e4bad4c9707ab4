#include "tavro/shared/failure.h"

namespace tavro {

Failure::Failure(std::int32_t number, QString description, QString source)
    : number_(number), description_(std::move(description)), source_(std::move(source)),
      what_(QStringLiteral("%1: %2").arg(number_).arg(description_).toStdString())
{
}

}  // namespace tavro

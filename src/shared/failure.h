// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/shared/logging.h"

#include <QString>

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

namespace tavro {

// Failure numbers a user of the original runtime recognises.
enum FailureNumber : std::int32_t {
    Overflow = 6,
    OutOfMemory = 7,
    SubscriptOutOfRange = 9,
    DivisionByZero = 11,
    TypeMismatch = 13,
    InternalError = 51,
    FileNotFound = 53,
    DeviceIoError = 57,
    PathFileAccessError = 75,
    PathNotFound = 76,
    ObjectNotSet = 91,
    InvalidUseOfNull = 94,
    InvalidPropertyValue = 380,
    CannotCreateObject = 429,
    NoSuchMember = 438,
    InvalidPicture = 481,
    // The database engine's own.
    NoCurrentRecord = 3021,
    DatabaseFileNotFound = 3024,
    InvalidDatabasePath = 3044,
    CannotOpenDatabase = 3051,
    TooFewParameters = 3061,
    UnknownField = 3070,
    InvalidExpression = 3077,
    NoSuchTableOrQuery = 3078,
    QueryFailed = 3131,
    OdbcCallFailed = 3146,
    ItemNotFound = 3265,
    UnrecognizedDatabaseFormat = 3343,
};

// The one exception type that ports and conversions throw. The error convention catches it
// (and any std::exception) and passes number, description and source to the error sink. A
// platform area that raises it names itself as the area its report is logged under; without
// one the report goes under the area of the procedure that reports it.
class Failure : public std::exception {
public:
    Failure(std::int32_t number, QString description, QString source = QStringLiteral("Tavro"), LogArea area = nullptr);

    std::int32_t number() const noexcept { return number_; }
    const QString& description() const noexcept { return description_; }
    const QString& source() const noexcept { return source_; }
    LogArea area() const noexcept { return area_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    std::int32_t number_;
    QString description_;
    QString source_;
    LogArea area_;
    std::string what_;
};

// The "object not set" failure, naming the object when a name is given.
Failure objectNotSet(const QString& name = QString());

// A child or object a procedure needs: missing, it is the "object not set" failure naming it.
template <class T>
T& present(const std::unique_ptr<T>& object, const char* name)
{
    if (!object)
        throw objectNotSet(QString::fromUtf8(name));
    return *object;
}

}  // namespace tavro

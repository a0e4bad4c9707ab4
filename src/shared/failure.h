#pragma once

#include <QString>

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

namespace tavro {

// Failure numbers a user of the original runtime recognises.
enum FailureNumber : std::int32_t {
    Overflow = 6,
    SubscriptOutOfRange = 9,
    DivisionByZero = 11,
    TypeMismatch = 13,
    FileNotFound = 53,
    PathNotFound = 76,
    ObjectNotSet = 91,
    InvalidUseOfNull = 94,
    CannotCreateObject = 429,
    NoSuchMember = 438,
    ItemNotFound = 3265,
    DatabaseFailure = 3343,
};

// The one exception type that ports and conversions throw. The error convention catches it
// (and any std::exception) and passes number, description and source to the error sink.
class Failure : public std::exception {
public:
    Failure(std::int32_t number, QString description, QString source = QStringLiteral("Tavro"));

    std::int32_t number() const noexcept { return number_; }
    const QString& description() const noexcept { return description_; }
    const QString& source() const noexcept { return source_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    std::int32_t number_;
    QString description_;
    QString source_;
    std::string what_;
};

// A child or object a procedure needs: missing, it is the "object not set" failure naming it.
template <class T>
T& present(const std::unique_ptr<T>& object, const char* name)
{
    if (!object)
        throw Failure(ObjectNotSet, QStringLiteral("Object variable not set: %1").arg(QString::fromUtf8(name)));
    return *object;
}

}  // namespace tavro

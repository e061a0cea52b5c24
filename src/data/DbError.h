#pragma once
// Every failure of the data layer travels up as a DbError carrying the engine's own message;
// the handler guard of the windows shows it in the general error box.
#include <QString>
#include <stdexcept>

namespace pd {

class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// A text that is not a number where a number is needed (the platform's conversion error).
class ConversionError : public DbError {
public:
    using DbError::DbError;
};

}  // namespace pd

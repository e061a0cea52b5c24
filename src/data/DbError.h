#pragma once
// Every failure of the data layer travels up as a DbError. Its message is what the clerk reads:
// Chinese, in the shop's words (what was refused, or why the database could not be used). The
// engine's own text, when there is one, travels beside it as the detail, for the message box's
// details and the log; neither ever carries the SQL of the statement.
#include <QString>
#include <stdexcept>

namespace pd {

class DbError : public std::runtime_error {
public:
    // Why the shop's data could not be read or written.
    enum class Cause {
        Other,      // a refusal the message explains by itself
        Busy,       // another desk or program holds the database: try again
        DiskFull,   // no room left on the disk
        ReadOnly,   // the file or its folder cannot be written
        Damaged,    // the file is not a sound database any more
        DiskError,  // the disk or the network failed while reading or writing
        Refused,    // a value the database refuses (already there, out of range, missing)
        Internal,   // the program asked the engine for something it cannot do
    };

    // A message in the shop's words, without an engine text behind it.
    explicit DbError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    DbError(const QString& message, const QString& detail, Cause cause = Cause::Other)
        : std::runtime_error(message.toStdString()),
          message_(message),
          detail_(detail),
          cause_(cause) {}

    // What the clerk reads.
    const QString& message() const { return message_; }
    // The engine's own text (empty when the message is all there is).
    const QString& detail() const { return detail_; }
    Cause cause() const { return cause_; }

    // The error of an SQLite result code (primary or extended) with the engine's message, in
    // the shop's words.
    static DbError fromEngine(int resultCode, const QString& engineMessage);
    // The shop's words for a cause ("数据库正被另一台电脑或程序使用,请稍后再试。").
    static QString causeText(Cause cause);
    // Is the text written for the clerk (Chinese), rather than an engine's or a program's own?
    static bool isShopWords(const QString& text);

private:
    QString message_;
    QString detail_;
    Cause cause_ = Cause::Other;
};

// A text that is not a number where a number is needed (the platform's conversion error).
class ConversionError : public DbError {
public:
    using DbError::DbError;
};

}  // namespace pd

#pragma once
// The program's log, "photodesk.log" beside the database: one line per failure the desk met,
// with the moment, the operator's code, the operation and the engine's own message, for the
// person who looks after the shop's computer. It is created readable by its owner only, and it
// never holds a password or a password hash.
#include <QString>

namespace pd::log {

QString fileName();  // "photodesk.log"

// The folder of the database; until it is set, nothing is written.
void setDirectory(const QString& directory);
// The log file in that folder; empty while none is set.
QString path();

// Appends one line: the moment (program clock), the logged-in operator's code (while nobody is
// logged in, the acting operator's, else empty), `operation` and `message`. Line breaks become
// " / "; anything shaped like a password hash is blanked. A log that cannot be written is
// reported on the terminal only.
void write(const QString& operation, const QString& message);
// The same for a change made by an operator not logged in at DM (a restore from the command
// line, or by the program between two runs): that operator's code goes in the column.
void write(const QString& operation, const QString& message, const QString& operatorCode);

// While one lives, lines written with nobody logged in carry this operator's code: the program
// starting again on a restored copy writes its lines for the supervisor who asked for it.
class ActingOperator {
public:
    explicit ActingOperator(const QString& operatorCode);
    ~ActingOperator();
    ActingOperator(const ActingOperator&) = delete;
    ActingOperator& operator=(const ActingOperator&) = delete;

private:
    QString previous_;
};

// The text as the log keeps it (hashes blanked, one line).
QString scrubbed(const QString& text);

}  // namespace pd::log

#pragma once
// The terminal of the program's commands (--create-database, --restore): messages to the person
// at it, and lines read from it.
#include <QString>

namespace pd::terminal {

// One line on stderr.
void say(const QString& text);
// One line from stdin after `prompt`; without echo for a password when stdin is a terminal.
QString askLine(const QString& prompt, bool secret);

}  // namespace pd::terminal

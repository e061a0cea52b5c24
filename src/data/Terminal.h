#pragma once
// The terminal of the program's commands (--create-database, --restore): messages to the person
// at it, and lines read from it.
#include <QString>
#include <functional>

namespace pd::terminal {

// One line on stderr.
void say(const QString& text);
// One line from stdin after `prompt`; without echo for a password when stdin is a terminal.
QString askLine(const QString& prompt, bool secret);

// Test seam: while set, askLine returns what `answer` says to the prompt instead of reading
// stdin (it may act, as the person at the terminal would take their time), and every line
// said (prompts included) goes to `heard` as well.
using AnswerHook = std::function<QString(const QString& prompt, bool secret)>;
using SayHook = std::function<void(const QString& line)>;
void setHooks(AnswerHook answer, SayHook heard);

}  // namespace pd::terminal

/*
 * Talks to the person at the terminal through stderr and stdin, with hooks shared by the whole
 * process. A line said is printed and then handed to its hook, while a set answer hook replaces
 * reading stdin altogether.
 */
#include "data/Terminal.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace pd::terminal {


namespace {
AnswerHook& answerHook() {
    static AnswerHook hook;
    return hook;
}
SayHook& sayHook() {
    static SayHook hook;
    return hook;
}
}  // namespace

void setHooks(AnswerHook answer, SayHook heard) {
    answerHook() = std::move(answer);
    sayHook() = std::move(heard);
}

void say(const QString& text) {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    if (const SayHook& hook = sayHook()) hook(text);
}

QString askLine(const QString& prompt, bool secret) {
    if (const AnswerHook& hook = answerHook()) {
        say(prompt);
        return hook(prompt, secret);
    }
    std::fprintf(stderr, "%s", prompt.toLocal8Bit().constData());
    std::fflush(stderr);
    termios saved{};
    // Echo is touched only once the old settings are in `saved`, since those are what gets put
    // back after the line is read.
    const bool hide = secret && isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (hide) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (hide) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // The typed Enter was not echoed (hidden or piped): end the prompt's line ourselves.
    if (hide || !isatty(STDIN_FILENO)) std::fprintf(stderr, "\n");
    // Input with CRLF line ends leaves the '\r' behind, which would otherwise become part of the
    // answer.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return QString::fromLocal8Bit(line.data(), qsizetype(line.size()));
}

}  // namespace pd::terminal

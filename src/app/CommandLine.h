#pragma once
// The program's command line: started without options it opens the shop (the first-start
// window when there is none yet); the options run one command and end. Every option is listed
// once, in kOptions, which `photodesk --help` prints (the manual page photodesk.1 describes
// the same ones).
#include <QString>
#include <QStringList>
#include <vector>

namespace pd::app {

struct Option {
    const char* names;     // "--restore", "-h, --help"
    const char* argument;  // "备份文件", or "" for none
    const char* help;      // one line, in the shop's words
};
const std::vector<Option>& commandLineOptions();

struct CommandLine {
    enum class Action { Run, CreateDatabase, Restore, Version, Help, Error };
    Action action = Action::Run;
    bool demo = false;       // --demo with --create-database
    bool confirmed = false;  // --yes with --restore
    QString restoreFile;     // --restore's file, as given
    QString error;           // why the arguments cannot serve (Action::Error)
};

// Reads the arguments (the program's name first, Qt's own options already taken out).
CommandLine parseCommandLine(const QStringList& arguments);
// Do the arguments name one of the commands (or something that is none), so that they are read
// without a display? False for a plain start of the program.
bool namesACommand(const QStringList& arguments);

// "photodesk 1.0.0"
QString versionText();
// What --help prints: the usage, every option, the environment variables.
QString helpText();

}  // namespace pd::app

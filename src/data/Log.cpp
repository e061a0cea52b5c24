/*
 * Appends one tab-separated line to a log file for each call: time, operator code, operation and
 * message. The folder and the fallback operator code are process-wide statics reached through two
 * accessor functions, and write() does nothing until setDirectory() has set a folder. The
 * two-argument write() only chooses the operator code; the other cleans the texts, opens the file,
 * appends and closes it again.
 */
#include "data/Log.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <cstdio>

#include "data/Clock.h"
#include "data/DataModule.h"

namespace pd::log {
namespace {

QString& directory() {
    static QString dir;
    return dir;
}

QString& actingOperator() {
    static QString code;
    return code;
}

}  // namespace

QString fileName() { return QStringLiteral("photodesk.log"); }

void setDirectory(const QString& folder) { directory() = folder; }

QString path() {
    return directory().isEmpty() ? QString() : QDir(directory()).filePath(fileName());
}

// The "\r\n" pair is replaced before the lone "\n", so that one Windows line ending gives one " /
// " and leaves no "\r" behind. Tabs go because they separate the columns: "a\r\nb\tc" becomes "a /
// b c".
QString scrubbed(const QString& text) {
    // Operator passwords and the database password are kept only as argon2id strings; a script
    // that failed may have carried one in the engine's message.
    static const QRegularExpression hash(QStringLiteral("\\$argon2[a-z]*\\$[^\\s'\"]*"));
    QString out = text;
    out.replace(hash, QStringLiteral("[hash]"));
    out.replace(QStringLiteral("\r\n"), QStringLiteral(" / "));
    out.replace(QLatin1Char('\n'), QStringLiteral(" / "));
    out.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return out;
}

// Keeps the code it replaces, so nested scopes give back the outer one as they end.
ActingOperator::ActingOperator(const QString& operatorCode) : previous_(actingOperator()) {
    actingOperator() = operatorCode;
}

ActingOperator::~ActingOperator() { actingOperator() = previous_; }

void write(const QString& operation, const QString& message) {
    const QString loggedIn = DM ? DM->operatorCode : QString();
    write(operation, message, loggedIn.isEmpty() ? actingOperator() : loggedIn);
}

void write(const QString& operation, const QString& message, const QString& who) {
    const QString file = path();
    if (file.isEmpty()) return;
    const QString line =
        QLocale::c().toString(clock::now(), QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
        QLatin1Char('\t') + who + QLatin1Char('\t') + scrubbed(operation) + QLatin1Char('\t') +
        scrubbed(message) + QLatin1Char('\n');
    QFile out(file);
    // Made owner-only from the first byte: the log names operators and what failed for them.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        out.write(line.toUtf8()) < 0) {
        // Reported but not thrown: a caller already handling an error does not get a second one
        // from the log.
        std::fprintf(stderr, "%s\n",
                     QStringLiteral("无法写入日志文件 %1: %2")
                         .arg(QDir::toNativeSeparators(file), out.errorString())
                         .toLocal8Bit()
                         .constData());
    }
}

}  // namespace pd::log

#pragma once
// A workbook read back by a spreadsheet program, as the shop's owner opens it: LibreOffice
// without its windows (libreoffice-calc-nogui) turns the first sheet into CSV. Each test program
// gives LibreOffice a profile folder of its own, so test programs running side by side do not
// wait on each other's.
//
//     const QList<QStringList> rows = pd::test::readSheet(path);
//     QCOMPARE(rows[2][6], QStringLiteral("￥1,234.50"));   // a number under its format
//     QCOMPARE(rows[2][0], QStringLiteral("\"0123\""));      // a text cell, in quotes
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <stdexcept>

namespace pd::test {

// The rows of tab-separated text; a quoted field keeps its quotes (LibreOffice quotes the text
// cells, never the numbers and dates).
inline QList<QStringList> parseTabbed(const QString& csv) {
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    bool inQuotes = false;
    auto endField = [&] {
        row << (quoted ? QLatin1Char('"') + field + QLatin1Char('"') : field);
        field.clear();
        quoted = false;
    };
    for (int i = 0; i < csv.size(); ++i) {
        const QChar c = csv[i];
        if (inQuotes) {
            if (c == QLatin1Char('"') && i + 1 < csv.size() && csv[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                inQuotes = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            inQuotes = quoted = true;
        } else if (c == QLatin1Char('\t')) {
            endField();
        } else if (c == QLatin1Char('\n')) {
            endField();
            rows << row;
            row.clear();
        } else if (c != QLatin1Char('\r')) {
            field += c;
        }
    }
    if (!field.isEmpty() || !row.isEmpty()) {
        endField();
        rows << row;
    }
    return rows;
}

// The first sheet of the workbook at `path`, row by row, each cell as the sheet shows it
// through its number format; a text cell in double quotes ("\"0123\""), a number or a date
// without ("￥1,234.50", "2026-03-17"). Throws when LibreOffice is missing or cannot read it.
inline QList<QStringList> readSheet(const QString& path) {
    static QTemporaryDir profile;  // this test program's own LibreOffice profile
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        throw std::runtime_error("soffice is missing: scripts/deps installs libreoffice-calc-nogui");
    QTemporaryDir out;
    // Tab-separated, double quotes, UTF-8, from line 1, every text cell quoted, the cells as
    // shown.
    const QString filter =
        QStringLiteral("csv:Text - txt - csv (StarCalc):9,34,76,1,,0,true,false,true");
    QProcess convert;
    convert.start(soffice, {QStringLiteral("-env:UserInstallation=") +
                                QUrl::fromLocalFile(profile.path()).toString(),
                            QStringLiteral("--headless"), QStringLiteral("--convert-to"), filter,
                            QStringLiteral("--outdir"), out.path(), path});
    if (!convert.waitForFinished(120000)) throw std::runtime_error("soffice did not finish");
    QFile csv(QDir(out.path()).filePath(QFileInfo(path).completeBaseName() +
                                        QStringLiteral(".csv")));
    if (!csv.open(QIODevice::ReadOnly))
        throw std::runtime_error(("soffice wrote no CSV: " + convert.readAllStandardError() +
                                  convert.readAllStandardOutput())
                                     .toStdString());
    return parseTabbed(QString::fromUtf8(csv.readAll()));
}

// The same rows with the quotes of the text cells taken off.
inline QList<QStringList> unquoted(QList<QStringList> rows) {
    for (QStringList& row : rows)
        for (QString& cell : row)
            if (cell.size() >= 2 && cell.startsWith(QLatin1Char('"')) &&
                cell.endsWith(QLatin1Char('"')))
                cell = cell.mid(1, cell.size() - 2);
    return rows;
}

}  // namespace pd::test

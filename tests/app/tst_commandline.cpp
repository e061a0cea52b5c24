// The command line: what each combination of options does, the ones that cannot serve refused
// with a reason, and every option described in --help and in the manual page.
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include "app/CommandLine.h"

using pd::app::CommandLine;

// QTest stores column values in a QVariant, so addColumn<CommandLine::Action> and QFETCH need
// Action as a metatype. The macro has to stand outside every namespace and before the first use of
// the type as a column.
Q_DECLARE_METATYPE(CommandLine::Action)

namespace {

// Splits on a comma followed by a space: names written as "-a, --all" give "-a" and "--all", while
// an option with one name gives a list of one.
QStringList namesOf(const pd::app::Option& option) {
    QStringList names;
    for (const QString& n : QString::fromUtf8(option.names).split(QStringLiteral(", "))) names << n;
    return names;
}

}  // namespace

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void parse_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<CommandLine::Action>("action");
        QTest::addColumn<QString>("detail");  // the file, "demo", "yes" or a piece of the error
        using A = CommandLine::Action;
        QTest::newRow("a plain start") << QStringList{} << A::Run << "";
        QTest::newRow("a new shop with the demo data")
            << QStringList{"--create-database", "--demo"} << A::CreateDatabase << "demo";
        QTest::newRow("a restore without the question")
            << QStringList{"--restore", "Bak/DSDB_26031710.mdb", "--yes"} << A::Restore
            << "Bak/DSDB_26031710.mdb";
        QTest::newRow("the version") << QStringList{"--version"} << A::Version << "";
        // -h comes second here on purpose: help must win over a command already read.
        QTest::newRow("help, whatever else is given")
            << QStringList{"--create-database", "-h"} << A::Help << "";
        QTest::newRow("a restore without its file")
            << QStringList{"--restore", "--yes"} << A::Error << "--restore 后面要写备份文件";
        // An option that only serves beside another is refused with a message naming the one it
        // needs.
        QTest::newRow("--demo alone") << QStringList{"--demo"} << A::Error << "--create-database";
        QTest::newRow("--yes alone") << QStringList{"--yes"} << A::Error << "--restore";
        QTest::newRow("two commands at once")
            << QStringList{"--create-database", "--restore", "x.mdb"} << A::Error << "不能同时使用";
        QTest::newRow("an option there is not")
            << QStringList{"--create-shop"} << A::Error << "没有“--create-shop”这个选项";
        QTest::newRow("a word that is no option")
            << QStringList{"shop"} << A::Error << "多余的参数";
    }
    // The meaning of detail depends on the action: a piece of the message for Error, the file for
    // Restore, otherwise "demo" or nothing. The closing check looks at the first argument only, so
    // "--create-shop" counts as naming a command although it is refused, and "shop" does not.
    void parse() {
        QFETCH(QStringList, arguments);
        QFETCH(CommandLine::Action, action);
        QFETCH(QString, detail);
        // The program's own name goes first, as in argv; the parser is given the whole list.
        const CommandLine cl = pd::app::parseCommandLine(QStringList{"photodesk"} + arguments);
        QCOMPARE(cl.action, action);
        if (action == CommandLine::Action::Error) {
            QVERIFY2(cl.error.contains(detail), qPrintable(cl.error));
            QVERIFY(cl.error.endsWith(QStringLiteral("用 photodesk --help 查看所有选项。")));
        } else if (action == CommandLine::Action::Restore) {
            QCOMPARE(cl.restoreFile, detail);
            // The one Restore row passes --yes, so confirmed is expected here without a column; a
            // row without --yes would need one.
            QVERIFY(cl.confirmed);
        } else {
            QCOMPARE(cl.demo, detail == "demo");
        }
        // A plain start opens the windows; everything else is read without a display.
        QCOMPARE(pd::app::namesACommand(QStringList{"photodesk"} + arguments),
                 !arguments.isEmpty() && arguments.first().startsWith('-'));
    }

    void everyOptionIsDescribed() {
        const QString help = pd::app::helpText();
        // PHOTODESK_SOURCE_DIR must name the source tree. When it is unset the path starts at the
        // root folder, and the check below prints the name that failed to open.
        QFile page(qEnvironmentVariable("PHOTODESK_SOURCE_DIR") + "/packaging/photodesk.1.in");
        QVERIFY2(page.open(QIODevice::ReadOnly), qPrintable(page.fileName()));
        // The manual page's text as man prints it: "\-\-restore" is "--restore".
        const QString manual = QString::fromUtf8(page.readAll()).remove(QLatin1Char('\\'));
        for (const pd::app::Option& option : pd::app::commandLineOptions()) {
            // The line break and two spaces tie the names to the start of a help entry, so a
            // mention inside another option's description does not count.
            QVERIFY2(help.contains(QStringLiteral("\n  ") + QString::fromUtf8(option.names)),
                     option.names);
            // Short and long names are looked up separately. The name must be followed by white
            // space or a quote, so an entry for "--demonstration" would not pass for "--demo".
            for (const QString& name : namesOf(option)) {
                // Each option is an entry of its own in OPTIONS (".TP" then the option).
                QVERIFY2(manual.contains(QRegularExpression(
                             QStringLiteral("\\.TP\\n\\.B[IR]? [^\\n]*%1(\\s|\")")
                                 .arg(QRegularExpression::escape(name)))),
                         qPrintable(name));
            }
        }
        QVERIFY(pd::app::versionText().startsWith(QStringLiteral("photodesk ")));
    }
};

// Returns what qExec returns, the number of failed tests, so 0 means that all passed.
int runCommandLineTests(int argc, char** argv) {
    TestCommandLine tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_commandline.moc"

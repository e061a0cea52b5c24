/*
 * Turns the program's arguments into one action with its settings, and produces the help and
 * version texts. Parsing runs in two stages: a loop collects flags in whatever order they come,
 * then the combinations are checked and one action is picked. A wrong argument comes back as an
 * Error action with its message, not as an exception. The option table feeds only the help text;
 * the parser compares names itself, so a new option must be added in both places.
 */
#include "app/CommandLine.h"

#include "app/Version.h"

namespace pd::app {

const std::vector<Option>& commandLineOptions() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<Option> options{
        {"--create-database", "",
         "在当前文件夹建立新店铺的数据库 DSDB.mdb (photodesk.ini 指定服务器时\n"
         "在服务器上建立);店长的用户名和密码来自 PHOTODESK_SUPERVISOR_USER 和\n"
         "PHOTODESK_SUPERVISOR_PASSWORD,或在终端上输入"},
        {"--demo", "", "与 --create-database 一起: 加入示范的客户、商品、人员和店铺信息"},
        {"--restore", "备份文件",
         "程序没有运行时,用备份文件替换本店的数据库;需要超级用户的用户名和\n"
         "密码 (来自上面两个环境变量,或在终端上输入)"},
        {"--yes", "", "与 --restore 一起: 不再询问是否确定"},
        {"--version", "", "显示版本号"},
        {"-h, --help", "", "显示本说明"},
    };
    return options;
}

namespace {

bool isOption(const QString& arg) { return arg.startsWith(QLatin1Char('-')); }

}  // namespace

// Looks only for a double dash or -h, so a single-dash argument such as -platform doesn't count as
// a command.
bool namesACommand(const QStringList& arguments) {
    for (const QString& arg : arguments.mid(1))
        if (arg.startsWith(QLatin1String("--")) || arg == QLatin1String("-h")) return true;
    return false;
}

CommandLine parseCommandLine(const QStringList& arguments) {
    CommandLine cl;
    auto fail = [&](const QString& why) {
        // Starts from a fresh result so that flags read before the mistake, such as demo or
        // confirmed, don't travel with the error.
        cl = CommandLine{};
        cl.action = CommandLine::Action::Error;
        cl.error = why + QStringLiteral("用 photodesk --help 查看所有选项。");
        return cl;
    };
    bool create = false, restore = false, version = false, help = false;
    const QStringList args = arguments.mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--create-database")) {
            create = true;
        } else if (arg == QLatin1String("--demo")) {
            cl.demo = true;
        } else if (arg == QLatin1String("--restore")) {
            restore = true;
            // The next argument must exist and must not begin with a dash: in "--restore --yes"
            // the file is missing, and --yes is not taken for its name.
            if (i + 1 >= args.size() || isOption(args[i + 1]))
                return fail(QStringLiteral("--restore 后面要写备份文件。"));
            // Steps over the file name so the loop doesn't refuse it as a surplus argument. With
            // "--restore a.bak --yes" the loop goes on at --yes.
            cl.restoreFile = args[++i];
        } else if (arg == QLatin1String("--yes")) {
            cl.confirmed = true;
        } else if (arg == QLatin1String("--version")) {
            version = true;
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            help = true;
        } else if (isOption(arg)) {
            return fail(QStringLiteral("没有“%1”这个选项。").arg(arg));
        } else {
            return fail(QStringLiteral("多余的参数“%1”。").arg(arg));
        }
    }
    // Help, then version, win over the other options and skip the combination checks below: "--yes
    // --help" shows the help although --yes alone is refused. An unknown option has already failed
    // in the loop.
    if (help) {
        cl.action = CommandLine::Action::Help;
        return cl;
    }
    if (version) {
        cl.action = CommandLine::Action::Version;
        return cl;
    }
    if (create && restore)
        return fail(QStringLiteral("--create-database 和 --restore 不能同时使用。"));
    if (cl.demo && !create)
        return fail(QStringLiteral("--demo 只能与 --create-database 一起使用。"));
    if (cl.confirmed && !restore) return fail(QStringLiteral("--yes 只能与 --restore 一起使用。"));
    if (create) cl.action = CommandLine::Action::CreateDatabase;
    if (restore) cl.action = CommandLine::Action::Restore;
    // With neither command given, the action is still its default, Run.
    return cl;
}

QString versionText() { return QStringLiteral("photodesk ") + programVersion(); }

QString helpText() {
    QString text =
        QStringLiteral(
            "用法: photodesk [选项]\n"
            "彩扩冲印店管理系统 %1: 照片冲印店前台的收件、取件、收款、会员和商品管理。\n"
            "\n"
            "不带选项时打开本店的数据并显示登录窗口;本机还没有店铺数据时,先显示“欢迎使用”窗口\n"
            "(新建店铺、打开已有数据或从备份恢复)。\n"
            "\n"
            "选项:\n")
            .arg(programVersion());
    for (const Option& o : commandLineOptions()) {
        QString left = QString::fromUtf8(o.names);
        if (*o.argument) left += QLatin1Char(' ') + QString::fromUtf8(o.argument);
        QString help = QString::fromUtf8(o.help);
        // Further lines of a help text get the same six spaces as its first line, so the block
        // stays aligned under the option's name.
        help.replace(QLatin1Char('\n'), QStringLiteral("\n      "));
        text += QStringLiteral("  %1\n      %2\n").arg(left, help);
    }
    text += QStringLiteral(
        "\n"
        "本店的数据文件夹 (DSDB.mdb、photodesk.ini、备份文件夹 Bak、photodesk.log):\n"
        "  当前文件夹中有 DSDB.mdb 或 photodesk.ini 时就是当前文件夹;否则是 PHOTODESK_HOME,\n"
        "  再否则是“欢迎使用”窗口中选过的文件夹,最后是 ~/.local/share/photodesk。\n"
        "\n"
        "环境变量:\n"
        "  PHOTODESK_HOME                 本店的数据文件夹\n"
        "  PHOTODESK_DATABASE_PASSWORD    数据库密码 (代替 photodesk.ini 中的 DatabasePassword)\n"
        "  PHOTODESK_SUPERVISOR_USER      --create-database、--restore 用的超级用户的用户名\n"
        "  PHOTODESK_SUPERVISOR_PASSWORD  --create-database、--restore 用的超级用户的密码\n"
        "  PHOTODESK_RECEIPT_PDF_DIR      每张单据另存一份 PDF 的文件夹\n"
        "\n"
        "Qt 自己的选项 (例如 -platform、-style) 也可以使用。详见 man photodesk。\n");
    return text;
}

}  // namespace pd::app

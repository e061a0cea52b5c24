/*
 * Assembles the user guide as one HTML string from constant texts and shows it in a text browser.
 * The static guide() needs no window; the constructor calls it once, and later openings only go
 * back to the top of the same text. The key tables are descriptions and nothing here acts on them,
 * so a change to a hot key has to be carried over by hand.
 */
#include "queries/TfrmHelp.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <utility>
#include <vector>

#include "queries/QueryWindow.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "ui/HandlerGuard.h"
#include "ui/Interaction.h"

namespace pd::queries {

namespace {

using Keys = std::vector<std::pair<const char*, const char*>>;

// Title, key and description go into the markup unescaped, so a literal < or & in them has to be
// written as an HTML entity. The texts are read as UTF-8.
QString keyTable(const char* title, const Keys& keys) {
    QString html = QStringLiteral(
                       "<h3>%1</h3><table border='1' cellspacing='0' cellpadding='4'>"
                       "<tr><th>按键</th><th>作用</th></tr>")
                       .arg(QString::fromUtf8(title));
    // Passing both texts in one arg call fills the two places together, so a percent sign with a
    // digit in the key cannot be taken for the second place. The pair F1 and 打开本帮助 becomes a row
    // with F1 in bold on the left.
    for (const auto& [key, what] : keys)
        html += QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>")
                    .arg(QString::fromUtf8(key), QString::fromUtf8(what));
    return html + QStringLiteral("</table>");
}

// These tables are vectors filled at program start, so guide() must not be called while another
// source file's static objects are still being initialised.
const Keys kMainWindowKeys = {
    {"F1", "打开本帮助"},
    {"F2", "切换到收件窗"},
    {"Ctrl+F2", "切换到收件窗,光标进入会员卡号"},
    {"F3", "切换到取件窗"},
    {"Ctrl+F3", "切换到取件窗,光标进入流水号"},
    {"F4", "会员管理"},
    {"F5", "商品管理"},
    {"F6", "商品进仓登记"},
    {"F7", "商品进仓查询"},
    {"F8", "还款处理"},
    {"F9", "退件处理"},
    {"F10", "收件数据查询"},
    {"F11", "营业情况查询"},
    {"Ctrl+F11", "经营图表"},
    {"F12", "完工登记(扫描取件单登记完工,通知客户取件)"},
    {"Esc", "退出系统(先询问)"},
};

// The rows are shown in the order written here, which keeps the pickup times together instead of
// sorting by digit: four hours (Ctrl+4) comes before tomorrow morning (Ctrl+3).
const Keys kIntakeKeys = {
    {"空格", "在会员卡号中:选择/查询客户;在商品代号中:选择服务项目"},
    {"回车", "会员卡号、商品代号中:查找;数量或“加急”中:保存这条记录"},
    {"Ctrl+1", "取件时间:一小时"},
    {"Ctrl+2", "取件时间:两小时"},
    {"Ctrl+4", "取件时间:四小时"},
    {"Ctrl+3", "取件时间:明天上午"},
    {"Ctrl+5", "取件时间:明天下午"},
    {"Ctrl+J", "取件时间:加急"},
    {"Ctrl+6", "取件时间:隔天"},
    {"Ctrl+M", "勾选或取消“可以立即进行收银”(月结客户除外)"},
    {"Ctrl+H", "勾选或取消“提示取件”"},
    {"Ctrl+P", "确定收件,保存并打印单据"},
    {"Ctrl+G", "发票选择“1”"},
    {"Ctrl+D", "发票选择“2”"},
    {"Ctrl+T", "打开取件提示表(提示列表的详细信息)"},
};

// Ctrl+M, Ctrl+P, Ctrl+G and Ctrl+D are also listed for the intake page, so a change to one of
// them concerns both tables.
const Keys kPickupKeys = {
    {"回车", "流水号、会员号、姓名列表中:显示选中的未取业务"},
    {"Ctrl+M", "勾选或取消“可以立即进行收银”(月结客户除外)"},
    {"Ctrl+P", "确定取件,保存并打印单据"},
    {"Ctrl+G", "发票选择“1”"},
    {"Ctrl+D", "发票选择“2”"},
    {"Ctrl+A", "追加销售记录"},
    {"Ctrl+E", "修改数量:光标进入明细列表,上下键选行,回车(或再按Ctrl+E)修改所选行的数量"},
    {"Ctrl+R", "补打所显示业务的单据"},
};

// Ctrl+R is described in the pickup table and in the daily round as well; keep the three in step.
const Keys kQueryKeys = {
    {"Ctrl+R", "收件数据查询、营业情况查询中:补打所选业务的单据"},
};

// One element is one numbered step. Neighbouring literals without a comma between them join into a
// single step, so a comma left out at the end of a step would merge it with the next without a
// compile error. Markup such as the bold lead word is allowed.
const char* const kDailyRound[] = {
    "<b>登录</b>:启动程序后输入用户名和密码,按“登录”。登录时程序自动把数据库备份到 Bak 目录"
    "(每小时至多一次)。",
    "<b>收件</b>(收件窗,F2):输入会员卡号后按回车(散客不填卡号,直接回车);"
    "逐行输入商品代号和数量,每行按回车保存;选择取件时间,需要时勾选“提示取件”;"
    "顾客当场付款时勾选“可以立即进行收银”并输入收银金额;最后按 Ctrl+P 保存并打印收件单。",
    "<b>取件</b>(取件窗,F3):从流水号、会员号或姓名列表中选出业务,核对数量(可修改或追加销售记录),"
    "收取应付金额后按 Ctrl+P,打印取件单。顾客暂不付清时可以欠款取件,月结客户记入月结帐。",
    "<b>还款</b>(其它管理 → 还款处理,F8):在列表中选中欠款的业务,收取欠款并确认。",
    "<b>退件</b>(其它管理 → 退件处理,F9):选择“收件未取件记录”或“收件已取件记录”,选中要退的业务"
    "(或输入流水号),确认退款金额后退件。",
    "<b>查询</b>:收件数据查询(F10)列出未取的业务;取件提示表在收件窗的提示列表上按右键"
    "“详细信息”(或按 Ctrl+T)打开;营业情况查询(F11)统计已取的业务;经营图表(Ctrl+F11)把每日、每月、各营业员的收入和各类业务的销售画成图,可输出到Excel、存成图片或打印。顾客丢了单据时,"
    "在取件窗或这两个查询窗口中按 Ctrl+R 补打。",
    "<b>完工</b>(数据查询 → 完工登记,F12):照片冲印好后扫描取件单上的条码(或输入流水号按回车),"
    "业务即登记完工;会员有电子邮件地址或手机号码时,程序自动发邮件或短信通知取件。"
    "列表中可以重发或取消通知;收件数据查询中能看到每笔业务是否已完工。",
    "<b>日结</b>(系统设置 → 日结对账):下班前选择日期和营业员,核对当日收入,输入钱箱中实点的现金,"
    "按“确定”保存并打印日结单;同一天可以再结一次,每次都会保留。",
    "<b>操作记录</b>(系统设置 → 操作记录查询):改价、改流水号、改数量、退件、还款、月结、删除记录、"
    "初始化、备份与恢复等操作的记录,可按日期、营业员和类别查询,并输出到Excel。",
    "<b>恢复</b>(系统设置 → 恢复数据库,仅超级用户):从 Bak 目录的备份中选一个恢复;"
    "恢复前当前的数据库会先另存为备份,恢复后要重新登录。",
    "<b>退出</b>:按 Esc 或“退出系统”,确认后程序记下本次登录日志并结束。收件窗还有没确定收件的"
    "记录时,程序会说有几条记录将丢失,直接按回车不会退出。",
};

}  // namespace

// Puts the numbered working day first, then the four key tables, then the note on the query
// windows. Qt's rich text knows only a subset of HTML, so new parts should keep to simple tags
// like these.
QString TfrmHelp::guide() {
    QString html = QStringLiteral("<h2>彩扩冲印店管理系统 使用说明</h2>");
    html += QStringLiteral("<h3>一天的工作</h3><ol>");
    for (const char* step : kDailyRound)
        html += QStringLiteral("<li>%1</li>").arg(QString::fromUtf8(step));
    html += QStringLiteral("</ol>");
    html += keyTable("主窗口快捷键", kMainWindowKeys);
    html += keyTable("收件窗快捷键", kIntakeKeys);
    html += keyTable("取件窗快捷键", kPickupKeys);
    html += keyTable("查询窗口快捷键", kQueryKeys);
    html += QStringLiteral(
        "<p>各查询窗口中,在代号或名称框里输入后按回车即可查询;"
        "列表中点击列标题可以排序,列标题上的下拉按钮可以筛选。</p>");
    return html;
}

TfrmHelp::TfrmHelp(QWidget* parent) : QDialog(parent) {
    initListWindow(*this, QStringLiteral("TfrmHelp"), QStringLiteral("帮助"), 640, 640);
    auto* top = new QVBoxLayout(this);
    memHelp = new QTextBrowser(this);
    memHelp->setObjectName(QStringLiteral("memHelp"));
    // Keeps the browser from loading another document over the guide when a link is clicked.
    memHelp->setOpenLinks(false);
    memHelp->setHtml(guide());
    top->addWidget(memHelp, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bbtnClose = new QPushButton(QStringLiteral("关闭"), this);
    bbtnClose->setObjectName(QStringLiteral("bbtnClose"));
    connect(bbtnClose, &QPushButton::clicked, this, ui::guarded([this] { accept(); }));
    bottom->addWidget(bbtnClose);
    top->addLayout(bottom);
    ui::setupDialogButtons(*this, bbtnClose);
}

TfrmHelp::~TfrmHelp() = default;

// The window is reused, so without the cursor move it could open where the last reader stopped.
// Focus in the text lets the arrow and page keys scroll it. No closing callback is passed, as
// there is no query to close.
void TfrmHelp::openWindow() {
    auto& window = ui::forms::get<TfrmHelp>();
    window.memHelp->moveCursor(QTextCursor::Start);
    window.memHelp->setFocus();
    showModal(window);
}

}  // namespace pd::queries

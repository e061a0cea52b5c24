/*
 * Runs the window in which jobs are marked finished and their notices followed. A serial number
 * entered goes from markTyped to finishJob, and the result comes back as a coloured line, a box
 * where the clerk must act, and a fresh reading of the list. Resending and cancelling work on the
 * grid's current row in the same way. The list is the shared query DM->Finished, which openList
 * opens and FormClose closes; two timers read it again in between, and refreshList does nothing
 * while it is closed.
 */
#include "notices/TfrmFinishJob.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "data/Clock.h"
#include "data/DataModule.h"
#include "notices/FinishJob.h"
#include "notices/NoticeSender.h"
#include "queries/QueryWindow.h"
#include "ui/Colors.h"
#include "ui/DbGrid.h"
#include "ui/Forms.h"
#include "ui/HandlerGuard.h"
#include "ui/Interaction.h"
#include "ui/KeyFilters.h"

namespace pd::notices {

using ui::ColumnKind;
using ui::GridColumn;

namespace {

// Today's marks, newest first, each with its notices (one row per notice; a mark without any
// has one row whose notice columns are empty).
const QString kTodaysMarks = QStringLiteral(
    "Select f._index As fMark, f.bBatchCode, f.cCode, f.cName, f.fTime, f.oName, "
    "n._index As nIndex, n.nAddress, n.nState, n.nTries, n.nSent, n.nNextTry, n.nLastError, "
    "n.nAnswer, "
    "Case n.nChannel When 'mail' Then '邮件' When 'sms' Then '短信' Else '' End As nChannelText, "
    "Case n.nState When 'queued' Then '等待发送' When 'sending' Then '正在发送' "
    "When 'sent' Then '已发送' When 'failed' Then '发送失败' When 'cancelled' Then '已取消' "
    "Else '无通知' End As nStateText "
    "From Finished f Left Join Notice n On n.fIndex=f._index "
    "Where f.fTime>=:_fTimeFrom And f.fTime<:_fTimeTo Order By f.fTime Desc, n._index");

// The field names must match the columns and aliases of kTodaysMarks. nIndex and nState are
// selected there without being shown: the first is the grid's key and the notice to cancel, the
// second decides the row's colour.
std::vector<GridColumn> columns() {
    return {
        GridColumn::make(QStringLiteral("流水号"), QStringLiteral("bBatchCode")).centred(),
        GridColumn::make(QStringLiteral("会员号"), QStringLiteral("cCode")),
        GridColumn::make(QStringLiteral("姓名"), QStringLiteral("cName")).withWidth(90),
        GridColumn::make(QStringLiteral("完工时间"), QStringLiteral("fTime"), ColumnKind::Time)
            .centred()
            .withWidth(70),
        GridColumn::make(QStringLiteral("登记人"), QStringLiteral("oName")).centred(),
        GridColumn::make(QStringLiteral("通知方式"), QStringLiteral("nChannelText")).centred(),
        GridColumn::make(QStringLiteral("地址/手机"), QStringLiteral("nAddress")).withWidth(170),
        GridColumn::make(QStringLiteral("状态"), QStringLiteral("nStateText")).centred(),
        GridColumn::make(QStringLiteral("次数"), QStringLiteral("nTries"), ColumnKind::Number)
            .centred(),
        GridColumn::make(QStringLiteral("发出时间"), QStringLiteral("nSent"), ColumnKind::Time)
            .centred(),
        GridColumn::make(QStringLiteral("下次发送"), QStringLiteral("nNextTry"), ColumnKind::Time)
            .centred(),
        GridColumn::make(QStringLiteral("说明"), QStringLiteral("nLastError"), ColumnKind::Memo)
            .withWidth(220),
        GridColumn::make(QStringLiteral("服务器回复"), QStringLiteral("nAnswer"), ColumnKind::Memo)
            .withWidth(200),
    };
}

// Joins the channels' words with "和": two queued channels read "A和B", one stands alone.
QString channelsText(const std::vector<outbox::Channel>& channels) {
    QStringList words;
    for (outbox::Channel c : channels) words << outbox::channelText(c);
    return words.join(QStringLiteral("和"));
}

// What the marking says beside the field: the job, then what becomes of its notices.
QString planText(const NoticePlan& plan) {
    // The order matters: when one channel was queued and another refused, the line reports the
    // queued one, and the callers put the reasons for the refusal into a box of their own. The
    // plan's own text is used only when nothing was queued and nothing refused.
    if (!plan.queued.empty())
        return QStringLiteral("%1通知已排队发送。").arg(channelsText(plan.queued));
    if (!plan.refused.isEmpty()) return QStringLiteral("没有发送通知。");
    return plan.none;
}

}  // namespace

TfrmFinishJob::TfrmFinishJob(QWidget* parent) : QDialog(parent) {
    queries::initListWindow(*this, QStringLiteral("TfrmFinishJob"), QStringLiteral("完工登记"), 980,
                            560);
    // Shown at its smallest: room for the notices' columns, within a 1024 x 768 screen.
    setMinimumSize(920, 520);
    auto* top = new QVBoxLayout(this);

    auto* scan = new QHBoxLayout;
    edtBatchCode = new QLineEdit(this);
    edtBatchCode->setObjectName(QStringLiteral("edtBatchCode"));
    edtBatchCode->setMaxLength(12);
    edtBatchCode->setFixedWidth(140);
    edtBatchCode->setToolTip(QStringLiteral("扫描取件单上的条码,或输入流水号后按回车"));
    ui::KeyRules serialKeys;
    serialKeys.dropEnter = true;
    ui::KeyFilter::install(edtBatchCode, serialKeys);
    ui::KeyHandler::install(edtBatchCode,
                            [this](QKeyEvent& key) { return edtBatchCodeKeyPress(key); });
    queries::addLabelled(*scan, QStringLiteral("流水号:"), edtBatchCode);
    scan->addSpacing(12);
    labResult = new QLabel(this);
    labResult->setObjectName(QStringLiteral("labResult"));
    labResult->setWordWrap(true);
    scan->addWidget(labResult, 1);
    top->addLayout(scan);

    auto* caption = new QLabel(QStringLiteral("今天登记完工的业务:"), this);
    top->addWidget(caption);
    dxdbgFinished = new ui::DbGrid(this);
    dxdbgFinished->setObjectName(QStringLiteral("dxdbgFinished"));
    // One row stands for one notice, so a job with a mail and an SMS has two rows with different
    // keys. A mark without notices has a null key.
    dxdbgFinished->setKeyField(QStringLiteral("nIndex"));
    dxdbgFinished->setReadOnly(true);
    dxdbgFinished->setTabStop(false);
    dxdbgFinished->setColumns(columns());
    // A notice that failed stands out: the clerk phones that customer.
    dxdbgFinished->setRowColorHook([](const ui::DbGrid& grid, int row) {
        // Compares the stored state, not the Chinese text of the column, so rewording the list
        // does not lose the colour.
        if (grid.value(row, QStringLiteral("nState")).toString() == outbox::kFailed)
            return QColor(255, 214, 214);
        return ui::alternatingRowColor(row);
    });
    top->addWidget(dxdbgFinished, 1);

    auto* buttons = new QHBoxLayout;
    auto button = [this, buttons](const char* name, const QString& text, const QString& hint) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        // In a dialog, Enter in a line edit presses an auto-default button. Without this, the
        // Enter that ends a scan could set off one of these buttons, such as the resending of a
        // notice.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    sbtnResend = button("sbtnResend", QStringLiteral("重发通知"),
                        QStringLiteral("按会员资料中现在的地址和手机号码重新发送所选业务的通知"));
    sbtnCancelNotice = button("sbtnCancelNotice", QStringLiteral("取消通知"),
                              QStringLiteral("所选的通知不再发送"));
    sbtnRefresh = button("sbtnRefresh", QStringLiteral("刷新"), QStringLiteral("重新读取列表"));
    buttons->addStretch();
    bbtnClose = button("bbtnClose", QStringLiteral("关闭"), QString());
    top->addLayout(buttons);

    connect(sbtnResend, &QPushButton::clicked, this, ui::guarded([this] { sbtnResendClick(); }));
    connect(sbtnCancelNotice, &QPushButton::clicked, this,
            ui::guarded([this] { sbtnCancelNoticeClick(); }));
    connect(sbtnRefresh, &QPushButton::clicked, this, ui::guarded([this] { refreshList(); }));
    connect(bbtnClose, &QPushButton::clicked, this, &QDialog::reject);

    // Only created here: openList starts it and FormClose stops it, so a closed window does not
    // query the database.
    refreshTimer_ = new QTimer(this);
    refreshTimer_->setInterval(kRefreshEveryMs);
    connect(refreshTimer_, &QTimer::timeout, this, [this] { ui::guard([this] { refreshList(); }); });
    // Starting a running timer begins its interval anew, so a burst of changes leads to one
    // reading, 200 ms after the last of them, instead of one for each notice.
    changedSoon_ = new QTimer(this);
    changedSoon_->setSingleShot(true);
    changedSoon_->setInterval(200);
    connect(changedSoon_, &QTimer::timeout, this, [this] { ui::guard([this] { refreshList(); }); });
}

TfrmFinishJob::~TfrmFinishJob() = default;

// The list is opened before the window shows, and the callback handed to showModal ends the timers
// and closes the query. The window comes from ui::forms, so openList has to clear what an earlier
// use may have left in it.
void TfrmFinishJob::openWindow() {
    auto& window = ui::forms::get<TfrmFinishJob>();
    window.openList();
    queries::showModal(window, [&window] { window.FormClose(); });
}

void TfrmFinishJob::listToday() {
    if (dxdbgFinished->query() != &DM->Finished) dxdbgFinished->setQuery(&DM->Finished);
    // The day is remembered so that refreshList can tell when it has passed. The range is half
    // open: for 5 March it runs from the 5th up to, but not including, the 6th, so a mark made at
    // midnight belongs to one day only.
    listedDay_ = clock::today();
    const QDate day = listedDay_;
    queries::reopen(DM->Finished, kTodaysMarks, [day](Query& q) {
        q.bindDate(QStringLiteral("_fTimeFrom"), day);
        q.bindDate(QStringLiteral("_fTimeTo"), day.addDays(1));
    });
}

// The timer starts last, once the query is open and the field is ready for the first scan.
void TfrmFinishJob::openList() {
    listToday();
    labResult->clear();
    edtBatchCode->clear();
    edtBatchCode->setFocus();
    refreshTimer_->start();
}

// Both timers stop before the query closes, so that no reading already asked for comes due
// afterwards.
void TfrmFinishJob::FormClose() {
    refreshTimer_->stop();
    changedSoon_->stop();
    if (DM) DM->Finished.close();
}

// Called by both timers, by the refresh button and after each action, so it must put up with a
// closed query or a missing data module.
void TfrmFinishJob::refreshList() {
    if (!DM || !DM->Finished.isOpen()) return;
    // The window left standing over midnight lists the new day's marks.
    if (clock::today() != listedDay_) {
        listToday();
        return;
    }
    // The position is held as a row number and set again only if the new list still reaches that
    // far; with fewer rows the grid's own choice stands.
    const int row = dxdbgFinished->currentRow();
    DM->Finished.refresh();
    if (row >= 0 && row < dxdbgFinished->rowCount()) dxdbgFinished->setCurrentRow(row);
}

// A hidden window needs no reading, since openList reads the list afresh.
void TfrmFinishJob::noticeChanged() {
    if (isVisible()) changedSoon_->start();
}

// Returns true for Enter, which is used up by the marking, and false for other keys, which are
// left to the field's key rule.
bool TfrmFinishJob::edtBatchCodeKeyPress(QKeyEvent& key) {
    if (!ui::isEnter(key)) return false;
    ui::guard([this] { markTyped(); });
    return true;
}

void TfrmFinishJob::showResult(const QString& text, bool good) {
    labResult->setText(text);
    labResult->setStyleSheet(good ? QStringLiteral("color: #006400;") : QStringLiteral("color: #b00000;"));
}

// Marks the job whose number stands in the field. An empty field is ignored without a message.
// Every other path tells the clerk how it ended, and all but a successful marking leave the number
// selected, so it can be compared with the slip and the next scan overwrites it.
void TfrmFinishJob::markTyped() {
    const QString code = edtBatchCode->text().trimmed();
    if (code.isEmpty()) return;
    auto& ui = ui::Interaction::instance();
    FinishResult r;
    // Failures are caught here rather than left to the guard around the call, because the message
    // should name the serial number. The list is not read again, as no marking was reported.
    try {
        r = finishJob(*DM, {code, DM->operatorCode, DM->operatorName, clock::now()});
    } catch (const std::exception& e) {
        edtBatchCode->selectAll();
        ui::showFailure(QStringLiteral("流水号 %1 没有登记完工:").arg(code), e, this,
                        QStringLiteral("完工登记"));
        return;
    }
    // The next scan replaces what is in the field.
    edtBatchCode->selectAll();
    switch (r.outcome) {
        case FinishOutcome::Marked: {
            edtBatchCode->clear();
            const QString who = r.customerName.trimmed().isEmpty() ? QString()
                                                                   : QStringLiteral(" (%1)").arg(r.customerName);
            // The three values are filled in together, so a "%" in a customer's name cannot
            // disturb the text. Number 1024 for Li gives "流水号 1024 (Li) 已登记完工。" and then the
            // plan's words. The line is red when any notice was refused, although the job itself
            // is marked.
            showResult(QStringLiteral("流水号 %1%2 已登记完工。%3").arg(code, who, planText(r.notices)),
                       r.notices.refused.isEmpty());
            // Without the wake, the notice would wait for the sender's next regular look.
            if (!r.notices.queued.empty()) NoticeSender::wakeRunning();
            refreshList();
            // The list runs newest first, so the job just marked is expected at the top; choosing
            // it lets the resend button act on it at once.
            if (dxdbgFinished->rowCount() > 0) dxdbgFinished->setCurrentRow(0);
            // The box comes last, when the line and the list behind it already show the mark: the
            // refusal concerns the notices, not the marking.
            if (!r.notices.refused.isEmpty())
                ui.warning(QStringLiteral("流水号 %1 已登记完工,但是:\n%2\n请另行通知客户,或改正会员资料后按“重发通知”。")
                               .arg(code, r.notices.refused.join(QLatin1Char('\n'))),
                           this);
            return;
        }
        // Nothing was changed in this case and the two after it, so the list is not read again.
        case FinishOutcome::AlreadyFinished:
            showResult(QStringLiteral("流水号 %1 已经登记过完工。").arg(code), false);
            ui.warning(QStringLiteral("流水号 %1 已于 %2 由%3登记完工,不用再登记。")
                           .arg(code,
                                QLocale::c().toString(r.finishedAt, QStringLiteral("yyyy-MM-dd HH:mm")),
                                r.finishedBy.isEmpty() ? QStringLiteral("其他营业员") : r.finishedBy),
                       this);
            return;
        case FinishOutcome::PickedUp:
            showResult(QStringLiteral("流水号 %1 已经取件。").arg(code), false);
            ui.warning(QStringLiteral("流水号 %1 的业务已经取件,不能登记完工。").arg(code), this);
            return;
        case FinishOutcome::Returned:
            showResult(QStringLiteral("流水号 %1 已经退件。").arg(code), false);
            ui.warning(QStringLiteral("流水号 %1 的业务已经退件,不能登记完工。").arg(code), this);
            return;
        case FinishOutcome::Unknown:
            showResult(QStringLiteral("没有流水号 %1。").arg(code), false);
            ui.warning(QStringLiteral("没有流水号为 %1 的未取件业务,请核对取件单。").arg(code), this);
            return;
    }
}

// Empty when no row is chosen, which sbtnResendClick takes as nothing to do.
QString TfrmFinishJob::chosenBatchCode() const {
    const int row = dxdbgFinished->currentRow();
    return row < 0 ? QString() : dxdbgFinished->value(row, QStringLiteral("bBatchCode")).toString();
}

// Acts on the whole job: the serial number is passed on, not the chosen notice, so either row of a
// job with two notices has the same effect. The number is taken before the list is read again, as
// that may move the rows.
void TfrmFinishJob::sbtnResendClick() {
    auto& ui = ui::Interaction::instance();
    const QString code = chosenBatchCode();
    if (code.isEmpty()) {
        ui.information(QStringLiteral("请先在列表中选择要重发通知的业务。"), this);
        return;
    }
    const ResendResult r = resendNotices(*DM, code, clock::now());
    refreshList();
    switch (r.outcome) {
        case ResendOutcome::Queued:
            if (!r.notices.queued.empty()) NoticeSender::wakeRunning();
            // Green only if something was queued and nothing refused. This is stricter than in
            // markTyped, where a job without notices still counts as a success because it was
            // marked.
            showResult(QStringLiteral("流水号 %1: %2").arg(code, planText(r.notices)),
                       !r.notices.queued.empty() && r.notices.refused.isEmpty());
            if (!r.notices.refused.isEmpty())
                ui.warning(QStringLiteral("流水号 %1:\n%2").arg(code, r.notices.refused.join(QLatin1Char('\n'))),
                           this);
            return;
        case ResendOutcome::NotMarked:
            ui.warning(QStringLiteral("流水号 %1 没有登记完工。").arg(code), this);
            return;
        case ResendOutcome::NotOpen:
            ui.warning(QStringLiteral("流水号 %1 的业务已经取件或退件,不再发送通知。").arg(code), this);
            return;
        case ResendOutcome::Sending:
            ui.information(QStringLiteral("流水号 %1 的通知正在发送,请稍后再看结果。").arg(code), this);
            return;
    }
}

// Acts on one notice, unlike the resending: of a job with a mail and an SMS, the other stays as it
// is. A mark without notices has a null nIndex from the outer join and gets the same request to
// choose as an empty list.
void TfrmFinishJob::sbtnCancelNoticeClick() {
    auto& ui = ui::Interaction::instance();
    const int row = dxdbgFinished->currentRow();
    const QVariant id = row < 0 ? QVariant() : dxdbgFinished->value(row, QStringLiteral("nIndex"));
    if (!id.isValid() || id.isNull()) {
        ui.information(QStringLiteral("请先在列表中选择要取消的通知。"), this);
        return;
    }
    // The list is read again whatever the outcome, since a refusal means that the notice's state
    // may have moved on from what the row showed.
    const CancelOutcome outcome = cancelNotice(*DM, id.toLongLong(), DM->operatorName);
    refreshList();
    switch (outcome) {
        case CancelOutcome::Cancelled:
            showResult(QStringLiteral("流水号 %1 的这条通知已取消。").arg(chosenBatchCode()), true);
            return;
        case CancelOutcome::Sending:
            ui.information(QStringLiteral("这条通知正在发送,已经不能取消。"), this);
            return;
        case CancelOutcome::Ended:
            ui.information(QStringLiteral("这条通知已经发出或已经结束,不用取消。"), this);
            return;
    }
}

}  // namespace pd::notices

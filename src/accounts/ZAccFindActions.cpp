// The business query's three actions on the archive: the purge of old settled jobs, the monthly
// settlement of a credit customer and the business report.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "accounts/MonthlySettlement.h"
#include "accounts/Purge.h"
#include "accounts/ReopenList.h"
#include "accounts/TfrmZAccFind.h"
#include "accounts/ZAccReport.h"
#include "data/Clock.h"
#include "data/DataModule.h"
#include "report/PageSource.h"
#include "ui/CodeEdit.h"
#include "ui/DateEdit.h"
#include "ui/Interaction.h"
#include "ui/PaymentChoice.h"
#include "ui/SlipPrinting.h"

namespace pd::accounts {

using ui::Interaction;

void TfrmZAccFind::sbtnDeleteClick() {
    auto& ui = Interaction::instance();
    const QDate before = dedtDeleteDate->dateValue();
    if (!before.isValid()) {
        ui.information(QStringLiteral("请输入删除的终止日期!"), this);
        return;
    }
    const bool yes = ui.ask(
        ui::MsgKind::Information,
        QStringLiteral("你真的要删除'%1'日期以前的记录吗?").arg(dedtDeleteDate->dateText()), this);
    // The list is refreshed whatever the answer, and whatever became of the deletion.
    struct RefreshAfter {
        TfrmZAccFind& window;
        ~RefreshAfter() {
            ui::guard([this] { window.sbtnRefreshClick(); });
        }
    } refreshAfter{*this};
    if (!yes) return;
    try {
        purgeSettledJobs(*DM, before);
    } catch (const DbError& e) {
        ui::showFailure(QStringLiteral("删除记录失败,没有删除任何记录。"), e, this,
                        QStringLiteral("删除已结帐记录"));
        return;
    }
    ui.information(QStringLiteral("删除完毕!"), this);
}

std::optional<SettlementRange> TfrmZAccFind::settlementChosen() {
    auto& ui = Interaction::instance();
    const QString code = edtCCode->text().trimmed();
    const QDate start = dedtGetDate->dateValue();
    const QDate end = dedtGetDate_->dateValue();
    if (code.isEmpty()) {
        ui.information(QStringLiteral("会员号不能为空,请输入月结会员的会员号!再\"查询刷新\"！"),
                       this);
        edtCCode->setFocus();
        return std::nullopt;
    }
    if (!start.isValid()) {
        ui.information(QStringLiteral("请输入取件的起始日期!再\"查询刷新\"！"), this);
        return std::nullopt;
    }
    if (!end.isValid()) {
        ui.information(QStringLiteral("请输入取件的终止日期!再\"查询刷新\"！"), this);
        return std::nullopt;
    }
    if (start > end) {
        ui.information(
            QStringLiteral("取件的终止日期不能小于收件的起始日期,请重新输入!再\"查询刷新\"！"),
            this);
        return std::nullopt;
    }
    if (creditFilter() != CreditFilter::OnlyUnpaidCredit) {
        ui.information(QStringLiteral("请选择\"仅包括月结\"!再\"查询刷新\"！"), this);
        return std::nullopt;
    }

    // The list shown becomes exactly the jobs the settlement covers, so the amount asked for is
    // theirs, whatever the list was before.
    const SettlementRange range{code, start, end};
    openSettlementList(DM->BusinessMainBAK, range);
    Account();
    if (settlementAmount().isZero()) {
        ui.information(QStringLiteral("该客户非月结客户或者没有未付款项!"), this);
        return std::nullopt;
    }
    return range;
}

void TfrmZAccFind::openSplitPayment() {
    if (!settlementChosen()) return;
    if (payMeans->openSplit(settlementAmount())) bbtnPay->setFocus();
}

void TfrmZAccFind::bbtnPayClick() {
    auto& ui = Interaction::instance();
    const std::optional<SettlementRange> chosen = settlementChosen();
    if (!chosen) return;
    const SettlementRange range = *chosen;
    const QString code = range.customerCode;
    const Money amount = settlementAmount();
    const std::optional<payment::Payment> paid = payMeans->paymentOf(amount, amount);
    if (!paid) return;
    QString question =
        QStringLiteral("'%1'客户欠款总额:￥%2,是否立即结帐!").arg(code, amount.toPlainText());
    if (!payment::otherThanCash(paid->handed).isZero())
        question += QStringLiteral("(付款方式:%1)").arg(paid->text());
    if (!ui.ask(ui::MsgKind::Information, question, this)) return;

    MonthlySettlement settlement;
    settlement.range = range;
    settlement.amountAsked = amount;
    settlement.operatorCode = DM->operatorCode;
    settlement.settledAt = clock::now();
    settlement.means = paid->kept();
    MonthlyResult result;
    try {
        result = settleMonth(*DM, settlement);
    } catch (const payment::PaymentRefused& e) {
        // A means another desk's supervisor took off the list, or a split for another amount.
        payMeans->refused(e);
        return;
    } catch (const DbError& e) {
        ui::showFailure(QStringLiteral("月结结帐失败,未作任何改动。"), e, this,
                        QStringLiteral("月结结帐"));
        return;
    }
    if (result.outcome == MonthlyOutcome::Changed) {
        ui.information(QStringLiteral("会员号为'%1'的未付款项已在别处改动(现为￥%2),未作结帐,"
                                      "请重新\"查询刷新\"后再结帐!")
                           .arg(code, result.amount.toPlainText()),
                       this);
        openSettlementList(DM->BusinessMainBAK, range);
        Account();
        return;
    }
    sbtnRefreshClick();
    payMeans->reset();
    ui::openDrawerFor(takingsOf(result), DM->settings, this);
    ui.information(QStringLiteral("还款处理完毕!"), this);
}

void TfrmZAccFind::bbtnPrintClick() {
    totals();  // the report prints the totals: those still on their way are added up now
    report_->setTotals(labNum->text(), labSumMoney->text(), labPay->text(), labArrearage->text());
    report_->setMeansText(labByMeans->text());
    // The report walks the list's cursor page by page; the grids and the lines below them stay
    // where they are until the preview closes.
    const ControlsSuspended suspended(DM->BusinessMainBAK);
    const auto pages = report_->pages();
    Interaction::instance().previewPages(*pages, this);
}

}  // namespace pd::accounts

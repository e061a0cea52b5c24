/*
 * Rebuilds the slip of an existing job from its stored records and shows or prints it.
 * reprintJobSlip() checks the serial number, has reprintOf() pick the kind of slip, reports the
 * reprint to the recorder and delivers the document. reprintOf() looks among the open jobs first
 * and then in the archive, and hands the row to one of three functions that copy its columns into
 * a receipt's values. Each of them opens the job's lines itself and returns a finished document.
 */
#include "slips/Reprint.h"

#include <QLocale>
#include <memory>

#include "books/Payment.h"
#include "data/Clock.h"
#include "data/DataModule.h"
#include "data/Query.h"
#include "slips/AcceptReceipt.h"
#include "slips/GetReceipt.h"
#include "slips/LackOfReceipt.h"
#include "ui/Interaction.h"
#include "ui/SlipPrinting.h"

namespace pd::slips {

namespace {

// The local static is constructed at the first call, so a recorder can be set at any point of
// start-up. It stays empty until then, and callers must test it before calling it.
std::function<void(const ReprintRecord&)>& recorder() {
    static std::function<void(const ReprintRecord&)> instance;
    return instance;
}

// Returns the opened query, empty when the table has no such job. A table name cannot be a bound
// parameter, so it is put into the text and must come from the code's own literals; the serial
// number is bound.
std::unique_ptr<Query> jobRow(TDM& dm, const QString& table, const QString& batchCode) {
    auto q = std::make_unique<Query>(dm.DSDB, QStringLiteral("Reprint"));
    q->setSql(QStringLiteral("Select * From %1 Where bBatchCode=:_bBatchCode").arg(table));
    q->bindText(QStringLiteral("_bBatchCode"), batchCode);
    q->open();
    return q;
}

// Sorted by _index, since SQL promises no row order without it and the slip prints the lines as
// they come.
std::unique_ptr<Query> jobLines(TDM& dm, const QString& table, const QString& batchCode) {
    auto q = std::make_unique<Query>(dm.DSDB, QStringLiteral("Reprint"));
    q->setSql(
        QStringLiteral("Select * From %1 Where bBatchCode=:_bBatchCode Order By _index").arg(table));
    q->bindText(QStringLiteral("_bBatchCode"), batchCode);
    q->open();
    return q;
}

// The name of the operator with that code; the code itself for one who has left the shop.
QString operatorName(TDM& dm, const QString& code) {
    Query q(dm.DSDB, QStringLiteral("Reprint"));
    q.setSql(QStringLiteral("Select oName From Operation Where oCode=:_oCode"));
    q.bindText(QStringLiteral("_oCode"), code);
    q.open();
    return q.isEmpty() ? code : q.text(QStringLiteral("oName"));
}

QDateTime takenInAt(const Query& job) {
    // A time that cannot be read becomes midnight, which keeps the date usable: "10:30" gives
    // 10:30:00, an empty text 00:00.
    const QTime time = QTime::fromString(job.text(QStringLiteral("bAcceptTime")), QStringLiteral("HH:mm"));
    return QDateTime(job.date(QStringLiteral("bAcceptDate")), time.isValid() ? time : QTime(0, 0));
}

// A job paid on the spot goes to the archive at intake, handed out by the operator who took it
// in at the moment of taking it in (to the minute: the stored time of day has no seconds).
bool paidAtIntake(const Query& job) {
    const QDateTime out = job.dateTime(QStringLiteral("bGetTime_"));
    const QDateTime in = takenInAt(job);
    // The validity test comes first because two invalid times would compare as equal. Taken in at
    // "10:30" and out at 10:30:42 by the same operator counts as paid at intake; out at 10:31 does
    // not.
    return out.isValid() && job.text(QStringLiteral("oCode_")) == job.text(QStringLiteral("oCode")) &&
           out.date() == in.date() && out.time().hour() == in.time().hour() &&
           out.time().minute() == in.time().minute();
}

// How the job's money came, as its records say: nothing when it took none.
QString meansOf(TDM& dm, const QString& batchCode, Money taken) {
    // Leaves before the payment records are read when there is no amount to explain.
    if (taken <= Money()) return QString();
    return payment::text(payment::takenByMeans(dm.DSDB, batchCode, taken));
}

// Serves open and archived jobs alike: the caller names the table that holds the lines and says
// whether the job was paid on the spot.
report::Document intakeSlip(TDM& dm, const Query& job, const QString& linesTable, bool paid,
                            const QString& mark) {
    const QString batchCode = job.text(QStringLiteral("bBatchCode"));
    // Declared before the receipt so that it is destroyed after it; the receipt keeps the raw
    // pointer.
    const auto lines = jobLines(dm, linesTable, batchCode);
    slips::AcceptReceipt receipt(dm, lines.get());
    slips::AcceptReceiptValues v;
    v.batchCode = batchCode;
    v.customerCode = job.text(QStringLiteral("cCode")).trimmed();
    v.customerName = job.text(QStringLiteral("cName")).trimmed();
    v.pickupTime = job.text(QStringLiteral("bGetTime"));
    v.total = job.money(QStringLiteral("bSumMoney"));
    v.beforePay = job.money(QStringLiteral("bBeforePay"));
    v.collectNow = paid;  // the cash and the change stay unknown
    // The prepayment always counts, the later payment only for a paid job: 20 prepaid and 30 paid
    // gives 50, an open job gives 20.
    v.means = meansOf(dm, batchCode,
                      v.beforePay + (paid ? job.money(QStringLiteral("bPay")) : Money()));
    v.operatorName = operatorName(dm, job.text(QStringLiteral("oCode")));
    v.cjName = job.text(QStringLiteral("cjname"));
    v.jfName = job.text(QStringLiteral("jfname"));
    v.dnName = job.text(QStringLiteral("dnname"));
    v.syName = job.text(QStringLiteral("syname"));
    v.reprintMark = mark;
    v.printedAt = takenInAt(job);
    return receipt.layout(v);
}

report::Document pickupSlip(TDM& dm, const Query& job, const QString& mark) {
    const QString batchCode = job.text(QStringLiteral("bBatchCode"));
    const auto lines = jobLines(dm, QStringLiteral("BusinessSecBAK"), batchCode);
    GetReceipt receipt(dm, lines.get());
    GetReceiptValues v;
    v.batchCode = batchCode;
    v.customerCode = job.text(QStringLiteral("cCode")).trimmed();
    v.customerName = job.text(QStringLiteral("cName")).trimmed();
    v.acceptDate = job.text(QStringLiteral("bAcceptDate"));
    v.acceptTime = job.text(QStringLiteral("bAcceptTime"));
    v.total = job.money(QStringLiteral("bSumMoney"));
    // The same column is read twice: the text decides whether the prepayment line prints, the
    // Money supplies its amount.
    v.beforePayText = job.text(QStringLiteral("bBeforePay"));
    v.beforePay = job.money(QStringLiteral("bBeforePay"));
    // With a total of 100 and 20 prepaid this is 80, whatever was paid at pickup.
    v.amountDue = v.total - v.beforePay;
    // Money was taken unless a credit customer's job went on account.
    v.collectNow = !job.flag(QStringLiteral("cIfChalkItUp")) ||
                   job.money(QStringLiteral("bPay")) > Money();
    // For a job on account the means stay empty, even if it had a prepayment.
    if (v.collectNow)
        v.means = meansOf(dm, batchCode, v.beforePay + job.money(QStringLiteral("bPay")));
    // oCode_ is the operator who handed the job out; the intake slip uses oCode.
    v.operatorName = operatorName(dm, job.text(QStringLiteral("oCode_")));
    v.reprintMark = mark;
    v.printedAt = job.dateTime(QStringLiteral("bGetTime_"));
    return receipt.layout(v);
}

// Takes the amount owed from reprintOf(), so the figure printed is the one the choice of slip was
// based on.
report::Document unpaidSlip(TDM& dm, const Query& job, Money owed, const QString& mark) {
    const QString batchCode = job.text(QStringLiteral("bBatchCode"));
    const auto lines = jobLines(dm, QStringLiteral("BusinessSecBAK"), batchCode);
    LackOfReceipt receipt(dm, lines.get());
    LackOfReceiptValues v;
    v.batchCode = batchCode;
    v.customerCode = job.text(QStringLiteral("cCode"));
    v.customerName = job.text(QStringLiteral("cName"));
    v.acceptDate = job.text(QStringLiteral("bAcceptDate"));
    v.acceptTime = job.text(QStringLiteral("bAcceptTime"));
    v.amountDue = owed;
    v.operatorCode = job.text(QStringLiteral("oCode_"));
    v.reprintMark = mark;
    v.printedAt = job.dateTime(QStringLiteral("bGetTime_"));
    return receipt.layout(v);
}

}  // namespace

std::optional<Reprint> reprintOf(TDM& dm, const QString& batchCode, const QDateTime& now) {
    // The C locale keeps the mark the same whatever the machine's regional settings.
    const QString mark =
        QStringLiteral("补打 ") + QLocale::c().toString(now, QStringLiteral("yyyy-MM-dd HH:mm"));
    if (const auto open = jobRow(dm, QStringLiteral("BusinessMain"), batchCode); !open->isEmpty())
        return Reprint{ReprintKind::Intake,
                       intakeSlip(dm, *open, QStringLiteral("BusinessSec"), false, mark)};

    const auto job = jobRow(dm, QStringLiteral("BusinessMainBAK"), batchCode);
    if (job->isEmpty()) return std::nullopt;
    // Tested before the balance, because a job paid on the spot is also in the archive and would
    // otherwise get a pickup slip.
    if (paidAtIntake(*job))
        return Reprint{ReprintKind::Intake,
                       intakeSlip(dm, *job, QStringLiteral("BusinessSecBAK"), true, mark)};
    const Money owed = job->money(QStringLiteral("bSumMoney")) -
                       job->money(QStringLiteral("bBeforePay")) - job->money(QStringLiteral("bPay"));
    // All three must hold. A total of 100 with 20 prepaid and nothing paid since leaves 80 and
    // gives the unpaid slip; a credit customer, a payment at pickup or a prepayment covering the
    // total leads to the pickup slip.
    const bool leftOwing = !job->flag(QStringLiteral("cIfChalkItUp")) &&
                           job->money(QStringLiteral("bPay")).isZero() && owed > Money();
    if (leftOwing) return Reprint{ReprintKind::Unpaid, unpaidSlip(dm, *job, owed, mark)};
    return Reprint{ReprintKind::Pickup, pickupSlip(dm, *job, mark)};
}

// Replaces the recorder set before; an empty function turns recording off.
void setReprintRecorder(std::function<void(const ReprintRecord&)> r) { recorder() = std::move(r); }

QString reprintNothingChosenMessage() { return QStringLiteral("请先选择要补打单据的业务记录!"); }

QString reprintNoJobMessage(const QString& batchCode) {
    return QStringLiteral("流水号'%1'没有可以补打的单据(单据不存在或已经退件)!").arg(batchCode);
}

void reprintJobSlip(const QString& batchCode, QWidget* parent) {
    ui::Interaction& ui = ui::Interaction::instance();
    // A number of blanks alone counts as nothing chosen and never reaches the database.
    const QString code = batchCode.trimmed();
    if (code.isEmpty()) {
        ui.information(reprintNothingChosenMessage(), parent);
        return;
    }
    // Read once, so the mark on the slip and the recorded moment agree.
    const QDateTime now = clock::now();
    std::optional<Reprint> reprint = reprintOf(*DM, code, now);
    if (!reprint) {
        ui.information(reprintNoJobMessage(code), parent);
        return;
    }
    // Recorded before delivery, so a reprint counts even if the preview is closed without printing
    // or the printer fails.
    if (recorder()) recorder()({code, reprint->kind, now, DM->operatorCode});
    // A receipt printer spoken to directly prints it as it prints every slip (the preview
    // could print it on a system printer only); otherwise the clerk sees it first.
    if (DM->settings.receiptPrinterIsDirect())
        ui::deliverSlips({reprint->slip}, Takings(), DM->settings, ui::SlipRecovery::Again, parent);
    else
        ui.previewReport(reprint->slip, parent);
}

}  // namespace pd::slips

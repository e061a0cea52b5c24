// The accounts windows taking and paying back money by the shop's means: a repayment and a
// monthly settlement by one means or split, a refund going back by the means the job was paid by
// (or refused by a means that took less of it), and the business query's takings by means. The
// money records, the day close's cash and means to the fen.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "AccountsTests.h"
#include "Archive.h"
#include "accounts/ListTotals.h"
#include "accounts/TfrmReturnBusiness.h"
#include "accounts/TfrmReturnMoney.h"
#include "accounts/TfrmZAccFind.h"
#include "accounts/ZAccReport.h"
#include "books/MoneyRecord.h"
#include "pickup/Settlement.h"
#include "support/PaymentScript.h"
#include "ui/CodeEdit.h"
#include "ui/CurrencyEdit.h"
#include "ui/DateEdit.h"

using pd::DM;
using pd::Money;
using pd::test::chooseMeans;
using pd::test::dayCloseMeans;
using pd::test::Desk;
using pd::test::moneyRecords;
using pd::test::queueSplit;
using pd::test::yuan;

namespace {

// One means, or "现金:10,银行卡:20" split, chosen in a window's 付款方式.
void pay(pd::test::Desk& desk, pd::ui::PaymentChoice& choice, const QString& means) {
    if (means.contains(u':')) {
        queueSplit(desk.ui, means);
        choice.sbtnSplit->click();
        QVERIFY(choice.isSplit());
    } else {
        chooseMeans(choice, means);
    }
}

// A job of ￥30.00 taken in today and handed out paid as `parts` ("微信:30", "现金:10,微信:20").
void paidJob(const char* batchCode, const QString& parts) {
    pd::test::Job job;
    job.batchCode = QString::fromLatin1(batchCode);
    job.customerCode = QStringLiteral("M001");
    job.customerName = QStringLiteral("张三");
    job.acceptedOn = pd::clock::today();
    job.total = yuan("30");
    pd::test::addOpenJob(job);
    pd::pickup::Settlement s;
    s.batchCode = job.batchCode;
    s.customerCode = job.customerCode;
    s.operatorCode = QStringLiteral("02");
    s.pickedUpAt = pd::clock::now();
    s.pay = s.amountDue = s.jobTotal = job.total;
    for (const QString& item : parts.split(u',')) {
        const QStringList pair = item.split(u':');
        s.means.push_back({pair[0], *Money::parse(pair[1])});
    }
    if (pd::pickup::settleJob(*pd::DM, s) != pd::pickup::SettleOutcome::Settled)
        throw std::runtime_error("the fixture's pickup was refused");
}

// 301 paid by WeChat, 302 paid ￥10.00 in cash and ￥20.00 by WeChat, 303 open with a prepayment of
// ￥10.00 by Alipay: all of today.
void jobsToReturn() {
    paidJob("301", "微信:30");
    paidJob("302", "现金:10,微信:20");
    pd::test::Job open;
    open.batchCode = QStringLiteral("303");
    open.acceptedOn = pd::clock::today();
    open.total = yuan("30");
    open.beforePay = yuan("10");
    pd::test::addOpenJob(open);
    pd::books::writeMoneyRecord(*DM, {"303", pd::clock::now(), yuan("10"), "02", "", false, false,
                                      pd::books::MoneyKind::Prepayment, false,
                                      QStringLiteral("支付宝")});
}

// The standard archive's money records of today are older than their kind and means: ￥130.00
// in cash.
const QString kArchiveCash = QStringLiteral("现金:130");

}  // namespace

class TestMeansInTheAccounts : public QObject {
    Q_OBJECT
private slots:
    void repayment_data() {
        QTest::addColumn<QString>("means");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("records");
        QTest::addColumn<QString>("dayClose");
        QTest::newRow("by WeChat") << "微信" << "0" << "repayment:微信:25" << kArchiveCash + " 微信:25/1";
        QTest::newRow("split, the change from the cash")
            << "现金:10,银行卡:20" << "5" << "repayment:现金:5 repayment:银行卡:20"
            << "现金:135 银行卡:20/1";
    }
    // 102 owes ￥25.00 (35 less the prepayment of 10).
    void repayment() {
        QFETCH(QString, means);
        QFETCH(QString, change);
        QFETCH(QString, records);
        QFETCH(QString, dayClose);
        Desk desk;
        auto& w = pd::ui::forms::get<pd::accounts::TfrmReturnMoney>();
        w.openList();
        QVERIFY(DM->ReturnMoney.locate("bBatchCode", "102"));
        pay(desk, *w.payMeans, means);
        QCOMPARE(w.edtGetMoney->value(), means.contains(u':') ? yuan("30") : yuan("25"));
        QCOMPARE(w.edtChange->value(), yuan(change.toLatin1()));
        w.bbtnOK->click();
        QCOMPARE(desk.ui.lastMessage().text, QStringLiteral("还款处理完毕!"));
        QCOMPARE(moneyRecords(desk.shop, "ZAcc", "aBatchCode='102'"), records);
        QCOMPARE(dayCloseMeans(desk.shop), dayClose);
    }

    void monthlySettlement_data() {
        QTest::addColumn<QString>("means");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("records");
        QTest::addColumn<QString>("dayClose");
        QTest::newRow("by Alipay") << "支付宝"
                                   << "'K001'客户欠款总额:￥80,是否立即结帐!(付款方式:支付宝)"
                                   << "monthly:支付宝:80" << kArchiveCash + " 支付宝:80/1";
        QTest::newRow("split: the cash part is in MonthPay alone")
            << "现金:30,微信:50" << "'K001'客户欠款总额:￥80,是否立即结帐!(付款方式:现金￥30.00 微信￥50.00)"
            << "monthly:微信:50" << "现金:160 微信:50/1";
    }
    // K001's jobs handed out from 03-10 to 03-12 owe ￥80.00 (104: 50, 105: 40 less 10).
    void monthlySettlement() {
        QFETCH(QString, means);
        QFETCH(QString, question);
        QFETCH(QString, records);
        QFETCH(QString, dayClose);
        Desk desk;
        auto& w = pd::ui::forms::get<pd::accounts::TfrmZAccFind>();
        w.openQuery();
        w.edtCCode->setText("K001");
        w.dedtGetDate->setDateValue(QDate(2026, 3, 10));
        w.dedtGetDate_->setDateValue(QDate(2026, 3, 12));
        w.setCreditFilter(pd::accounts::CreditFilter::OnlyUnpaidCredit);
        pay(desk, *w.payMeans, means);
        w.bbtnPay->click();
        QVERIFY(desk.ui.hasMessage(question));
        QCOMPARE(desk.ui.lastMessage().text, QStringLiteral("还款处理完毕!"));
        QCOMPARE(desk.shop.field("MonthPay", "CCode", "K001", "pMoney"), QStringLiteral("80"));
        QCOMPARE(moneyRecords(desk.shop, "ZAcc", "aKind='monthly'"), records);
        QCOMPARE(dayCloseMeans(desk.shop), dayClose);
    }

    void refund_data() {
        QTest::addColumn<QString>("job");
        QTest::addColumn<QString>("back");  // "": as the window proposes; a means; a split
        QTest::addColumn<QString>("proposed");  // what 退款方式 shows first
        QTest::addColumn<QString>("refunds");   // the records of the refund
        QTest::addColumn<QString>("kept");      // the job's records the return kept
        QTest::addColumn<QString>("dayClose");
        // Before the return the day holds ￥140.00 in cash (the archive's 130 and 302's 10), ￥50.00
        // by WeChat (301 and 302) and ￥10.00 by Alipay (303's prepayment).
        QTest::newRow("paid by WeChat, back by WeChat: the drawer's cash stays")
            << "301" << "" << "微信" << "refund:微信:-30" << "pickup:微信:30"
            << "现金:140 微信:50/2-30/1 支付宝:10/1";
        QTest::newRow("paid in parts, back in its parts")
            << "302" << "" << "分开退款" << "refund:微信:-20" << "pickup:微信:20 pickup:现金:10"
            << "现金:130 微信:50/2-20/1 支付宝:10/1";
        QTest::newRow("an open job prepaid by Alipay, back by Alipay")
            << "303" << "" << "支付宝" << "refund:支付宝:-10" << "prepayment:支付宝:10"
            << "现金:140 微信:50/2 支付宝:10/1-10/1";
        QTest::newRow("paid by WeChat, the clerk splits it back the same way")
            << "301" << "微信:30" << "微信" << "refund:微信:-30" << "pickup:微信:30"
            << "现金:140 微信:50/2-30/1 支付宝:10/1";
    }
    void refund() {
        QFETCH(QString, job);
        QFETCH(QString, back);
        QFETCH(QString, proposed);
        QFETCH(QString, refunds);
        QFETCH(QString, kept);
        QFETCH(QString, dayClose);
        Desk desk;
        jobsToReturn();
        auto& w = pd::ui::forms::get<pd::accounts::TfrmReturnBusiness>();
        w.openLists();
        if (job != QLatin1String("303")) w.sbtnGet->click();
        QVERIFY(w.activeList().locate("bBatchCode", job));
        QCOMPARE(w.refundMeans->cbMeans->currentText(), proposed);
        if (!back.isEmpty()) pay(desk, *w.refundMeans, back);
        w.bbtnOK->click();
        QCOMPARE(desk.ui.lastMessage().text, QStringLiteral("退件处理完毕!"));
        QCOMPARE(moneyRecords(desk.shop, "ZAcc", "aBatchCode='" + job + "'"), refunds);
        QCOMPARE(moneyRecords(desk.shop, "AuditMoney", "aBatchCode='" + job + "'"), kept);
        QCOMPARE(desk.shop.field("ReturnMain", "bBatchCode", job, "bReturnMoney_"),
                 job == QLatin1String("303") ? QStringLiteral("10") : QStringLiteral("30"));
        QCOMPARE(dayCloseMeans(desk.shop), dayClose);
    }

    // Paid back by a means that took less of the job's money: the split window stays open, and
    // the return itself is refused, nothing stored.
    void refundByAMeansThatTookLessIsRefused() {
        Desk desk;
        jobsToReturn();
        auto& w = pd::ui::forms::get<pd::accounts::TfrmReturnBusiness>();
        w.openLists();
        w.sbtnGet->click();
        QVERIFY(w.activeList().locate("bBatchCode", "302"));
        QString refusal;
        queueSplit(desk.ui, "现金:15,微信:15", &refusal);
        w.refundMeans->sbtnSplit->click();
        QCOMPARE(refusal, QStringLiteral("以现金退款￥15.00,超过了这笔业务以现金收取的￥10.00,"
                                         "请选择原付款方式退款!"));
        chooseMeans(*w.refundMeans, "现金");
        w.bbtnOK->click();
        QCOMPARE(desk.ui.lastMessage().text,
                 QStringLiteral("以现金退款￥30.00,超过了这笔业务以现金收取的￥10.00,"
                                "请选择原付款方式退款!"));
        QCOMPARE(desk.shop.count("ReturnMain"), 0);
        QCOMPARE(desk.archived("302", "bPay"), QStringLiteral("30"));
        QCOMPARE(moneyRecords(desk.shop, "ZAcc", "aBatchCode='302'"),
                 QStringLiteral("pickup:微信:20 pickup:现金:10"));
    }

    // The business query shows the listed jobs' money by the means it came: 103's prepayment of
    // 5 by Alipay, the monthly settlement that paid 107, the rest cash.
    void businessQueryShowsTakingsByMeans() {
        Desk desk;
        pd::books::writeMoneyRecord(*DM, {"103", QDateTime(QDate(2026, 3, 5), QTime(9, 0)),
                                          yuan("5"), "04", "V001", false, false,
                                          pd::books::MoneyKind::Prepayment, false,
                                          QStringLiteral("支付宝")});
        auto& w = pd::ui::forms::get<pd::accounts::TfrmZAccFind>();
        w.openQuery();
        const QString expected = QStringLiteral("收款方式: 现金￥90.00  支付宝￥5.00  月结￥30.00");
        QCOMPARE(w.labByMeans->text(), expected);
        w.bbtnPrint->click();
        QCOMPARE(desk.ui.previews.back().text(QStringLiteral("qrlabByMeans_")), expected);
    }
};

static RegisterAccountsTests<TestMeansInTheAccounts> registered;
#include "tst_means.moc"

// The monthly settlement of a credit customer in the business query.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "AccountsTests.h"
#include "Archive.h"
#include "accounts/MonthlySettlement.h"
#include "accounts/TfrmZAccFind.h"
#include "ui/CodeEdit.h"
#include "ui/DateEdit.h"

using pd::DM;
using pd::accounts::CreditFilter;
using pd::accounts::TfrmZAccFind;
using pd::test::Desk;
using pd::ui::Answer;

namespace {

// The window set up as the messages ask: customer, pickup dates, "仅包括月结".
TfrmZAccFind& windowFor(const QString& customer, const QDate& start, const QDate& end,
                        CreditFilter credit) {
    auto& w = pd::ui::forms::get<TfrmZAccFind>();
    w.openQuery();
    w.edtCCode->setText(customer);
    w.dedtGetDate->setDateValue(start);
    w.dedtGetDate_->setDateValue(end);
    w.setCreditFilter(credit);
    return w;
}

// bPay, oCode_ and bGetTime_ of every archived job, to see that nothing changed.
QString archiveState(Desk& desk) {
    QStringList rows;
    for (const QString& code : desk.codesIn("BusinessMainBAK"))
        rows << code + ":" + desk.archived(code, "bPay") + "," + desk.archived(code, "oCode_") +
                    "," + desk.archived(code, "bGetTime_");
    return rows.join(QLatin1Char(';'));
}

}  // namespace

class TestMonthlySettlement : public QObject {
    Q_OBJECT
private slots:
    void refusals_data();
    void refusals();
    void settlesTheCreditJobsOfTheRange();
    void subCentAmountsSettleToTheTenThousandth();
    void answerNoWritesNothing();
    void failureBetweenTheWritesLeavesNothing();
    void jobsChangedMeanwhileAreNotSettled();
};

void TestMonthlySettlement::refusals_data() {
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<int>("credit");
    QTest::addColumn<QString>("message");
    const QDate d1(2026, 3, 1), d31(2026, 3, 31), none;
    QTest::newRow("1 no customer")
        << "  " << d1 << d31 << 2 << "会员号不能为空,请输入月结会员的会员号!再\"查询刷新\"！";
    QTest::newRow("2 no start date")
        << "K001" << none << d31 << 2 << "请输入取件的起始日期!再\"查询刷新\"！";
    QTest::newRow("3 no end date")
        << "K001" << d1 << none << 2 << "请输入取件的终止日期!再\"查询刷新\"！";
    QTest::newRow("4 start after end")
        << "K001" << d31 << d1 << 2
        << "取件的终止日期不能小于收件的起始日期,请重新输入!再\"查询刷新\"！";
    QTest::newRow("5 all jobs chosen")
        << "K001" << d1 << d31 << 0 << "请选择\"仅包括月结\"!再\"查询刷新\"！";
    QTest::newRow("5 credit customers left out")
        << "K001" << d1 << d31 << 1 << "请选择\"仅包括月结\"!再\"查询刷新\"！";
    QTest::newRow("6 not a credit customer")
        << "M001" << d1 << d31 << 2 << "该客户非月结客户或者没有未付款项!";
    QTest::newRow("6 nothing in the range") << "K001" << QDate(2026, 1, 1) << QDate(2026, 1, 31)
                                            << 2 << "该客户非月结客户或者没有未付款项!";
}

void TestMonthlySettlement::refusals() {
    QFETCH(QString, customer);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(int, credit);
    QFETCH(QString, message);
    Desk desk;
    const QString before = archiveState(desk);
    TfrmZAccFind& w = windowFor(customer, start, end, CreditFilter(credit));
    w.bbtnPay->click();
    QCOMPARE(desk.ui.messageTexts(), QStringList{message});
    QCOMPARE(desk.ui.lastMessage().kind, pd::ui::MsgKind::Information);
    QCOMPARE(desk.ui.lastMessage().buttons, pd::ui::Buttons::Ok);
    QCOMPARE(desk.shop.count("MonthPay"), 0);
    QCOMPARE(archiveState(desk), before);
}

void TestMonthlySettlement::settlesTheCreditJobsOfTheRange() {
    Desk desk;
    TfrmZAccFind& w =
        windowFor("K001", QDate(2026, 3, 10), QDate(2026, 3, 12), CreditFilter::OnlyUnpaidCredit);
    // Whatever the date mode and the operator field, the jobs settled are those picked up in the
    // range; 105 was picked up late on the end day.
    w.labDateClick();
    w.edtOCode->setText("99");
    w.bbtnPay->click();

    const QStringList texts = desk.ui.messageTexts();
    QCOMPARE(texts.size(), 2);
    // 104 owes 50, 105 owes 40 less its prepayment of 10; 106 is covered by its prepayment.
    QCOMPARE(texts[0], QStringLiteral("'K001'客户欠款总额:￥80,是否立即结帐!"));
    QCOMPARE(desk.ui.messages[0].buttons, pd::ui::Buttons::YesNo);
    QCOMPARE(texts[1], QStringLiteral("还款处理完毕!"));

    QCOMPARE(desk.shop.count("MonthPay"), 1);
    QCOMPARE(desk.shop.field("MonthPay", "CCode", "K001", "CName"), QStringLiteral("公司甲"));
    QCOMPARE(desk.shop.field("MonthPay", "CCode", "K001", "pMoney"), QStringLiteral("80"));
    QCOMPARE(desk.shop.field("MonthPay", "CCode", "K001", "pDate"), QStringLiteral("2026-03-17"));
    QCOMPARE(desk.shop.field("MonthPay", "CCode", "K001", "pTime"), QStringLiteral("10:30"));
    QCOMPARE(desk.shop.field("MonthPay", "CCode", "K001", "oCode"), QStringLiteral("02"));
    for (const auto& [code, pay] : {std::pair{"104", "50"}, std::pair{"105", "30"}}) {
        QCOMPARE(desk.archived(code, "bPay"), QString::fromLatin1(pay));
        QCOMPARE(desk.archived(code, "oCode_"), QStringLiteral("02"));
        QCOMPARE(desk.archived(code, "bGetTime_"), QStringLiteral("2026-03-17 10:30:00"));
    }
    // The prepaid job is left as it was, and so are the jobs outside the range.
    QCOMPARE(desk.archived("106", "bPay"), QStringLiteral("0"));
    QCOMPARE(desk.archived("106", "oCode_"), QStringLiteral("03"));
    QCOMPARE(desk.archived("106", "bGetTime_"), QStringLiteral("2026-03-12 10:00:00"));
    QCOMPARE(desk.archived("107", "bGetTime_"), QStringLiteral("2026-02-25 16:00:00"));
    // The settled jobs left the list, which the refresh built with the window's fields.
    w.labDateClick();
    w.edtOCode->clear();
    w.sbtnRefresh->click();
    QCOMPARE(Desk::codesOf(DM->BusinessMainBAK), QStringList{"106"});
    QCOMPARE(w.labArrearage->text(), QStringLiteral("欠款总额:￥0.00"));
}

// The amount asked is the list's total (one aggregate); the settlement sums the jobs again
// inside its transaction. Amounts in parts of a fen must agree to the ten-thousandth, or every
// such settlement would be refused as changed meanwhile.
void TestMonthlySettlement::subCentAmountsSettleToTheTenThousandth() {
    Desk desk;
    desk.setAmount("BusinessMainBAK", "104", "bSumMoney", pd::Money::fromUnits(500049));
    desk.setAmount("BusinessMainBAK", "105", "bBeforePay", pd::Money::fromUnits(100001));
    TfrmZAccFind& w =
        windowFor("K001", QDate(2026, 3, 10), QDate(2026, 3, 12), CreditFilter::OnlyUnpaidCredit);
    w.bbtnPay->click();
    QCOMPARE(desk.ui.lastMessage().text, QStringLiteral("还款处理完毕!"));
    QCOMPARE(desk.shop.scalar("Select pMoney From MonthPay").value<pd::Money>().units(), 800048);
    QCOMPARE(desk.shop.scalar("Select Sum(bPay) From BusinessMainBAK Where bBatchCode In "
                              "('104', '105')").value<pd::Money>().units(),
             800048);
}

void TestMonthlySettlement::answerNoWritesNothing() {
    Desk desk;
    const QString before = archiveState(desk);
    TfrmZAccFind& w =
        windowFor("K001", QDate(2026, 3, 1), QDate(2026, 3, 31), CreditFilter::OnlyUnpaidCredit);
    desk.ui.queueAnswer(Answer::No);
    w.bbtnPay->click();
    QCOMPARE(desk.ui.messageTexts(),
             QStringList{QStringLiteral("'K001'客户欠款总额:￥80,是否立即结帐!")});
    QCOMPARE(desk.shop.count("MonthPay"), 0);
    QCOMPARE(archiveState(desk), before);
    // The list shown is the one the amount was asked for.
    QCOMPARE(Desk::codesOf(DM->BusinessMainBAK), (QStringList{"104", "106", "105"}));
}

void TestMonthlySettlement::failureBetweenTheWritesLeavesNothing() {
    Desk desk;
    const QString before = archiveState(desk);
    TfrmZAccFind& w =
        windowFor("K001", QDate(2026, 3, 1), QDate(2026, 3, 31), CreditFilter::OnlyUnpaidCredit);
    DM->DSDB.failNextStatementContaining("Update BusinessMainBAK");
    w.bbtnPay->click();
    QCOMPARE(desk.ui.lastMessage().kind, pd::ui::MsgKind::Error);
    QVERIFY(desk.ui.lastMessage().text.startsWith(QStringLiteral("月结结帐失败,未作任何改动。")));
    QVERIFY(!desk.ui.hasMessage(QStringLiteral("还款处理完毕!")));
    QCOMPARE(desk.shop.count("MonthPay"), 0);
    QCOMPARE(archiveState(desk), before);
}

void TestMonthlySettlement::jobsChangedMeanwhileAreNotSettled() {
    Desk desk;
    TfrmZAccFind& w =
        windowFor("K001", QDate(2026, 3, 1), QDate(2026, 3, 31), CreditFilter::OnlyUnpaidCredit);
    // While the question is open, another desk takes a prepayment on 104.
    desk.ui.onMessage = [&](const pd::ui::ScriptedInteraction::Message& m) {
        if (m.text.contains(QStringLiteral("是否立即结帐")))
            desk.setAmount("BusinessMainBAK", "104", "bBeforePay", pd::test::yuan("20"));
    };
    const QString before = archiveState(desk);
    w.bbtnPay->click();
    QCOMPARE(desk.shop.count("MonthPay"), 0);
    QCOMPARE(archiveState(desk), before);
    QVERIFY(!desk.ui.hasMessage(QStringLiteral("还款处理完毕!")));
    QVERIFY(desk.ui.lastMessage().text.contains(QStringLiteral("已在别处改动")));
    // The list and its amount now show what the jobs owe.
    QCOMPARE(w.settlementAmount(), pd::test::yuan("60"));
}

static RegisterAccountsTests<TestMonthlySettlement> registerMonthlySettlement;
#include "tst_monthlysettlement.moc"

// Taking a job in to the end: the commit's checks, what it writes for an open job and for a job
// paid at intake, all or nothing when the engine fails part-way, and the intake receipt.
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "Desk.h"
#include "data/Clock.h"
#include "IntakeTests.h"
#include "intake/IntakeCommit.h"
#include "intake/PendingLines.h"
#include "report/Document.h"

using namespace intake_test;
using pd::ui::Answer;
using pd::ui::MsgKind;

namespace {

// One row of a table, read through the engine, by its serial-number column.
struct Row {
    // Public on purpose: the tests pull typed values out of it with text(), money(), flag(),
    // date() and the like, so a column is compared in its own type.
    pd::Query q;
    // The query opens here, so a Row shows the table as it stood when the Row was built. Build it
    // after the commit under test, not before.
    Row(const QString& table, const QString& keyColumn, const QString& key)
        : q(DM->DSDB, "check")
    {
        // Table and column names cannot be bound as parameters, so they are spliced into the text
        // and must come from the test itself. The key is bound as text, which is how serial
        // numbers are compared here.
        q.setSql(QStringLiteral("Select * From %1 Where %2=:_key").arg(table, keyColumn));
        q.bindText("_key", key);
        q.open();
    }
    // Reading a column says little if no row matched, so the longer tests verify found() before
    // they compare columns.
    bool found() const { return !q.isEmpty(); }
};

// The receipt the last commit previewed, kept past the preview call.
struct KeptReceipt {
    // Filled only when a preview happens. After a refused commit these fields keep their starting
    // values: no texts, no pages.
    QStringList allTexts;
    QMap<QString, QStringList> byName;
    int pages = 0;
    QSizeF size;
    // Call this before the commit, because the preview runs inside it. The handler keeps a pointer
    // to this object, so the object must stay in place and alive for as long as the desk may still
    // preview something.
    void keep(pd::ui::ScriptedInteraction& ui, const QStringList& names)
    {
        // The document is only lent to the handler, so everything wanted later is copied out here.
        // The names are captured by value and do not depend on the caller's list.
        ui.onPreview = [this, names](const pd::report::Document& d) {
            allTexts = d.allTexts();
            pages = d.pageCount();
            size = d.pageSize;
            for (const QString& n : names) byName[n] = d.texts(n);
        };
    }
    // Gives the first text printed under a name, or an empty string if the name printed nothing. A
    // name that was not passed to keep() also reads as empty, so a check for "not printed" means
    // something only for names in that list.
    QString text(const QString& name) const { return byName.value(name).value(0); }
};

// The report items whose texts are kept. A new check through text() or byName needs its item added
// here first, or it will see an empty value.
const QStringList kLabels{"qrlabBatchCode", "qrlabCustomerCode", "qrlabCustomerName",
                          "qrlabGetTime", "qrlabSumMoney", "qrlabBeforePay", "qrlabRequestMoney",
                          "qrlabGetMoney",
                          "qrlabChange", "qrlabOperation", "qrlabShopName", "qrlabShopAddress",
                          "qrlabShopTelephone", "QRDBText4", "QRDBText6", "qrlabCJ_"};

}  // namespace

// Each test builds its own Desk, drives the page or calls commitIntake directly, then reads the
// tables back instead of trusting the screen. The figures rest on the desk's starting data: C001
// costs 12.5 with 5 in stock, T001 costs 10, or 9 for member M01 and 8 for K01, and the counter
// starts at 1.
class TestCommit : public QObject {
    Q_OBJECT
private slots:
    // Works by shortcuts alone. The total is 2 x 10 + 3 x 12.5 = 57.5, and the battery stock falls
    // from 5 to 2.
    void walkInOpenJobFromTheKeyboard()
    {
        Desk desk;
        // The spy must exist before the commit, since it records only signals emitted after it is
        // attached.
        QSignalSpy added(desk.page.get(), &AcceptPage::openJobAdded);
        desk.page->fcbCJ_->addItems({"小张"});
        desk.page->fcbCJ_->setCurrentIndex(0);
        desk.customer("");
        desk.line("T001", "2");
        desk.line("C001", "3");
        desk.ctrl(Qt::Key_4);
        desk.ctrl(Qt::Key_P);

        // The whole list of messages is compared, so an extra, missing or reordered message fails
        // the test too.
        QCOMPARE(desk.texts(), (QStringList{"确定输入完毕,打印清单吗?", "处理完毕,按回车继续!"}));
        QCOMPARE(desk.ui.messages[0].kind, MsgKind::Confirmation);
        QCOMPARE(desk.ui.previewCount, 1);

        Row job("BusinessMain", "bBatchCode", "1");
        QVERIFY(job.found());
        // With no customer code the header still gets its customer columns: blank code, name and
        // price type, a discount of 10 and no credit.
        QCOMPARE(job.q.text("cCode"), QString());
        QCOMPARE(job.q.text("cName"), QString());
        QCOMPARE(job.q.text("cPriceType"), QString());
        QCOMPARE(job.q.integer("cDiscount"), qint64(10));
        QCOMPARE(job.q.flag("cIfChalkItUp"), false);
        QCOMPARE(job.q.date("bAcceptDate"), QDate(2026, 3, 17));
        QCOMPARE(job.q.text("bAcceptTime"), QStringLiteral("10:30"));
        QCOMPARE(job.q.text("bGetTime"), QStringLiteral("四小时"));
        QCOMPARE(job.q.money("bSumMoney"), yuan("57.5"));
        QCOMPARE(job.q.money("bBeforePay"), Money());
        QCOMPARE(job.q.text("oCode"), QStringLiteral("02"));
        QCOMPARE(job.q.flag("bHint"), false);
        QCOMPARE(job.q.text("cjname"), QStringLiteral("小张"));
        QCOMPARE(job.q.text("jfname"), QString());

        QCOMPARE(desk.shop.count("BusinessSec"), 2);
        // The header total and the sum of the stored lines are written separately, so this checks
        // that they agree.
        QCOMPARE(desk.shop.scalar("Select Sum(bMoney) As SumMoney From BusinessSec Where bBatchCode='1'").value<Money>(),
                 yuan("57.5"));
        QCOMPARE(desk.shop.field("Service", "sCode", "C001", "sNumber"), QStringLiteral("2"));
        // The pending lines have become the job's lines. Any left over would turn up in the next
        // customer's job.
        QCOMPARE(desk.shop.count("BusinessSec_Temp"), 0);
        // A job that is still open leaves no trace in the archive, the money records or the
        // reminders.
        QCOMPARE(desk.shop.count("BusinessMainBAK"), 0);
        QCOMPARE(desk.shop.count("ZAcc"), 0);
        QCOMPARE(desk.shop.count("Hint"), 0);
        // The counter moves from 1 to 2 as part of the commit, so the next job cannot be offered
        // the same number.
        QCOMPARE(DM->GetBatchCode(), QStringLiteral("2"));

        QCOMPARE(added.count(), 1);
        // The signal carries the serial number first. The other two values are blank because this
        // job has no customer.
        QCOMPARE(added[0], (QVariantList{"1", "", ""}));

        // Ready for the next customer.
        QCOMPARE(desk.page->edtBBatchCode->text(), QStringLiteral("2"));
        QCOMPARE(desk.page->runningTotal(), Money());
        QVERIFY(desk.page->edtBSumMoney->isBlank());
        QCOMPARE(desk.page->cbBGetTime->currentText(), QString());
        QVERIFY(!DM->BusinessSec_Temp.isOpen());
        // The staff choice survives the reset, unlike the total and the pickup time, so it need
        // not be picked again for each customer.
        QCOMPARE(desk.page->fcbCJ_->currentText(), QStringLiteral("小张"));
        QVERIFY(desk.page->edtCCode->hasFocus());
    }

    // Takes the other branch of the commit: the job goes straight to the archive, together with a
    // money record, the customer's spending and a reminder. The total is 3 x 9 + 12.5 = 39.5, so
    // 50 in cash leaves 10.5 change.
    void memberJobPaidAtIntake()
    {
        Desk desk;
        QSignalSpy added(desk.page.get(), &AcceptPage::openJobAdded);
        desk.customer("M01");
        desk.line("T001", "3");  // member price 9
        desk.line("C001", "1");
        desk.ctrl(Qt::Key_5);
        desk.ctrl(Qt::Key_H);
        desk.ctrl(Qt::Key_G);
        desk.ctrl(Qt::Key_M);
        QTest::keyClicks(desk.page->edtGetMoney, "50");
        // Enter in the cash field works out the change and moves the focus to the accept button,
        // which the next Enter relies on.
        QTest::keyClick(desk.page->edtGetMoney, Qt::Key_Return);
        QCOMPARE(desk.page->edtChange->value(), yuan("10.5"));
        KeptReceipt slip;
        // Has to be in place before the Enter below, because that key press runs the commit and
        // its preview to the end.
        slip.keep(desk.ui, kLabels);
        QTest::keyClick(desk.page->bbtnAccept, Qt::Key_Return);  // the focused button takes Enter

        // One commit for one Enter.
        QCOMPARE(desk.texts(), (QStringList{"确定输入完毕,打印清单吗?", "处理完毕,按回车继续!"}));
        QCOMPARE(desk.ui.previewCount, 1);
        Row job("BusinessMainBAK", "bBatchCode", "1");
        QVERIFY(job.found());
        QCOMPARE(job.q.text("cCode"), QStringLiteral("M01"));
        QCOMPARE(job.q.text("cName"), QStringLiteral("张三"));
        QCOMPARE(job.q.text("cPriceType"), QStringLiteral("会员价"));
        QCOMPARE(job.q.integer("cDiscount"), qint64(10));
        // The pickup time is stored as the words chosen, even for a paid job. The reminder further
        // down holds the same choice worked out as a date and time.
        QCOMPARE(job.q.text("bGetTime"), QStringLiteral("明天下午"));
        QCOMPARE(job.q.money("bSumMoney"), yuan("39.5"));
        QCOMPARE(job.q.flag("bHint"), true);
        QCOMPARE(job.q.text("oCode_"), QStringLiteral("02"));
        // A job paid at intake is closed at once, so this column gets the moment of the commit and
        // not the promised pickup time.
        QCOMPARE(job.q.dateTime("bGetTime_"), desk.shop.now);
        QCOMPARE(job.q.money("bPay"), yuan("39.5"));
        QCOMPARE(job.q.flag("bIfOpenNation"), true);
        QCOMPARE(job.q.flag("bIfOpenArea"), false);
        // Both open tables stay empty: the header and the lines are written to the archive tables
        // only.
        QCOMPARE(desk.shop.count("BusinessMain"), 0);
        QCOMPARE(desk.shop.count("BusinessSec"), 0);
        QCOMPARE(desk.shop.count("BusinessSecBAK"), 2);

        Row money("ZAcc", "aBatchCode", "1");
        QVERIFY(money.found());
        QCOMPARE(money.q.date("aDate"), QDate(2026, 3, 17));
        QCOMPARE(money.q.text("aTime"), QStringLiteral("10:30"));
        QCOMPARE(money.q.money("aSumMoney"), yuan("39.5"));  // the total, not the cash
        QCOMPARE(money.q.text("oCode"), QStringLiteral("02"));
        QCOMPARE(money.q.text("cCode"), QStringLiteral("M01"));
        QCOMPARE(money.q.flag("aIfOpenNation"), true);
        QCOMPARE(money.q.flag("aIfOpenArea"), false);
        // The spending was 0 before this job, so the new figure is exactly the job's total.
        QCOMPARE(desk.shop.field("Customer", "cCode", "M01", "cAddUpMoney"), QStringLiteral("39.5"));
        QCOMPARE(desk.shop.field("Service", "sCode", "C001", "sNumber"), QStringLiteral("4"));

        Row hint("Hint", "bBatchCode", "1");
        QVERIFY(hint.found());
        QCOMPARE(hint.q.text("cCode"), QStringLiteral("M01"));
        QCOMPARE(hint.q.text("cName"), QStringLiteral("张三"));
        QCOMPARE(hint.q.dateTime("bAcceptTime"), desk.shop.now);
        // The choice "明天下午" becomes 14:00 on the day after the commit, here 18 March for a job
        // taken in on the 17th.
        QCOMPARE(hint.q.dateTime("bGetTime"), QDateTime(QDate(2026, 3, 18), QTime(14, 0)));
        QCOMPARE(hint.q.money("bSumMoney"), yuan("39.5"));
        // The list on the page gains the reminder without a reload by the test, so the screen and
        // the Hint table are checked against each other.
        QCOMPARE(desk.page->lbHint->count(), 1);
        QCOMPARE(desk.page->lbHint->item(0)->text(), QStringLiteral("【1 张三  】【03-18 14:00】"));

        QCOMPARE(added.count(), 0);  // already archived: nothing for the pickup page

        QCOMPARE(slip.text("qrlabGetTime"), QString());  // no pickup time for a paid job
        QCOMPARE(slip.text("qrlabGetMoney"), QStringLiteral("收银:￥50.00"));
        QCOMPARE(slip.text("qrlabChange"), QStringLiteral("找零:￥10.50"));
        QCOMPARE(slip.text("qrlabCustomerCode"), QStringLiteral("会员卡号:M01"));
        QCOMPARE(slip.text("qrlabCustomerName"), QStringLiteral("姓名:张三"));
        // Payment settings must not carry over. If the cash box stayed ticked, the next job would
        // be treated as paid at intake.
        QVERIFY(!desk.page->chkAllowGetMoney->isChecked());
        QVERIFY(!desk.page->edtGetMoney->isEnabled());
        QVERIFY(desk.page->edtGetMoney->isBlank());
        QVERIFY(!desk.page->chkBHint->isChecked());
        QCOMPARE(desk.page->cbP->currentIndex(), -1);
        QCOMPARE(desk.page->fedtCName->text(), QString());
    }

    // For a customer on credit, accepting cash does not count as payment of the job: bPay is zero
    // although 8 was entered. The money record and the customer's spending still take the full 8.
    void creditCustomerPaidAtIntakeOwesTheWholeTotal()
    {
        Desk desk;
        desk.customer("K01");  // trade price 8
        desk.line("T001");
        // Setting the controls directly skips the key handling, so this also shows that the commit
        // does not depend on Enter having been pressed in the cash field.
        desk.page->chkAllowGetMoney->setChecked(true);
        desk.page->edtGetMoney->setValue(yuan("8"));
        desk.page->bbtnAccept->click();
        Row job("BusinessMainBAK", "bBatchCode", "1");
        QCOMPARE(job.q.flag("cIfChalkItUp"), true);
        QCOMPARE(job.q.money("bPay"), Money());
        QCOMPARE(job.q.flag("bIfOpenNation"), false);
        QCOMPARE(job.q.flag("bIfOpenArea"), false);
        QCOMPARE(Row("ZAcc", "aBatchCode", "1").q.money("aSumMoney"), yuan("8"));
        QCOMPARE(desk.shop.field("Customer", "cCode", "K01", "cAddUpMoney"), QStringLiteral("8"));
    }

    // No cash is taken, so the job stays open and its prepayment is stored in BusinessMain. No
    // pickup time is chosen either: the page's preset one satisfies the check.
    void prepaymentIsStoredAndPrinted()
    {
        Desk desk;
        desk.line("T001");
        desk.page->edtBBeforePay->setValue(yuan("5"));
        KeptReceipt slip;
        slip.keep(desk.ui, kLabels);
        desk.page->bbtnAccept->click();
        QCOMPARE(Row("BusinessMain", "bBatchCode", "1").q.money("bBeforePay"), yuan("5"));
        QCOMPARE(slip.text("qrlabBeforePay"), QStringLiteral("预付:￥5.00"));
    }

    // Cash and prepayment are money in the hand, counted to the fen as the edits show them; the
    // job's total keeps the ten-thousandths of its lines, and what is paid now is the total less
    // the prepayment.
    void cashAndPrepaymentCountAsShown_data()
    {
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("changeOnSlip");
        // The exact amount due is 0.8005 - 0.30 = 0.5005. Compared unrounded, cash of 0.50 would
        // fall short, so the check has to use the amount as shown, 0.50.
        QTest::newRow("cash of the amount due as shown is enough")
            << "0.50" << "0" << "找零:￥0.00";
        // 0.704 counts as 0.70, and 0.70 - 0.50 gives 0.20. Without the rounding the change would
        // be 0.704 - 0.5005 = 0.2035.
        QTest::newRow("cash typed past the fen counts as shown")
            << "0.704" << "0.20" << "找零:￥0.20";
    }
    void cashAndPrepaymentCountAsShown()
    {
        QFETCH(QString, cash);
        QFETCH(QString, change);
        QFETCH(QString, changeOnSlip);
        Desk desk;
        desk.customer("M01");
        desk.line("D001", "1.0006");  // 0.8 x 1.0006 = 0.80048, stored as 0.8005
        // The running total keeps four decimals while the field beside it shows two. The commit
        // must take the former, or the stored total would lose 0.0005.
        QCOMPARE(desk.page->runningTotal(), yuan("0.8005"));
        QCOMPARE(desk.page->edtBSumMoney->text(), QStringLiteral("￥0.80"));
        desk.page->edtBBeforePay->setFocus();
        // 0.3005 is typed on purpose. The field settles it to 0.30 when the focus leaves with the
        // next shortcut, and 0.30 is what gets stored.
        QTest::keyClicks(desk.page->edtBBeforePay, "0.3005");
        desk.ctrl(Qt::Key_M);
        QVERIFY(desk.page->edtGetMoney->hasFocus());
        QCOMPARE(desk.page->edtBBeforePay->text(), QStringLiteral("￥0.30"));
        QCOMPARE(desk.page->edtGetMoney->placeholderText(), QStringLiteral("应收￥0.50"));
        QTest::keyClicks(desk.page->edtGetMoney, cash);
        QTest::keyClick(desk.page->edtGetMoney, Qt::Key_Return);
        QVERIFY(desk.page->bbtnAccept->hasFocus());
        // The change is compared as money, not as text, so "0" in the table matches a zero amount
        // however the field shows it. The column must hold something Money::parse accepts, because
        // the result is dereferenced.
        QCOMPARE(desk.page->edtChange->value(), *Money::parse(change));
        KeptReceipt slip;
        slip.keep(desk.ui, kLabels);
        QTest::keyClick(desk.page->bbtnAccept, Qt::Key_Return);

        QCOMPARE(desk.texts(), (QStringList{"确定输入完毕,打印清单吗?", "处理完毕,按回车继续!"}));
        Row job("BusinessMainBAK", "bBatchCode", "1");
        QVERIFY(job.found());
        QCOMPARE(job.q.money("bSumMoney"), yuan("0.8005"));
        QCOMPARE(job.q.money("bBeforePay"), yuan("0.30"));
        // What is paid now keeps the ten-thousandths: 0.8005 - 0.30 = 0.5005, whatever cash was
        // handed over. The money record below must hold the same figure.
        QCOMPARE(job.q.money("bPay"), yuan("0.5005"));
        QCOMPARE(Row("ZAcc", "aBatchCode", "1").q.money("aSumMoney"), yuan("0.5005"));
        // Spending grows by the whole total, prepayment included, and so differs from the 0.5005
        // in the money record.
        QCOMPARE(desk.shop.field("Customer", "cCode", "M01", "cAddUpMoney"),
                 QStringLiteral("0.8005"));
        QCOMPARE(slip.text("qrlabSumMoney"), QStringLiteral("合计:￥0.80"));
        QCOMPARE(slip.text("qrlabBeforePay"), QStringLiteral("预付:￥0.30"));
        QCOMPARE(slip.text("qrlabRequestMoney"), QStringLiteral("应收:￥0.50"));
        // Built from the row's cash with the page's own rounding, so it expects ￥0.50 for the
        // first row and ￥0.70 for the second.
        QCOMPARE(slip.text("qrlabGetMoney"),
                 QStringLiteral("收银:") + pd::ui::roundedToFen(*Money::parse(cash)).toMask());
        QCOMPARE(slip.text("qrlabChange"), changeOnSlip);
    }

    // A pickup time given as a span must be worked out at the commit, not when it is chosen. The
    // commit comes 45 minutes later, at 11:15, and two hours on gives 13:15. Counting from the
    // choice would give 12:30.
    void reminderCountsFromTheMomentOfTheCommit()
    {
        Desk desk;
        desk.customer("M01");
        desk.line("T001");
        desk.ctrl(Qt::Key_2);  // two hours, chosen at 10:30
        desk.ctrl(Qt::Key_H);
        pd::clock::advance(45 * 60);
        desk.page->bbtnAccept->click();
        QCOMPARE(Row("Hint", "bBatchCode", "1").q.dateTime("bGetTime"),
                 QDateTime(QDate(2026, 3, 17), QTime(13, 15)));
        QCOMPARE(desk.page->lbHint->item(0)->text(), QStringLiteral("【1 张三  】【03-17 13:15】"));
        // The acceptance time follows the same moment, so the job and its reminder agree.
        QCOMPARE(Row("BusinessMain", "bBatchCode", "1").q.text("bAcceptTime"), QStringLiteral("11:15"));
    }

    // --- the checks before anything is written ---

    void refusedBeforeWriting_data()
    {
        // The situation is a key that the test body turns into a setup. The message is the last
        // one the user should see.
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("message");
        QTest::newRow("no pending line") << "empty" << "商品列表为空,请输入!";
        QTest::newRow("no pickup time") << "no time" << "取件时间不能为空,请选择!";
        // Two batteries cost 25.00 and the cash is 24.99, the smallest shortfall the fields can
        // show.
        QTest::newRow("cash one fen short") << "short" << "金额不足,请重新输入!";
        // A refusal by the user adds no further message, so the last one recorded is the question
        // itself.
        QTest::newRow("No to the confirmation") << "no" << "确定输入完毕,打印清单吗?";
        QTest::newRow("serial number of an open job") << "open" << "流水号'1'已经用过,请重新输入!";
        QTest::newRow("serial number of an archived job") << "archived" << "流水号'1'已经用过,请重新输入!";
    }
    void refusedBeforeWriting()
    {
        QFETCH(QString, situation);
        QFETCH(QString, message);
        Desk desk;
        if (situation != "empty") desk.line("C001", "2");
        // The page presets a pickup time, so it has to be cleared to reach this check.
        if (situation == "no time") desk.page->cbBGetTime->setCurrentIndex(-1);
        if (situation == "short") {
            desk.page->chkAllowGetMoney->setChecked(true);
            desk.page->edtGetMoney->setValue(yuan("24.99"));
        }
        if (situation == "no") desk.ui.queueAnswer(Answer::No);
        if (situation == "open") desk.shop.exec("Insert Into BusinessMain (bBatchCode) Values ('1')");
        if (situation == "archived") desk.shop.exec("Insert Into BusinessMainBAK (bBatchCode) Values ('1')");
        // Counted after the setup, because two of the situations plant a job of their own. The
        // test then asks that the counts have not moved.
        const int open = desk.shop.count("BusinessMain");
        const int archived = desk.shop.count("BusinessMainBAK");
        const Money total = desk.page->runningTotal();
        // Drops messages recorded during the setup, so that the last message can only come from
        // the click.
        desk.ui.clearRecords();
        desk.page->bbtnAccept->click();

        QCOMPARE(desk.ui.lastMessage().text, message);
        QCOMPARE(desk.ui.previewCount, 0);
        QCOMPARE(desk.shop.count("BusinessMain"), open);
        QCOMPARE(desk.shop.count("BusinessMainBAK"), archived);
        QCOMPARE(desk.shop.count("BusinessSec"), 0);
        QCOMPARE(desk.shop.count("ZAcc"), 0);
        QCOMPARE(desk.shop.field("Service", "sCode", "C001", "sNumber"), QStringLiteral("5"));
        QCOMPARE(DM->GetBatchCode(), QStringLiteral("1"));
        // A refused job stays on the desk with its pending line and total, so the user can correct
        // it and try again.
        QCOMPARE(desk.pendingCount(), situation == "empty" ? 0 : 1);
        QCOMPARE(desk.page->runningTotal(), total);
    }

    // Two lines of the battery pass the shelf of five; another desk then sells four: the commit
    // finds the two of a line no longer there and writes nothing.
    void stockSoldMeanwhileIsRefusedInTheCommit()
    {
        Desk desk;
        desk.line("C001", "2");
        desk.line("C001", "2");
        // Changes the stock behind the page's back, after both lines passed its check. 5 - 4
        // leaves 1, fewer than the 2 a single line needs.
        desk.shop.exec("Update Service Set sNumber=sNumber-4 Where sCode='C001'");
        desk.ui.clearRecords();
        desk.page->bbtnAccept->click();

        QCOMPARE(desk.ui.lastMessage().text,
                 QStringLiteral("商品'C001'的库存数量不足(可能已在其它收银台售出),收件没有保存,请核对后再试!"));
        QCOMPARE(desk.ui.previewCount, 0);
        for (const char* table : {"BusinessMain", "BusinessSec", "ZAcc"})
            QCOMPARE(desk.shop.count(table), 0);
        // The 1 is what the other desk's sale left. Anything lower would mean the refused commit
        // had taken stock.
        QCOMPARE(desk.shop.field("Service", "sCode", "C001", "sNumber"), QStringLiteral("1"));
        QCOMPARE(DM->GetBatchCode(), QStringLiteral("1"));
        QCOMPARE(desk.pendingCount(), 2);
    }

    // The commit adds up the job's lines of one item under its lock, whatever the page let
    // through (lines saved at another moment, by another path): 3 and 3 of a shelf of 5 are
    // refused and nothing is written; 3 and 2 empty the shelf.
    void commitAddsUpTheLinesOfOneItem_data()
    {
        // The first line is always 3. This column is the quantity of the second, and the others
        // say whether the job is stored and what stock remains.
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("stockAfter");
        QTest::newRow("3 and 3 of 5") << "3" << false << "5";
        QTest::newRow("3 and 2 of 5") << "2" << true << "0";
    }
    void commitAddsUpTheLinesOfOneItem()
    {
        QFETCH(QString, second);
        QFETCH(bool, stored);
        QFETCH(QString, stockAfter);
        Desk desk;
        // Saved directly through savePendingLine, which avoids the page's own stock check. The
        // batch code must match the job's below.
        pd::intake::PendingLine line;
        line.batchCode = QStringLiteral("1");
        line.itemCode = QStringLiteral("C001");
        line.itemName = QStringLiteral("柯达电池");
        line.unit = QStringLiteral("节");
        line.price = yuan("12.5");
        Money total;
        for (const QString& quantity : {QStringLiteral("3"), second}) {
            line.quantityText = quantity;
            // The amount is worked out for each line, 37.5 for a quantity of 3, so the job total
            // is 75 in the refused row and 62.5 in the stored one.
            line.amount = line.price.times(*pd::Decimal::parse(quantity));
            total += line.amount;
            pd::intake::savePendingLine(*DM, line);
        }
        // Only what an open job needs is filled in. collectNow keeps its default, and the stored
        // row is expected in BusinessMain.
        pd::intake::IntakeJob job;
        job.batchCode = QStringLiteral("1");
        job.pickupTime = QStringLiteral("一小时");
        job.total = total;
        job.operatorCode = QStringLiteral("02");
        QString refused;
        try {
            pd::intake::commitIntake(*DM, job, desk.shop.now);
        } catch (const pd::intake::NotEnoughStock& e) {
            refused = e.message();
        }
        // An empty message stands for "no exception", so the two rows share one set of checks.
        QCOMPARE(refused.isEmpty(), stored);
        QCOMPARE(desk.shop.count("BusinessMain"), stored ? 1 : 0);
        QCOMPARE(desk.shop.count("BusinessSec"), stored ? 2 : 0);
        QCOMPARE(desk.shop.field("Service", "sCode", "C001", "sNumber"), stockAfter);
        QCOMPARE(desk.pendingCount(), stored ? 0 : 2);
    }

    // The boundary beside the one-fen-short case: 2 x 12.5 = 25 paid with exactly 25 must be
    // accepted.
    void cashEqualToTheTotalIsEnough()
    {
        Desk desk;
        desk.line("C001", "2");
        desk.page->chkAllowGetMoney->setChecked(true);
        desk.page->edtGetMoney->setValue(yuan("25"));
        desk.page->bbtnAccept->click();
        QCOMPARE(desk.shop.count("BusinessMainBAK"), 1);
    }

    // The serial number is taken inside the commit. A counter that moved since the page showed
    // its number (another desk committed meanwhile) gives the job the counter's number, on the
    // slip and in the lists, with a note; a counter still at the number shown, whose number is
    // taken (set so by hand), is refused with the page's message and nothing is written.
    void serialNumberTakenInTheCommit_data()
    {
        // An empty "stored" means the commit is refused; otherwise it is the number the job must
        // end up with.
        QTest::addColumn<bool>("counterMoved");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("stored");
        QTest::newRow("another desk committed meanwhile")
            << true
            << QStringList{"确定输入完毕,打印清单吗?", "流水号'1'已被其它收银台使用,这张收件单的流水号是'2'。",
                           "处理完毕,按回车继续!"}
            << "2";
        QTest::newRow("a number set by hand is taken")
            << false << QStringList{"确定输入完毕,打印清单吗?", "流水号'1'已经用过,请重新输入!"} << "";
    }
    void serialNumberTakenInTheCommit()
    {
        QFETCH(bool, counterMoved);
        QFETCH(QStringList, messages);
        QFETCH(QString, stored);
        Desk desk;
        QSignalSpy added(desk.page.get(), &AcceptPage::openJobAdded);
        desk.customer("M01");
        desk.line("T001");
        // Confirms that the page has already read its number. Only then does moving the counter
        // leave the page showing an old one.
        QCOMPARE(desk.page->edtBBatchCode->text(), QStringLiteral("1"));
        // Job 1 is stored meanwhile, by a desk that advanced the counter or by hand.
        desk.shop.exec("Insert Into BusinessMain (bBatchCode) Values ('1')");
        // The only difference between the two rows. Serial number 1 is taken in both, but only a
        // counter that has moved on offers another number to use.
        if (counterMoved) DM->SetBatchCode(QStringLiteral("2"));
        KeptReceipt slip;
        slip.keep(desk.ui, kLabels);
        desk.ctrl(Qt::Key_1);
        desk.ctrl(Qt::Key_P);
        QCOMPARE(desk.texts(), messages);
        if (stored.isEmpty()) {
            QCOMPARE(desk.ui.lastMessage().kind, MsgKind::Information);
            // The focus goes to the serial number, the field the user has to change.
            QVERIFY(desk.page->edtBBatchCode->hasFocus());
            // The one job is the planted one, so nothing was added.
            QCOMPARE(desk.shop.count("BusinessMain"), 1);
            QCOMPARE(desk.pendingCount(), 1);
            QCOMPARE(DM->GetBatchCode(), QStringLiteral("1"));
            QCOMPARE(desk.ui.previewCount, 0);
            return;
        }
        QCOMPARE(desk.shop.field("BusinessMain", "bBatchCode", stored, "cCode"), QStringLiteral("M01"));
        QCOMPARE(desk.shop.scalar("Select Count(*) From BusinessSec Where bBatchCode='2'").toInt(), 1);
        // The receipt must carry the number actually stored, not the one the page was showing when
        // the user pressed the key.
        QCOMPARE(slip.text("qrlabBatchCode"), QStringLiteral("NO.") + stored);
        QCOMPARE(added.count(), 1);
        QCOMPARE(added[0][0].toString(), stored);
        // The job used number 2, so the counter moves on to 3 and the page shows that for the next
        // customer.
        QCOMPARE(DM->GetBatchCode(), QStringLiteral("3"));
        QCOMPARE(desk.page->edtBBatchCode->text(), QStringLiteral("3"));
    }

    // A number found only in ReturnMain counts as free; the check concerns open and archived jobs.
    void returnedJobsDoNotBlockTheirSerialNumber()
    {
        Desk desk;
        desk.shop.exec("Insert Into ReturnMain (bBatchCode) Values ('1')");
        desk.line("T001");
        desk.page->bbtnAccept->click();
        QCOMPARE(desk.shop.count("BusinessMain"), 1);
    }

    // A number in use while the counter still holds it (set so with the serial-number dialog,
    // or left in the archive): the commit checks inside its transaction, refuses with the page's
    // message and writes nothing, so no open job ever shares a number with an archived one.
    void serialNumberTakenMeanwhileIsRefusedInTheCommit_data()
    {
        QTest::addColumn<QString>("takenIn");
        QTest::addColumn<bool>("paidNow");
        QTest::newRow("archived, open job") << "BusinessMainBAK" << false;
        QTest::newRow("archived, paid at intake") << "BusinessMainBAK" << true;
        QTest::newRow("open, open job") << "BusinessMain" << false;
    }
    void serialNumberTakenMeanwhileIsRefusedInTheCommit()
    {
        QFETCH(QString, takenIn);
        QFETCH(bool, paidNow);
        Desk desk;
        desk.customer("M01");
        desk.line("C001", "2");
        // Planted last, then commitIntake is called without the page, whose earlier check would
        // otherwise stop the job first.
        desk.shop.exec(QStringLiteral("Insert Into %1 (bBatchCode) Values ('1')").arg(takenIn));
        pd::intake::IntakeJob job;
        job.batchCode = QStringLiteral("1");
        job.customerCode = QStringLiteral("M01");
        job.customerName = QStringLiteral("张三");
        job.pickupTime = QStringLiteral("一小时");
        job.total = yuan("25");
        // Chooses between the archive and the open table. The number must be refused on both
        // paths, whichever table already holds it.
        job.collectNow = paidNow;
        job.reminder = true;
        job.operatorCode = QStringLiteral("02");
        // Set by the callback given to commitIntake. It must stay false, because a refused job may
        // not get as far as a receipt.
        bool receiptLaidOut = false;
        QString message;
        try {
            pd::intake::commitIntake(*DM, job, desk.shop.now,
                                     [&](const QString&) { receiptLaidOut = true; });
        } catch (const pd::intake::SerialNumberTaken& e) {
            message = e.message();
        }
        QCOMPARE(message, QStringLiteral("流水号'1'已经用过,请重新输入!"));
        QVERIFY(!receiptLaidOut);
        // The planted row is in one table or the other, so the sum of both is 1 as long as the
        // commit added nothing.
        QCOMPARE(desk.shop.count("BusinessMain") + desk.shop.count("BusinessMainBAK"), 1);
        for (const char* table : {"BusinessSec", "BusinessSecBAK", "ZAcc", "Hint"})
            QCOMPARE(desk.shop.count(table), 0);
        QCOMPARE(desk.shop.field("Service", "sCode", "C001", "sNumber"), QStringLiteral("5"));
        QCOMPARE(desk.shop.field("Customer", "cCode", "M01", "cAddUpMoney"), QStringLiteral("0"));
        QCOMPARE(DM->GetBatchCode(), QStringLiteral("1"));
        QCOMPARE(desk.pendingCount(), 1);
    }

    // The counter starts at twelve nines and has no next value. The failure shows as an error,
    // unlike a taken number, and comes before any job is stored, so the line stays pending and the
    // counter is unchanged.
    void counterThatCannotAdvanceStopsBeforeWriting()
    {
        Desk desk(QStringLiteral("999999999999"));
        desk.line("T001");
        desk.page->bbtnAccept->click();
        QCOMPARE(desk.ui.lastMessage().kind, MsgKind::Error);
        QCOMPARE(desk.shop.count("BusinessMain"), 0);
        QCOMPARE(desk.pendingCount(), 1);
        QCOMPARE(DM->GetBatchCode(), QStringLiteral("999999999999"));
    }

    // --- all or nothing ---

    void engineFailurePartWayLeavesNothingBehind_data()
    {
        QTest::addColumn<bool>("paidNow");
        QTest::addColumn<QString>("statement");
        // Each fragment must match one statement only. The bracket keeps this one from matching
        // the insert into BusinessMainBAK.
        QTest::newRow("open header") << false << "Insert Into BusinessMain(";
        // The trailing space does the same here: without it the text would also match
        // BusinessSecBAK and BusinessSec_Temp.
        QTest::newRow("lines into the open job") << false << "Insert Into BusinessSec ";
        QTest::newRow("advancing the serial number") << false << "Update Config";
        QTest::newRow("archived header") << true << "Insert Into BusinessMainBAK(";
        QTest::newRow("stock") << true << "Update Service";
        QTest::newRow("money record") << true << "Insert Into ZAcc";
        QTest::newRow("customer's spending") << true << "Update Customer";
        QTest::newRow("reminder") << true << "Insert Into Hint";
        QTest::newRow("lines into the archive") << true << "Insert Into BusinessSecBAK";
        QTest::newRow("emptying the pending lines") << true << "Delete From BusinessSec_Temp";
    }
    void engineFailurePartWayLeavesNothingBehind()
    {
        QFETCH(bool, paidNow);
        QFETCH(QString, statement);
        Desk desk;
        QSignalSpy added(desk.page.get(), &AcceptPage::openJobAdded);
        desk.customer("M01");
        desk.line("C001", "2");
        desk.line("T001");
        // Every row asks for a reminder, so that the Hint insert takes place and its absence after
        // a failure proves something.
        desk.ctrl(Qt::Key_H);
        if (paidNow) {
            desk.page->chkAllowGetMoney->setChecked(true);
            // More than enough for the total of 2 x 12.5 + 9 = 34, so the cash check cannot be
            // what stops the commit.
            desk.page->edtGetMoney->setValue(yuan("100"));
        }
        desk.ui.clearRecords();
        // Armed only after the lines are entered, since entering them uses the database too. It
        // trips once, which lets the second commit below succeed.
        DM->DSDB.failNextStatementContaining(statement);
        desk.page->bbtnAccept->click();

        QCOMPARE(desk.ui.messages.size(), size_t(2));  // the question, then the engine's error
        QCOMPARE(desk.ui.lastMessage().kind, MsgKind::Error);
        // Only the fixed beginning is compared, because the engine's own text follows the line
        // break.
        QVERIFY(desk.ui.lastMessage().text.startsWith("收件未能保存,数据库没有任何改动:\n"));
        QCOMPARE(desk.ui.previewCount, 0);
        for (const char* table : {"BusinessMain", "BusinessMainBAK", "BusinessSec", "BusinessSecBAK",
                                  "ZAcc", "Hint"})
            QCOMPARE(desk.shop.count(table), 0);
        QCOMPARE(desk.shop.field("Service", "sCode", "C001", "sNumber"), QStringLiteral("5"));
        QCOMPARE(desk.shop.field("Customer", "cCode", "M01", "cAddUpMoney"), QStringLiteral("0"));
        QCOMPARE(DM->GetBatchCode(), QStringLiteral("1"));
        // Nothing on screen speaks of a job that was not stored.
        QCOMPARE(desk.page->lbHint->count(), 0);
        QCOMPARE(added.count(), 0);
        // The job is still on the desk, ready to be committed again.
        QCOMPARE(desk.pendingCount(), 2);
        // A successful commit closes this query, so finding it open shows that the page did not go
        // through its reset.
        QVERIFY(DM->BusinessSec_Temp.isOpen());
        QCOMPARE(desk.page->dxDBGBusinessSecTemp->rowCount(), 2);
        QCOMPARE(desk.page->runningTotal(), yuan("34"));
        QCOMPARE(desk.page->edtBBatchCode->text(), QStringLiteral("1"));

        desk.ui.clearRecords();
        // The same job is committed again with nothing retyped. This proves that the first attempt
        // left neither data nor page state in the way.
        desk.page->bbtnAccept->click();
        QVERIFY(desk.ui.hasMessage("处理完毕,按回车继续!"));
        QCOMPARE(desk.shop.count(paidNow ? "BusinessSecBAK" : "BusinessSec"), 2);
        // 5 - 2 = 3: the stock went down once, so the failed attempt did not count.
        QCOMPARE(desk.shop.field("Service", "sCode", "C001", "sNumber"), QStringLiteral("3"));
        QCOMPARE(desk.page->lbHint->count(), 1);
        QCOMPARE(added.count(), paidNow ? 0 : 1);
        QCOMPARE(DM->GetBatchCode(), QStringLiteral("2"));
    }

    // --- the receipt ---

    void receiptOfAWalkInOpenJob()
    {
        // A zero quantity is included on purpose, to see how it prints, and the total of 25.00
        // comes from the batteries alone.
        Desk desk;
        desk.page->fcbCJ_->addItems({"小张"});
        desk.page->fcbCJ_->setCurrentIndex(0);
        desk.line("T001", "0");
        desk.line("C001", "2");
        KeptReceipt slip;
        slip.keep(desk.ui, kLabels);
        desk.page->bbtnAccept->click();

        QCOMPARE(slip.pages, 1);
        QCOMPARE(slip.size, QSizeF(100, 100));
        QCOMPARE(slip.text("qrlabBatchCode"), QStringLiteral("NO.1"));
        QCOMPARE(slip.text("qrlabCustomerCode"), QString());
        QCOMPARE(slip.text("qrlabCustomerName"), QString());
        // Searches the whole slip, not only the named items, so a caption without a value would be
        // caught wherever it was printed.
        QVERIFY(!slip.allTexts.join("|").contains("会员卡号:"));
        QVERIFY(!slip.allTexts.join("|").contains("姓名:"));
        QCOMPARE(slip.text("qrlabGetTime"), QStringLiteral("取件:一小时"));
        QCOMPARE(slip.text("qrlabSumMoney"), QStringLiteral("合计:￥25.00"));
        // There is no prepayment and no cash, so these items are left out altogether instead of
        // printing ￥0.00.
        QCOMPARE(slip.text("qrlabBeforePay"), QString());
        QCOMPARE(slip.text("qrlabGetMoney"), QString());
        QCOMPARE(slip.text("qrlabChange"), QString());
        QCOMPARE(slip.text("qrlabOperation"), QStringLiteral("开票:王五"));
        QCOMPARE(slip.text("qrlabShopName"), QStringLiteral("光明彩扩"));
        QCOMPARE(slip.text("qrlabShopAddress"), QStringLiteral("地址:人民路8号"));
        QCOMPARE(slip.text("qrlabShopTelephone"), QStringLiteral("电话:12345678"));
        // Lines print in the order they were entered. A quantity of 0 appears as X, while its
        // amount still prints as ￥0.00.
        QCOMPARE(slip.byName["QRDBText4"], (QStringList{"X", "2"}));
        QCOMPARE(slip.byName["QRDBText6"], (QStringList{"￥0.00", "￥25.00"}));
        for (const QString& heading : {"商品代号/名称", "单位", "数量", "单价", "金额"})
            QVERIFY2(slip.allTexts.contains(heading), qPrintable(heading));
        // The staff names travel with the slip but are not printed.
        QCOMPARE(slip.byName["qrlabCJ_"], QStringList());
        // The label is read from the page's receipt itself, because an item that is not printed
        // never reaches the kept document.
        QCOMPARE(desk.page->receipt().report().label("qrlabCJ_"), QStringLiteral("小张"));
    }
};

// A file-level object, so the class is registered by its construction at program start and no test
// list has to name it. The moc include after it is needed because a Q_OBJECT class is defined in a
// source file.
static RegisterIntakeTests<TestCommit> registerCommit;
#include "tst_commit.moc"

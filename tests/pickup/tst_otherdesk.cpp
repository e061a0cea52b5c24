// What another desk did to a job while the pickup page showed it: a settlement or a quantity
// correction goes through only while the job and its lines are still as shown; otherwise
// nothing is written and the page shows the job as it is stored now.
#include "PickupDesk.h"

using namespace pickup_test;

namespace {

// The serial number is part of the text, so the settling test has to use job 601 for this constant
// to match.
const QString kChangedElsewhere =
    QStringLiteral("流水号'601'的收件已在其它收银台改动,已重新显示,请核对金额后再取件!");

}  // namespace

// Each test shows a job on the page, then changes the same rows by plain SQL, which the page is
// not told about. The page learns of the change only when it settles or corrects, so both what is
// stored and what is shown afterwards are compared.
class TestOtherDesk : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { pd::ui::forms::clear(); }

    // Money in the SQL is in ten-thousandths of a yuan: 100000 is 10 and 450000 is 45. The job
    // starts as 2 x 10 + 6 x 2.5 = 35.
    void settlingAJobChangedElsewhereWritesNothing_data() {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("totalShownAfter");
        QTest::newRow("a line appended at another desk")
            << "INSERT INTO BusinessSec (bBatchCode, sCode, bNumber, bPrice, bMoney) VALUES "
               "('601', 'T001', 1, 100000, 100000); UPDATE BusinessMain SET bSumMoney=450000 "
               "WHERE bBatchCode='601'"
            << "45";
        QTest::newRow("a quantity corrected at another desk")
            << "UPDATE BusinessSec SET bNumber=1, bMoney=100000 WHERE sCode='T001'; UPDATE "
               "BusinessMain SET bSumMoney=250000 WHERE bBatchCode='601'"
            << "25";
        // The extra line has no quantity and no money, so the total stays 35: comparing totals
        // would miss it, the lines themselves have to be compared.
        QTest::newRow("a line corrected to the same money elsewhere")
            << "INSERT INTO BusinessSec (bBatchCode, sCode, bNumber, bPrice, bMoney) VALUES "
               "('601', 'S001', 0, 40000, 0)"
            << "35";
        // The field checked is the whole total, not the amount still due, so it stays 35 although
        // 10 is now prepaid.
        QTest::newRow("a prepayment taken at another desk")
            << "UPDATE BusinessMain SET bBeforePay=100000 WHERE bBatchCode='601'"
            << "35";
        QTest::newRow("the job put on a credit account elsewhere")
            << "UPDATE BusinessMain SET cIfChalkItUp=1 WHERE bBatchCode='601'"
            << "35";
    }
    void settlingAJobChangedElsewhereWritesNothing() {
        QFETCH(QString, meanwhile);
        QFETCH(QString, totalShownAfter);
        Desk desk;
        desk.add(job35("601", "M001", "张三", "会员价", false));
        GetPage& p = *desk.page;
        desk.show(0);
        QTest::keyClicks(p.edtGetMoney_, "50");
        desk.pressEnterIn(p.edtGetMoney_);
        // The change comes after the money was entered, so the page settles with amounts worked
        // out from the old rows.
        desk.shop.exec(meanwhile);
        desk.ui.clearRecords();
        p.bbtnGetClick();
        QCOMPARE(desk.ui.messageTexts().last(), kChangedElsewhere);
        QCOMPARE(desk.shop.count("BusinessMain"), 1);
        QCOMPARE(desk.shop.count("BusinessMainBAK"), 0);
        QCOMPARE(desk.shop.count("ZAcc"), 0);
        // The customer's running total is part of a settlement too, so it has to stay at 0 along
        // with the archive and the money records.
        QCOMPARE(desk.shop.field("Customer", "cCode", "M001", "cAddUpMoney"), QStringLiteral("0"));
        QCOMPARE(int(desk.previews.size()), 0);
        // The job as it is stored now, still in the lists, ready to be settled again.
        QCOMPARE(p.cbBatchCode->currentText(), QStringLiteral("601"));
        QCOMPARE(p.fedtSumMoney->text(), totalShownAfter);
    }

    void correctingALineChangedElsewhereWritesNothing() {
        Desk desk;
        desk.add(memberJob("602", JobLine{"T001", "胶卷冲洗", "卷", "3", yuan("10")}));
        GetPage& p = *desk.page;
        desk.show(0);
        // Another desk corrects the same line first.
        desk.shop.exec(
            "UPDATE BusinessSec SET bNumber=2, bMoney=200000 WHERE bBatchCode='602'; "
            "UPDATE BusinessMain SET bSumMoney=200000 WHERE bBatchCode='602'");
        // The clerk saw 3, the other desk stored 2, and this dialog asks for 5; the stored 2 has
        // to win.
        desk.ui.queueModal("TfrmModifyServiceNumber", [](QDialog& d) {
            static_cast<TfrmModifyServiceNumber&>(d).edtNewNumber->setTextValue("5");
            return int(QDialog::Accepted);
        });
        pd::ui::guard([&] { p.dxDBGBusinessSecDblClick(); });
        QCOMPARE(desk.ui.messageTexts(), QStringList{pd::pickup::lineChangedMessage()});
        QCOMPARE(desk.shop.field("BusinessSec", "bBatchCode", "602", "bNumber"),
                 QStringLiteral("2"));
        QCOMPARE(desk.shop.field("BusinessMain", "bBatchCode", "602", "bSumMoney"),
                 QStringLiteral("20"));
        QCOMPARE(p.fedtSumMoney->text(), QStringLiteral("20"));
        // The page's own dataset must have been read again as well, or the next correction would
        // start from the old 3.
        QCOMPARE(DM->BusinessSec.text("bNumber"), QStringLiteral("2"));
    }
};

int runOtherDeskTests(int argc, char** argv) {
    TestOtherDesk tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_otherdesk.moc"

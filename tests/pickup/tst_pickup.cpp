// The pickup page: finding an open job, correcting and appending lines, settling it with its
// slips, against a shop database of its own.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "OpenJobs.h"
#include "data/DataModule.h"
#include "intake/AcceptPage.h"
#include "intake/TfrmModifyPrice.h"
#include "intake/TfrmSelectService.h"
#include "operators/TfrmAdminUserValidate.h"
#include "pickup/GetPage.h"
#include "pickup/JobLines.h"
#include "pickup/Settlement.h"
#include "pickup/TfrmAddNewBusinessSec.h"
#include "pickup/TfrmModifyServiceNumber.h"
#include "report/Document.h"
#include "support/ShopFixture.h"
#include "ui/ButtonEdit.h"
#include "ui/Colors.h"
#include "ui/CurrencyEdit.h"
#include "ui/DbGrid.h"
#include "ui/FlatEdit.h"
#include "ui/Forms.h"
#include "ui/Interaction.h"
#include "ui/ScriptedInteraction.h"
#include "ui/SpinEdit.h"

using pd::DM;
using pd::Money;
using pd::pickup::GetPage;
using pd::pickup::TfrmAddNewBusinessSec;
using pd::pickup::TfrmModifyServiceNumber;
using pd::test::JobLine;
using pd::test::OpenJob;
using pd::ui::Answer;
using pd::ui::ScriptedInteraction;

namespace {

Money yuan(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

// A shop with a logged-in operator, a few customers and items, and the pickup page.
struct Desk {
    pd::test::ShopFixture shop;
    ScriptedInteraction ui;
    std::unique_ptr<GetPage> page;
    std::vector<pd::report::Document> previews;

    Desk() {
        DM->operatorName = QStringLiteral("小王");
        DM->operatorCode = QStringLiteral("02");
        DM->operatorGrade = 3;
        shop.addCustomer("M001", "张三", "会员价");
        shop.addCustomer("V001", "李四", "会员VIP价");
        shop.addCustomer("K001", "公司甲", "行业价", /*credit=*/true);
        shop.addItem("T001", "胶卷冲洗", "卷", pd::test::prices(10, 9, 8, 7, 6, 5));
        shop.addItem("D001", "数码冲印", "张", pd::test::samePrice(yuan("2.5")), 0, false, false,
                     30);
        shop.addItem("C001", "电池", "节", pd::test::prices(12, 11, 10, 9, 8, 7), /*stock=*/2);
        shop.addItem("S001", "照片修复", "小时", pd::test::samePrice(yuan("4")), 0,
                     /*decimal=*/true, /*modifyPrice=*/true, /*press=*/50);
        page = std::make_unique<GetPage>();
        ui.onPreview = [this](const pd::report::Document& d) { previews.push_back(d); };
    }
    ~Desk() {
        page.reset();
        pd::ui::forms::clear();
    }

    // Writes the job as the intake commit leaves an open job and adds it to the lists.
    void add(const OpenJob& job) {
        pd::test::addOpenJob(job);
        page->appendOpenJob(job.batchCode, job.customerCode, job.customerName);
    }
    void show(int index) {
        page->cbBatchCode->setCurrentIndex(index);
        page->cbBatchCodeChange();
    }
    void pressEnterIn(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }
    // The result of the last showing of a modal window of that name (-1: never shown).
    int modalResult(const QString& objectName) const {
        for (auto it = ui.modals.rbegin(); it != ui.modals.rend(); ++it)
            if (it->objectName == objectName) return it->result;
        return -1;
    }
    QString archived(const QString& batchCode, const QString& column) {
        return shop.field("BusinessMainBAK", "bBatchCode", batchCode, column);
    }
};

OpenJob job35(const QString& batchCode, const QString& customer, const QString& name,
              const QString& priceType, bool credit) {
    OpenJob job;
    job.batchCode = batchCode;
    job.customerCode = customer;
    job.customerName = name;
    job.priceType = priceType;
    job.credit = credit;
    job.hint = true;
    job.lines = {JobLine{"T001", "胶卷冲洗", "卷", "2", yuan("10")},
                 JobLine{"D001", "数码冲印", "张", "6", yuan("2.5")}};
    return job;  // 20 + 15 = 35
}

}  // namespace

class TestPickup : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { pd::ui::forms::clear(); }

    // --- finding a job ---
    void anyOfTheThreeListsShowsTheSameJob();
    void creditJobIsRedAndGoesOnAccount();
    void staffListsClearWithSpace();
    void staleSerialNumberLeavesTheLists();
    void jobReturnedWhileADialogIsOpen_data();
    void jobReturnedWhileADialogIsOpen();
    void ctrlKeysOfThePage();

    // --- quantities ---
    void quantityZeroLowersTotalsAndShadesTheRow();
    void expressLineIsRecomputed_data();
    void expressLineIsRecomputed();
    void quantityDialogFiltersKeys();
    void cancelledQuantityChangesNothing();
    void doubleClickBelowTheLinesCorrectsTheCurrentLine();
    void failedLineWriteLeavesTheJobAsItWas_data();
    void failedLineWriteLeavesTheJobAsItWas();

    // --- settlement ---
    void settlementMoney_data();
    void settlementMoney();
    void amountDueKeepsItsTenThousandths_data();
    void amountDueKeepsItsTenThousandths();
    void typedMoneyCountsAsShown_data();
    void typedMoneyCountsAsShown();
    void cashCountedToTheFen_data();
    void cashCountedToTheFen();
    void shortOfMoneyAnsweredYesWritesNothing();
    void failurePartWayLeavesTheJobOpen();
    void jobReturnedMeanwhileIsNotSettled_data();
    void jobReturnedMeanwhileIsNotSettled();
    void walkInJobWithAZeroLine();

    // --- appended lines ---
    void appendedLineIsPricedByTheJobsType_data();
    void appendedLineIsPricedByTheJobsType();
    void appendedStockItemBeyondStockIsRefused();
    void appendWithoutJobDoesNothing();
    void priceOverrideNeedsSupervisor();
    void pickerFillsTheAppendDialog();
    void appendDialogFollowsTheItemsFlags_data();
    void appendDialogFollowsTheItemsFlags();

    // --- the whole road ---
    void jobTakenInOnTheIntakePageIsHandedOut();
};

// ------------------------------------------------------------------------------ finding a job

void TestPickup::anyOfTheThreeListsShowsTheSameJob() {
    Desk desk;
    desk.add(job35("101", "M001", "张三", "会员价", false));
    desk.add(job35("102", "V001", "李四", "会员VIP价", false));
    OpenJob third = job35("103", "", "", "", false);
    third.beforePay = yuan("5");
    desk.add(third);
    GetPage& p = *desk.page;
    // Filled lists start with nothing chosen.
    QCOMPARE(p.cbBatchCode->currentIndex(), -1);
    QCOMPARE(p.fcbCName->currentIndex(), -1);

    p.fcbCName->setCurrentIndex(2);
    p.fcbCNameChange();
    QCOMPARE(p.cbBatchCode->currentIndex(), 2);
    QCOMPARE(p.fcbCCode->currentIndex(), 2);
    QCOMPARE(p.fedtSumMoney->text(), QStringLiteral("35"));
    QCOMPARE(p.fedtBeforePay->text(), QStringLiteral("5"));
    QCOMPARE(p.fedtDiscount->text(), QStringLiteral("10"));
    QCOMPARE(p.fedtAcceptDate->text(), QStringLiteral("2026-03-17"));
    QCOMPARE(p.fedtAcceptTime->text(), QStringLiteral("10:30"));
    QCOMPARE(p.edtBSumMoney_->value(), yuan("30"));
    QCOMPARE(p.dxDBGBusinessSec->rowCount(), 2);

    p.fcbCCode->setCurrentIndex(1);
    p.fcbCCodeChange();
    QCOMPARE(p.cbBatchCode->currentText(), QStringLiteral("102"));
    QCOMPARE(p.fcbCName->currentText(), QStringLiteral("李四"));
    QCOMPARE(p.fedtPriceType->text(), QStringLiteral("会员VIP价"));
}

void TestPickup::creditJobIsRedAndGoesOnAccount() {
    Desk desk;
    desk.add(job35("201", "K001", "公司甲", "行业价", true));
    desk.add(job35("202", "M001", "张三", "会员价", false));
    GetPage& p = *desk.page;
    p.show();
    QVERIFY(QTest::qWaitForWindowActive(&p));

    desk.show(0);
    QVERIFY(p.selectedJobIsCredit());
    QCOMPARE(p.fcbCCode->palette().color(QPalette::ButtonText), QColor(255, 0, 0));
    QVERIFY(!p.edtGetMoney_->isEnabled());
    QVERIFY(!p.chkAllowGetMoney_->isChecked());
    QVERIFY(p.chkAllowGetMoney_->isEnabled());
    p.cbBatchCode->setFocus();
    desk.pressEnterIn(p.cbBatchCode);
    QVERIFY(p.bbtnGet->hasFocus());
    // Ticking the box by hand lets money be taken for a credit job.
    p.chkAllowGetMoney_->setChecked(true);
    QVERIFY(p.edtGetMoney_->isEnabled());

    desk.show(1);
    QVERIFY(!p.selectedJobIsCredit());
    QCOMPARE(p.fcbCCode->palette().color(QPalette::ButtonText), QColor(0, 0, 0));
    QVERIFY(p.edtGetMoney_->isEnabled());
    QVERIFY(p.chkAllowGetMoney_->isChecked());
    QVERIFY(!p.chkAllowGetMoney_->isEnabled());
    p.cbBatchCode->setFocus();
    desk.pressEnterIn(p.cbBatchCode);
    QVERIFY(p.edtGetMoney_->hasFocus());
}

void TestPickup::staffListsClearWithSpace() {
    Desk desk;
    GetPage& p = *desk.page;

    p.fcbDN->addItems({QStringLiteral("小李"), QStringLiteral("小赵")});
    p.fcbDN->setCurrentIndex(1);
    QTest::keyClick(p.fcbDN, Qt::Key_Space);
    QCOMPARE(p.fcbDN->currentIndex(), -1);
}

void TestPickup::staleSerialNumberLeavesTheLists() {
    Desk desk;
    desk.add(job35("301", "M001", "张三", "会员价", false));
    desk.add(job35("302", "V001", "李四", "会员VIP价", false));
    GetPage& p = *desk.page;
    desk.show(0);
    // Returned from another window meanwhile: the header (and by trigger its lines) are gone.
    desk.shop.exec("DELETE FROM BusinessMain WHERE bBatchCode='302'");

    desk.show(1);
    QVERIFY(desk.ui.lastMessage().text.contains(QStringLiteral("302")));
    QCOMPARE(p.cbBatchCode->count(), 1);
    QCOMPARE(p.fcbCCode->count(), 1);
    QCOMPARE(p.fcbCName->itemText(0), QStringLiteral("张三"));
    QCOMPARE(p.cbBatchCode->currentIndex(), -1);
    QCOMPARE(p.fedtSumMoney->text(), QString());

    // Nothing can be settled for it: no job is chosen any more.
    desk.ui.clearRecords();
    p.bbtnGetClick();
    QCOMPARE(desk.ui.lastMessage().text, QStringLiteral("请选择流水号!"));
    QCOMPARE(desk.shop.count("BusinessMainBAK"), 0);
    QCOMPARE(desk.shop.count("ZAcc"), 0);

    // The one left goes too, while it is shown: no line can be appended to it.
    desk.show(0);
    desk.shop.exec("DELETE FROM BusinessMain WHERE bBatchCode='301'");
    desk.ui.clearRecords();
    p.sbtnAddNewBussinessSecClick();
    QVERIFY(desk.ui.modals.empty());
    QVERIFY(desk.ui.lastMessage().text.contains(QStringLiteral("301")));
    QCOMPARE(p.cbBatchCode->count(), 0);
    QCOMPARE(desk.shop.count("BusinessSec"), 0);
}

void TestPickup::jobReturnedWhileADialogIsOpen_data() {
    QTest::addColumn<bool>("appending");
    QTest::newRow("quantity dialog") << false;
    QTest::newRow("append dialog") << true;
}

void TestPickup::jobReturnedWhileADialogIsOpen() {
    QFETCH(bool, appending);
    Desk desk;
    desk.add(job35("311", "M001", "张三", "会员价", false));
    GetPage& p = *desk.page;
    desk.show(0);
    auto returnTheJob = [&] { desk.shop.exec("DELETE FROM BusinessMain WHERE bBatchCode='311'"); };
    if (appending) {
        desk.ui.queueModal("TfrmAddNewBusinessSec", [&](QDialog& d) {
            auto& dlg = static_cast<TfrmAddNewBusinessSec&>(d);
            dlg.edtSCode->setText("T001");
            dlg.edtSCodeEnter();
            returnTheJob();
            dlg.bbtnOK->click();
            return int(ScriptedInteraction::kDialogResult);
        });
        p.sbtnAddNewBussinessSecClick();
    } else {
        desk.ui.queueModal("TfrmModifyServiceNumber", [&](QDialog& d) {
            static_cast<TfrmModifyServiceNumber&>(d).edtNewNumber->setTextValue("5");
            returnTheJob();
            return int(QDialog::Accepted);
        });
        pd::ui::guard([&] { p.dxDBGBusinessSecDblClick(); });
    }
    // Said once, as a warning, and the serial number leaves the lists.
    QCOMPARE(int(desk.ui.messages.size()), 1);
    QCOMPARE(desk.ui.lastMessage().kind, pd::ui::MsgKind::Warning);
    QVERIFY(desk.ui.lastMessage().text.contains(QStringLiteral("311")));
    QCOMPARE(p.cbBatchCode->count(), 0);
    QCOMPARE(p.fcbCName->count(), 0);
    QCOMPARE(p.fedtSumMoney->text(), QString());
    QCOMPARE(desk.shop.count("BusinessSec"), 0);
}

void TestPickup::ctrlKeysOfThePage() {
    Desk desk;
    desk.add(job35("401", "K001", "公司甲", "行业价", true));
    desk.add(job35("402", "M001", "张三", "会员价", false));
    GetPage& p = *desk.page;
    auto ctrl = [&](Qt::Key key) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::ControlModifier);
        return p.handleCtrlKey(&e);
    };
    QVERIFY(ctrl(Qt::Key_D));
    QCOMPARE(p.cbP_->currentText(), QStringLiteral("2"));
    QVERIFY(ctrl(Qt::Key_G));
    QCOMPARE(p.cbP_->currentText(), QStringLiteral("1"));
    QVERIFY(!ctrl(Qt::Key_1));
    QKeyEvent plainM(QEvent::KeyPress, Qt::Key_M, Qt::NoModifier);
    QVERIFY(!p.handleCtrlKey(&plainM));

    desk.show(0);  // credit: Ctrl+M leaves the box alone
    ctrl(Qt::Key_M);
    QVERIFY(!p.chkAllowGetMoney_->isChecked());
    desk.show(1);
    ctrl(Qt::Key_M);
    QVERIFY(!p.chkAllowGetMoney_->isChecked());
    QVERIFY(!p.edtGetMoney_->isEnabled());

    // Ctrl+P settles: the job of card M001 is left owing (box unchecked, nothing received).
    desk.ui.queueAnswer(Answer::No);  // short of money: book it as owed
    desk.ui.queueAnswer(Answer::No);  // no pickup slip
    ctrl(Qt::Key_P);
    QCOMPARE(desk.archived("402", "bPay"), QStringLiteral("0"));
}

// ------------------------------------------------------------------------------ quantities

void TestPickup::quantityZeroLowersTotalsAndShadesTheRow() {
    Desk desk;
    desk.add(job35("501", "M001", "张三", "会员价", false));
    GetPage& p = *desk.page;
    desk.show(0);
    p.dxDBGBusinessSec->setCurrentRow(0);  // 胶卷冲洗 2 x 10

    desk.ui.queueModal("TfrmModifyServiceNumber", [](QDialog& d) {
        auto& dlg = static_cast<TfrmModifyServiceNumber&>(d);
        // The dialog describes the line and starts from its quantity.
        if (dlg.labModify->text() != QStringLiteral("名称:胶卷冲洗  数量: 2卷")) return 0;
        if (dlg.edtNewNumber->textValue() != QStringLiteral("2")) return 0;
        dlg.edtNewNumber->setTextValue(QString());  // an empty quantity counts as 0
        return int(QDialog::Accepted);
    });
    p.dxDBGBusinessSecColumnClick(p.dxDBGBusinessSec->columnIndex("dxDBGridMaskbNumber"));

    QCOMPARE(desk.shop.field("BusinessSec", "sCode", "T001", "bMoney"), QStringLiteral("0"));
    QCOMPARE(desk.shop.field("BusinessSec", "sCode", "T001", "bNumber"), QStringLiteral("0"));
    QCOMPARE(p.fedtSumMoney->text(), QStringLiteral("15"));
    QCOMPARE(p.edtBSumMoney_->value(), yuan("15"));
    QCOMPARE(desk.shop.field("BusinessMain", "bBatchCode", "501", "bSumMoney"),
             QStringLiteral("15"));
    // The whole row is shaded; the other keeps the grid's colours.
    const int zeroRow = p.dxDBGBusinessSec->value(0, "sCode").toString() == "T001" ? 0 : 1;
    const QModelIndex cell = p.dxDBGBusinessSec->view()->model()->index(zeroRow, 2);
    QCOMPARE(cell.data(Qt::BackgroundRole).value<QColor>(), pd::ui::windowsColor(14466754));
    const QModelIndex other = p.dxDBGBusinessSec->view()->model()->index(1 - zeroRow, 2);
    QVERIFY(other.data(Qt::BackgroundRole).value<QColor>() != pd::ui::windowsColor(14466754));
}

void TestPickup::expressLineIsRecomputed_data() {
    QTest::addColumn<bool>("itemStillSold");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("money");
    QTest::newRow("item's own 30 percent") << true << "2.5" << "3" << "9.75";
    QTest::newRow("item gone takes 20 percent") << false << "2.5" << "3" << "9";
    // 0.0001 x 0.5 x 1.3 = 0.000065: rounded once; rounding 0.00005 first would give 0.
    QTest::newRow("price, quantity and surcharge rounded once") << true << "0.0001" << "0.5"
                                                                << "0.0001";
    QTest::newRow("exact half to even: down") << true << "0.0005" << "1" << "0.0006";  // 6.5
    QTest::newRow("exact half to even: up") << true << "0.0015" << "1" << "0.002";     // 19.5
}

void TestPickup::expressLineIsRecomputed() {
    QFETCH(bool, itemStillSold);
    QFETCH(QString, price);
    QFETCH(QString, quantity);
    QFETCH(QString, money);
    Desk desk;
    OpenJob job;
    job.batchCode = "601";
    job.lines = {JobLine{"D001", "数码冲印", "张", "1", *Money::parse(price), true, 30}};
    desk.add(job);
    if (!itemStillSold) desk.shop.exec("DELETE FROM Service WHERE sCode='D001'");
    GetPage& p = *desk.page;
    desk.show(0);
    desk.ui.queueModal("TfrmModifyServiceNumber", [quantity](QDialog& d) {
        static_cast<TfrmModifyServiceNumber&>(d).edtNewNumber->setTextValue(quantity);
        return int(QDialog::Accepted);
    });
    p.dxDBGBusinessSecDblClick();
    QCOMPARE(desk.shop.field("BusinessSec", "sCode", "D001", "bMoney"), money);
    QCOMPARE(desk.shop.field("BusinessMain", "bBatchCode", "601", "bSumMoney"), money);
    QCOMPARE(p.fedtSumMoney->text(), money);
    QCOMPARE(p.edtBSumMoney_->value(), *Money::parse(money));
}

void TestPickup::quantityDialogFiltersKeys() {
    TfrmModifyServiceNumber dlg;
    dlg.edtNewNumber->setTextValue(QString());
    QTest::keyClick(dlg.edtNewNumber, Qt::Key_Period);
    QCOMPARE(dlg.edtNewNumber->textValue(), QString());
    QTest::keyClicks(dlg.edtNewNumber, "1.5.a");
    QCOMPARE(dlg.edtNewNumber->textValue(), QStringLiteral("1.5"));
    // Enter in the quantity presses "确定".
    dlg.show();
    QTest::keyClick(dlg.edtNewNumber, Qt::Key_Return);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
}

void TestPickup::cancelledQuantityChangesNothing() {
    Desk desk;
    desk.add(job35("701", "M001", "张三", "会员价", false));
    GetPage& p = *desk.page;
    desk.show(0);
    desk.ui.queueModal("TfrmModifyServiceNumber", [](QDialog& d) {
        static_cast<TfrmModifyServiceNumber&>(d).edtNewNumber->setTextValue("9");
        return int(QDialog::Rejected);
    });
    p.dxDBGBusinessSecDblClick();
    QCOMPARE(desk.shop.field("BusinessMain", "bBatchCode", "701", "bSumMoney"),
             QStringLiteral("35"));
    // Any other column header does nothing at all.
    p.dxDBGBusinessSecColumnClick(p.dxDBGBusinessSec->columnIndex("dxDBGridsName"));
    QCOMPARE(int(desk.ui.modals.size()), 1);
}

void TestPickup::doubleClickBelowTheLinesCorrectsTheCurrentLine() {
    Desk desk;
    desk.add(job35("711", "M001", "张三", "会员价", false));
    GetPage& p = *desk.page;
    p.resize(900, 600);
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    desk.show(0);
    const int t001 = p.dxDBGBusinessSec->value(0, "sCode") == "T001" ? 0 : 1;
    p.dxDBGBusinessSec->setCurrentRow(t001);
    QString described;
    desk.ui.queueModal("TfrmModifyServiceNumber", [&](QDialog& d) {
        auto& dlg = static_cast<TfrmModifyServiceNumber&>(d);
        described = dlg.labModify->text();
        dlg.edtNewNumber->setTextValue("3");
        return int(QDialog::Accepted);
    });
    QWidget* viewport = p.dxDBGBusinessSec->view()->viewport();
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(20, viewport->height() - 5));
    QCOMPARE(described, QStringLiteral("名称:胶卷冲洗  数量: 2卷"));
    QCOMPARE(desk.shop.field("BusinessSec", "sCode", "T001", "bMoney"), QStringLiteral("30"));
    QCOMPARE(desk.shop.field("BusinessMain", "bBatchCode", "711", "bSumMoney"),
             QStringLiteral("45"));
}

void TestPickup::failedLineWriteLeavesTheJobAsItWas_data() {
    QTest::addColumn<bool>("appending");
    QTest::newRow("quantity correction") << false;
    QTest::newRow("appended line") << true;
}

void TestPickup::failedLineWriteLeavesTheJobAsItWas() {
    QFETCH(bool, appending);
    Desk desk;
    desk.add(job35("G01", "M001", "张三", "会员价", false));
    GetPage& p = *desk.page;
    desk.show(0);
    p.dxDBGBusinessSec->setCurrentRow(p.dxDBGBusinessSec->value(0, "sCode") == "T001" ? 0 : 1);
    if (appending) {
        desk.ui.queueModal("TfrmAddNewBusinessSec", [](QDialog& d) {
            auto& dlg = static_cast<TfrmAddNewBusinessSec&>(d);
            dlg.edtSCode->setText("T001");
            dlg.edtSCodeEnter();
            DM->DSDB.failNextStatementContaining("Update BusinessMain");
            dlg.bbtnOK->click();
            return int(ScriptedInteraction::kDialogResult);
        });
        p.sbtnAddNewBussinessSec->click();
        QCOMPARE(desk.modalResult("TfrmAddNewBusinessSec"), int(QDialog::Accepted));
    } else {
        desk.ui.queueModal("TfrmModifyServiceNumber", [](QDialog& d) {
            static_cast<TfrmModifyServiceNumber&>(d).edtNewNumber->setTextValue("5");
            DM->DSDB.failNextStatementContaining("Update BusinessMain");
            return int(QDialog::Accepted);
        });
        pd::ui::guard([&] { p.dxDBGBusinessSecDblClick(); });
    }
    QCOMPARE(desk.ui.lastMessage().kind, pd::ui::MsgKind::Error);
    QCOMPARE(desk.shop.scalar("SELECT Count(*) FROM BusinessSec WHERE bBatchCode='G01'").toInt(),
             2);
    QCOMPARE(desk.shop.field("BusinessSec", "sCode", "T001", "bNumber"), QStringLiteral("2"));
    QCOMPARE(desk.shop.field("BusinessSec", "sCode", "T001", "bMoney"), QStringLiteral("20"));
    QCOMPARE(desk.shop.field("BusinessMain", "bBatchCode", "G01", "bSumMoney"),
             QStringLiteral("35"));
    QCOMPARE(p.fedtSumMoney->text(), QStringLiteral("35"));
    QCOMPARE(p.dxDBGBusinessSec->rowCount(), 2);
    QStringList shownQuantities;
    for (int r = 0; r < 2; ++r)
        shownQuantities << p.dxDBGBusinessSec->value(r, "bNumber").toString();
    shownQuantities.sort();
    QCOMPARE(shownQuantities, (QStringList{"2", "6"}));
}

// ------------------------------------------------------------------------------ settlement

void TestPickup::settlementMoney_data() {
    QTest::addColumn<bool>("credit");
    QTest::addColumn<bool>("tickBox");  // credit job: tick the collect-now box by hand
    QTest::addColumn<QString>("beforePay");
    QTest::addColumn<QString>("received");  // typed, then Enter
    QTest::addColumn<int>("invoice");       // index of cbP_
    QTest::addColumn<bool>(
        "owingAnswerNo");  // the short-of-money question comes and is answered No
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("bPay");
    QTest::addColumn<QString>("zaccMoney");  // empty: no money record
    QTest::addColumn<bool>("nMark");
    QTest::addColumn<bool>("aMark");
    QTest::addColumn<QStringList>("pickupSlip");  // labels of qrepGet, in a fixed order
    QTest::addColumn<QStringList>("unpaidSlip");  // money lines of qrepLackOf; empty: none

    const QStringList none;
    QTest::newRow("35 due, 50 received: change 15")
        << false << false << "0"
        << "50" << -1 << false << "15"
        << "35"
        << "35" << false << false
        << QStringList{"合计:￥35.00", "", "应补款:￥35.00", "收银:￥50.00", "找零:￥15.00"}
        << none;
    QTest::newRow("exactly the amount due passes")
        << false << false << "0"
        << "35" << 0 << false << "0"
        << "35"
        << "35" << true << false
        << QStringList{"合计:￥35.00", "", "应补款:￥35.00", "收银:￥35.00", "找零:￥0.00"} << none;
    QTest::newRow("10 of 35 answered No is left owing")
        << false << false << "0"
        << "10" << -1 << true << "0"
        << "0"
        << "" << false << false << QStringList{"合计:￥35.00", "", "应补款:￥35.00", "", ""}
        << QStringList{"总 金 额:￥35", "欠款金额:￥35"};
    QTest::newRow("prepaid 0.5 leaves 34.5 owing")
        << false << false << "0.5"
        << "" << -1 << true << "0"
        << "0"
        << "" << false << false
        << QStringList{"合计:￥35.00", "预付:￥0.50", "应补款:￥34.50", "", ""}
        << QStringList{"总 金 额:￥34.5", "欠款金额:￥34.5"};
    QTest::newRow("credit job handed out on account")
        << true << false << "0"
        << "" << -1 << false << "0"
        << "0"
        << "35" << false << false << QStringList{"合计:￥35.00", "", "应补款:￥35.00", "", ""}
        << none;
    QTest::newRow("credit job paid now with invoice 2 has the A mark")
        << true << true << "0"
        << "40" << 1 << false << "5"
        << "35"
        << "35" << false << true
        << QStringList{"合计:￥35.00", "", "应补款:￥35.00", "收银:￥40.00", "找零:￥5.00"} << none;
}

void TestPickup::settlementMoney() {
    QFETCH(bool, credit);
    QFETCH(bool, tickBox);
    QFETCH(QString, beforePay);
    QFETCH(QString, received);
    QFETCH(int, invoice);
    QFETCH(bool, owingAnswerNo);
    QFETCH(QString, change);
    QFETCH(QString, bPay);
    QFETCH(QString, zaccMoney);
    QFETCH(bool, nMark);
    QFETCH(bool, aMark);
    QFETCH(QStringList, pickupSlip);
    QFETCH(QStringList, unpaidSlip);

    Desk desk;
    const QString customer = credit ? "K001" : "M001";
    OpenJob job = job35("801", customer, credit ? "公司甲" : "张三", "会员价", credit);
    job.beforePay = yuan(beforePay.toLatin1().constData());
    job.lines[0].price = yuan("10");
    desk.add(job35("800", "V001", "李四", "会员VIP价", false));
    desk.add(job);
    desk.shop.exec("INSERT INTO Hint (bBatchCode, cName) VALUES ('801', 'x')");
    GetPage& p = *desk.page;
    p.fcbCJ->addItem(QStringLiteral("老陈"));
    p.fcbCJ->setCurrentIndex(0);
    QSignalSpy settled(&p, &GetPage::jobSettled);
    desk.show(1);
    if (tickBox) p.chkAllowGetMoney_->setChecked(true);
    if (!received.isEmpty()) {
        p.edtGetMoney_->setText(received);
        desk.pressEnterIn(p.edtGetMoney_);
    }
    p.cbP_->setCurrentIndex(invoice);

    if (owingAnswerNo) desk.ui.queueAnswer(Answer::No);
    desk.ui.queueAnswer(Answer::Yes);  // 是否打印单据?
    p.bbtnGetClick();

    QCOMPARE(desk.ui.lastMessage().text, QStringLiteral("处理完毕！"));
    QCOMPARE(p.edtChange_->value(), Money());  // the page is empty again
    QCOMPARE(desk.archived("801", "bPay"), bPay);
    QCOMPARE(desk.archived("801", "bSumMoney"), QStringLiteral("35"));
    QCOMPARE(desk.archived("801", "oCode_"), QStringLiteral("02"));
    QCOMPARE(desk.archived("801", "cjname"), QStringLiteral("老陈"));
    QCOMPARE(desk.archived("801", "bIfOpenNation"),
             nMark ? QStringLiteral("True") : QStringLiteral("False"));
    QCOMPARE(desk.archived("801", "bIfOpenArea"),
             aMark ? QStringLiteral("True") : QStringLiteral("False"));
    QCOMPARE(desk.shop.scalar("SELECT Count(*) FROM BusinessSecBAK WHERE bBatchCode='801'").toInt(),
             2);
    QCOMPARE(desk.shop.field("BusinessMain", "bBatchCode", "801", "bBatchCode"), QString());
    QCOMPARE(desk.shop.scalar("SELECT Count(*) FROM Hint WHERE bBatchCode='801'").toInt(), 0);
    QCOMPARE(desk.shop.scalar("SELECT Count(*) FROM Hint").toInt(), 1);  // job 800's stays
    if (zaccMoney.isEmpty()) {
        QCOMPARE(desk.shop.count("ZAcc"), 0);
    } else {
        QCOMPARE(desk.shop.field("ZAcc", "aBatchCode", "801", "aSumMoney"), zaccMoney);
        QCOMPARE(desk.shop.field("ZAcc", "aBatchCode", "801", "cCode"), customer);
        QCOMPARE(desk.shop.field("ZAcc", "aBatchCode", "801", "aIfOpenArea"),
                 aMark ? QStringLiteral("True") : QStringLiteral("False"));
    }
    // Spending grows by the job total, left owing or not.
    QCOMPARE(desk.shop.field("Customer", "cCode", customer, "cAddUpMoney"), QStringLiteral("35"));
    QCOMPARE(settled.count(), 1);
    QCOMPARE(settled.at(0).at(0).toString(), QStringLiteral("801"));
    QCOMPARE(p.cbBatchCode->count(), 1);
    QCOMPARE(p.cbBatchCode->itemText(0), QStringLiteral("800"));
    QCOMPARE(p.fcbCName->itemText(0), QStringLiteral("李四"));
    QCOMPARE(p.cbBatchCode->currentIndex(), -1);
    QVERIFY(!p.chkAllowGetMoney_->isChecked());
    QVERIFY(p.edtGetMoney_->isEnabled());
    QCOMPARE(p.fcbCJ->currentText(), QStringLiteral("老陈"));

    QCOMPARE(int(desk.previews.size()), unpaidSlip.isEmpty() ? 1 : 2);
    const pd::report::Document& slip = desk.previews[0];
    QCOMPARE(slip.name, QStringLiteral("qrepGet"));
    QCOMPARE(slip.pageSize, QSizeF(100, 100));
    QCOMPARE(slip.text("qrlabBatchCode_G"), QStringLiteral("NO.801"));
    QCOMPARE(slip.text("qrlabCustomerCode_G"), QStringLiteral("会员卡号:") + customer);
    QCOMPARE(slip.texts("QRDBText16"), (QStringList{"2", "6"}));
    const QStringList pickupLabels{"qrlabSumMoney_G", "qrlabBeforePay_G", "qrlabRequestMoney_G",
                                   "qrlabGetMoney_G", "qrlabChange_G"};
    for (int i = 0; i < pickupLabels.size(); ++i)
        QCOMPARE(slip.text(pickupLabels[i]), pickupSlip[i]);
    QCOMPARE(slip.text("qrlabOperation_G"), QStringLiteral("开票:小王"));
    if (!unpaidSlip.isEmpty()) {
        const pd::report::Document& owed = desk.previews[1];
        QCOMPARE(owed.name, QStringLiteral("qrepLackOf"));
        QCOMPARE(owed.pageSize, QSizeF(100, 80));
        QVERIFY(owed.containsText(QStringLiteral("未 付 款 单")));
        QCOMPARE(owed.text("qrlabSumMoney_"), unpaidSlip[0]);
        QCOMPARE(owed.text("qrlabLackOfMoney_"), unpaidSlip[1]);
        QCOMPARE(owed.text("qrlabOperation_"), QStringLiteral("营 业 员:02"));
        QCOMPARE(owed.text("qrlabCustomerCode_"), QStringLiteral("卡号:") + customer);
    }
}

void TestPickup::amountDueKeepsItsTenThousandths_data() {
    QTest::addColumn<QString>("received");
    QTest::addColumn<bool>("leftOwing");
    QTest::addColumn<QString>("bPay");
    QTest::addColumn<QString>("owedOnSlip");  // empty: no unpaid-balance slip
    QTest::newRow("paid in full: the archive has the exact amount") << "1" << false << "0.525"
                                                                    << "";
    QTest::newRow("0.52 is short of 0.525") << "0.52" << true << "0" << "欠款金额:￥0.525";
}

void TestPickup::amountDueKeepsItsTenThousandths() {
    QFETCH(QString, received);
    QFETCH(bool, leftOwing);
    QFETCH(QString, bPay);
    QFETCH(QString, owedOnSlip);
    Desk desk;
    OpenJob job;
    job.batchCode = "811";
    job.customerCode = "M001";
    job.customerName = "张三";
    job.lines = {JobLine{"S001", "照片修复", "小时", "1.5", yuan("0.35")}};  // 0.525
    desk.add(job);
    GetPage& p = *desk.page;
    desk.show(0);
    QCOMPARE(p.fedtSumMoney->text(), QStringLiteral("0.525"));
    p.edtGetMoney_->setText(received);
    if (leftOwing) desk.ui.queueAnswer(Answer::No);  // short of money: book it as owed
    desk.ui.queueAnswer(Answer::No);                 // no pickup slip
    p.bbtnGetClick();
    QCOMPARE(desk.ui.lastMessage().text, QStringLiteral("处理完毕！"));
    QCOMPARE(desk.archived("811", "bPay"), bPay);
    QCOMPARE(desk.shop.field("ZAcc", "aBatchCode", "811", "aSumMoney"),
             leftOwing ? QString() : QStringLiteral("0.525"));
    QCOMPARE(int(desk.previews.size()), owedOnSlip.isEmpty() ? 0 : 1);
    if (!owedOnSlip.isEmpty())
        QCOMPARE(desk.previews[0].text("qrlabLackOfMoney_"), owedOnSlip);
}

void TestPickup::typedMoneyCountsAsShown_data() {
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("receivedOnSlip");
    QTest::addColumn<QString>("changeOnSlip");
    QTest::newRow("the amount itself is enough after leaving the edit")
        << "0.525" << "0" << "收银:￥0.53" << "找零:￥0.00";
    QTest::newRow("the due as shown is enough") << "0.53" << "0" << "收银:￥0.53" << "找零:￥0.00";
    QTest::newRow("change from the amounts as shown")
        << "1.0001" << "0.47" << "收银:￥1.00" << "找零:￥0.47";
}

// From the keyboard: the money edits show fen once the focus has left them, and the money
// received and the change are counted as shown; the archive keeps the exact amount due.
void TestPickup::typedMoneyCountsAsShown() {
    QFETCH(QString, received);
    QFETCH(QString, change);
    QFETCH(QString, receivedOnSlip);
    QFETCH(QString, changeOnSlip);
    Desk desk;
    OpenJob job;
    job.batchCode = "812";
    job.customerCode = "M001";
    job.customerName = "张三";
    job.lines = {JobLine{"S001", "照片修复", "小时", "1.5", yuan("0.35")}};  // 0.525
    desk.add(job);
    GetPage& p = *desk.page;
    p.show();
    QVERIFY(QTest::qWaitForWindowActive(&p));
    desk.show(0);
    QCOMPARE(p.edtBSumMoney_->text(), QStringLiteral("￥0.53"));
    p.focusBatchCode();
    desk.pressEnterIn(p.cbBatchCode);
    QVERIFY(p.edtGetMoney_->hasFocus());
    QTest::keyClicks(p.edtGetMoney_, received);
    desk.pressEnterIn(p.edtGetMoney_);
    QVERIFY(p.bbtnGet->hasFocus());
    QCOMPARE(p.edtChange_->value(), *Money::parse(change));
    desk.ui.queueAnswer(Answer::Yes);  // print; no question about money
    desk.pressEnterIn(p.bbtnGet);
    QCOMPARE(desk.ui.lastMessage().text, QStringLiteral("处理完毕！"));
    QCOMPARE(desk.archived("812", "bPay"), QStringLiteral("0.525"));
    QCOMPARE(desk.shop.field("ZAcc", "aBatchCode", "812", "aSumMoney"), QStringLiteral("0.525"));
    QCOMPARE(desk.previews.size(), size_t(1));
    QCOMPARE(desk.previews[0].text("qrlabGetMoney_G"), receivedOnSlip);
    QCOMPARE(desk.previews[0].text("qrlabChange_G"), changeOnSlip);
}

void TestPickup::cashCountedToTheFen_data() {
    QTest::addColumn<qint64>("dueUnits");  // the job's one line, in ten-thousandths
    QTest::addColumn<QString>("received");
    QTest::addColumn<bool>("isShort");
    QTest::addColumn<QString>("change");
    QTest::newRow("9.999 received on a 10.00 due") << qint64(100000) << "9.999" << false << "0";
    QTest::newRow("0.62 on a due of 0.6249 shown as 0.62") << qint64(6249) << "0.62" << false << "0";
    QTest::newRow("0.61 is short of 0.6249") << qint64(6249) << "0.61" << true << "";
    QTest::newRow("half a fen due counts as a fen") << qint64(6250) << "0.62" << true << "";
    QTest::newRow("9.994 is short of 10.00") << qint64(100000) << "9.994" << true << "";
    QTest::newRow("change never below zero") << qint64(6249) << "0.624" << false << "0";
    QTest::newRow("change from the due as shown") << qint64(6249) << "1" << false << "0.38";
}

// The checks compare the money received with the amount due as the clerk sees them; the
// archive and the money record keep the due's ten-thousandths.
void TestPickup::cashCountedToTheFen() {
    QFETCH(qint64, dueUnits);
    QFETCH(QString, received);
    QFETCH(bool, isShort);
    QFETCH(QString, change);
    Desk desk;
    OpenJob job;
    job.batchCode = "813";
    job.customerCode = "M001";
    job.customerName = "张三";
    job.lines = {JobLine{"T001", "胶卷冲洗", "卷", "1", Money::fromUnits(dueUnits)}};
    desk.add(job);
    GetPage& p = *desk.page;
    desk.show(0);
    p.edtGetMoney_->setText(received);
    desk.pressEnterIn(p.edtGetMoney_);
    if (isShort) {
        QCOMPARE(desk.ui.messageTexts(), QStringList{"金额不足,请重新输入!"});
        desk.ui.queueAnswer(Answer::Yes);  // the settlement asks again: enter it again
        p.bbtnGetClick();
        QCOMPARE(desk.shop.field("BusinessMain", "bBatchCode", "813", "bBatchCode"), QString("813"));
        return;
    }
    QVERIFY(desk.ui.messages.empty());
    QCOMPARE(p.edtChange_->value(), *Money::parse(change));
    desk.ui.queueAnswer(Answer::No);  // no slip; and no question about money
    p.bbtnGetClick();
    QCOMPARE(desk.ui.messageTexts(), (QStringList{"是否打印单据?", "处理完毕！"}));
    QCOMPARE(desk.archived("813", "bPay"), Money::fromUnits(dueUnits).toPlainText());
    QCOMPARE(desk.shop.field("ZAcc", "aBatchCode", "813", "aSumMoney"),
             Money::fromUnits(dueUnits).toPlainText());
}

void TestPickup::shortOfMoneyAnsweredYesWritesNothing() {
    Desk desk;
    desk.add(job35("901", "M001", "张三", "会员价", false));
    GetPage& p = *desk.page;
    desk.show(0);
    p.edtGetMoney_->setText("10");
    desk.ui.queueAnswer(Answer::Yes);
    p.bbtnGetClick();
    QCOMPARE(desk.ui.lastMessage().text,
             QStringLiteral("金额不足,请重新输入!(选择\"No\"则作欠款处理(不能先付一部分))"));
    QCOMPARE(desk.shop.count("BusinessMainBAK"), 0);
    QCOMPARE(p.cbBatchCode->count(), 1);
    QCOMPARE(p.edtGetMoney_->value(), yuan("10"));
}

void TestPickup::failurePartWayLeavesTheJobOpen() {
    Desk desk;
    desk.add(job35("951", "M001", "张三", "会员价", false));
    GetPage& p = *desk.page;
    QSignalSpy settled(&p, &GetPage::jobSettled);
    desk.show(0);
    p.edtGetMoney_->setText("50");
    desk.ui.queueAnswer(Answer::Yes);  // print
    DM->DSDB.failNextStatementContaining("Delete From Hint");
    p.bbtnGetClick();

    QCOMPARE(desk.ui.lastMessage().kind, pd::ui::MsgKind::Error);
    QVERIFY(desk.ui.lastMessage().text.contains(QStringLiteral("951")));
    QCOMPARE(desk.shop.count("BusinessMainBAK"), 0);
    QCOMPARE(desk.shop.count("BusinessSecBAK"), 0);
    QCOMPARE(desk.shop.count("ZAcc"), 0);
    QCOMPARE(desk.shop.count("BusinessMain"), 1);
    QCOMPARE(desk.shop.scalar("SELECT Count(*) FROM BusinessSec WHERE bBatchCode='951'").toInt(),
             2);
    QCOMPARE(desk.shop.field("Customer", "cCode", "M001", "cAddUpMoney"), QStringLiteral("0"));
    QCOMPARE(settled.count(), 0);
    QVERIFY(desk.previews.empty());  // no slip for a pickup that did not happen
    QCOMPARE(p.cbBatchCode->count(), 1);
    QCOMPARE(p.cbBatchCode->currentIndex(), 0);

    // Once the disk is back the same job settles.
    desk.ui.queueAnswer(Answer::No);
    p.bbtnGetClick();
    QCOMPARE(desk.ui.lastMessage().text, QStringLiteral("处理完毕！"));
    QCOMPARE(desk.archived("951", "bPay"), QStringLiteral("35"));
}

void TestPickup::jobReturnedMeanwhileIsNotSettled_data() {
    QTest::addColumn<bool>("whileAsking");
    QTest::newRow("returned before the press") << false;
    QTest::newRow("returned while the print question is open") << true;
}

void TestPickup::jobReturnedMeanwhileIsNotSettled() {
    QFETCH(bool, whileAsking);
    Desk desk;
    desk.add(job35("961", "M001", "张三", "会员价", false));
    GetPage& p = *desk.page;
    desk.show(0);
    p.edtGetMoney_->setText("50");
    auto returnTheJob = [&] { desk.shop.exec("DELETE FROM BusinessMain WHERE bBatchCode='961'"); };
    if (whileAsking)
        desk.ui.onMessage = [&](const ScriptedInteraction::Message& m) {
            if (m.text == QStringLiteral("是否打印单据?")) returnTheJob();
        };
    else
        returnTheJob();
    desk.ui.queueAnswer(Answer::Yes);
    p.bbtnGetClick();
    QVERIFY(desk.ui.lastMessage().text.contains(QStringLiteral("961")));
    QCOMPARE(desk.ui.hasMessage(QStringLiteral("是否打印单据?")), whileAsking);
    QCOMPARE(desk.shop.count("BusinessMainBAK"), 0);
    QCOMPARE(desk.shop.count("BusinessSecBAK"), 0);
    QCOMPARE(desk.shop.count("ZAcc"), 0);
    QCOMPARE(desk.shop.field("Customer", "cCode", "M001", "cAddUpMoney"), QStringLiteral("0"));
    QCOMPARE(p.cbBatchCode->count(), 0);
    QVERIFY(desk.previews.empty());
}

void TestPickup::walkInJobWithAZeroLine() {
    Desk desk;
    OpenJob job;
    job.batchCode = "H01";
    job.lines = {JobLine{"T001", "胶卷冲洗", "卷", "0", yuan("10")},
                 JobLine{"D001", "数码冲印", "张", "1", yuan("2.5")}};
    desk.add(job);
    GetPage& p = *desk.page;
    desk.show(0);
    desk.ui.queueAnswer(Answer::No);   // nothing paid: owed
    desk.ui.queueAnswer(Answer::Yes);  // print
    p.bbtnGetClick();
    QCOMPARE(desk.previews.size(), size_t(2));
    const pd::report::Document& slip = desk.previews[0];
    QCOMPARE(slip.texts("QRDBText16"), (QStringList{"X", "1"}));
    QCOMPARE(slip.text("qrlabCustomerCode_G"), QString());
    QCOMPARE(slip.text("qrlabCustomerName_G"), QString());
    QCOMPARE(desk.previews[1].texts("QRDBText9"), (QStringList{"0", "1"}));
    QCOMPARE(desk.previews[1].text("qrlabLackOfMoney_"), QStringLiteral("欠款金额:￥2.5"));
    QCOMPARE(desk.archived("H01", "cCode"), QString(""));
    QCOMPARE(desk.shop.scalar("SELECT Count(*) FROM Customer WHERE cAddUpMoney<>0").toInt(), 0);
}

// ------------------------------------------------------------------------------ appended lines

void TestPickup::appendedLineIsPricedByTheJobsType_data() {
    QTest::addColumn<QString>("priceType");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("express");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("money");
    QTest::newRow("会员VIP价 takes sMemberVIPPrice") << "会员VIP价"
                                                     << "T001" << false << "6"
                                                     << "12";
    QTest::newRow("会员价 takes sMemberPrice") << "会员价"
                                               << "T001" << false << "9"
                                               << "18";
    QTest::newRow("another type takes sNormalPrice") << "优惠价"
                                                     << "T001" << false << "10"
                                                     << "20";
    QTest::newRow("express at 50 percent") << ""
                                           << "S001" << true << "4"
                                           << "12";
    QTest::newRow("the same without the express mark") << ""
                                                       << "S001" << false << "4"
                                                       << "8";
    QTest::newRow("express at 30 percent") << "会员价"
                                           << "D001" << true << "2.5"
                                           << "6.5";
}

void TestPickup::appendedLineIsPricedByTheJobsType() {
    QFETCH(QString, priceType);
    QFETCH(QString, code);
    QFETCH(bool, express);
    QFETCH(QString, price);
    QFETCH(QString, money);
    Desk desk;
    OpenJob job = job35("A01", "M001", "张三", priceType, false);
    desk.add(job);
    GetPage& p = *desk.page;
    desk.show(0);
    desk.ui.queueModal("TfrmAddNewBusinessSec", [&](QDialog& d) {
        auto& dlg = static_cast<TfrmAddNewBusinessSec&>(d);
        dlg.edtSCode->setText(code);
        QTest::keyClick(dlg.edtSCode, Qt::Key_Return);  // looks up, does not press 确定
        if (dlg.result() != 0 || dlg.fedtSPrice->text() != price) return 0;
        dlg.edtBNumber->setTextValue("2");
        dlg.chkSPress->setChecked(express);
        dlg.bbtnOK->click();
        return int(ScriptedInteraction::kDialogResult);
    });
    QKeyEvent ctrlA(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QVERIFY(p.handleCtrlKey(&ctrlA));
    QCOMPARE(desk.modalResult("TfrmAddNewBusinessSec"), int(QDialog::Accepted));

    const QString added =
        QString("SELECT %1 FROM BusinessSec WHERE bBatchCode='A01' AND bMemo<>''");
    QCOMPARE(desk.shop.scalar(added.arg("bPrice")).value<Money>(), *Money::parse(price));
    QCOMPARE(desk.shop.scalar(added.arg("bMoney")).value<Money>(), *Money::parse(money));
    QCOMPARE(desk.shop.scalar(added.arg("bPress")).toBool(), express);
    QCOMPARE(desk.shop.scalar(added.arg("bMemo")).toString(),
             QStringLiteral("小王:2026-03-17追加!"));
    const Money total = yuan("35") + *Money::parse(money);
    QCOMPARE(desk.shop.field("BusinessMain", "bBatchCode", "A01", "bSumMoney"),
             total.toPlainText());
    QCOMPARE(p.fedtSumMoney->text(), total.toPlainText());
    QCOMPARE(p.edtBSumMoney_->value(), total);
    QCOMPARE(p.dxDBGBusinessSec->rowCount(), 3);
}

void TestPickup::appendedStockItemBeyondStockIsRefused() {
    Desk desk;
    desk.add(job35("B01", "M001", "张三", "会员价", false));
    GetPage& p = *desk.page;
    desk.show(0);
    desk.ui.queueModal("TfrmAddNewBusinessSec", [](QDialog& d) {
        auto& dlg = static_cast<TfrmAddNewBusinessSec&>(d);
        dlg.edtSCode->setText("C001");
        dlg.edtSCodeEnter();
        dlg.edtBNumber->setTextValue("3");
        dlg.bbtnOK->click();
        return int(ScriptedInteraction::kDialogResult);
    });
    p.sbtnAddNewBussinessSecClick();
    QCOMPARE(desk.ui.lastMessage().text, QStringLiteral("库存商品数量不足,请重新输入!"));
    QCOMPARE(desk.modalResult("TfrmAddNewBusinessSec"),
             int(QDialog::Accepted));  // the dialog closed
    QCOMPARE(desk.shop.scalar("SELECT Count(*) FROM BusinessSec WHERE bBatchCode='B01'").toInt(),
             2);
    QCOMPARE(desk.shop.field("BusinessMain", "bBatchCode", "B01", "bSumMoney"),
             QStringLiteral("35"));
}

void TestPickup::appendWithoutJobDoesNothing() {
    Desk desk;
    desk.add(job35("C01", "M001", "张三", "会员价", false));
    desk.page->sbtnAddNewBussinessSec->click();
    QVERIFY(desk.ui.modals.empty());
    QVERIFY(desk.ui.messages.empty());
}

void TestPickup::priceOverrideNeedsSupervisor() {
    Desk desk;
    DM->operatorGrade = 2;
    desk.add(job35("D01", "M001", "张三", "会员价", false));
    GetPage& p = *desk.page;
    desk.show(0);
    desk.ui.queueModal("TfrmAddNewBusinessSec", [&](QDialog& d) {
        auto& dlg = static_cast<TfrmAddNewBusinessSec&>(d);
        dlg.edtSCode->setText("T001");
        dlg.edtSCodeEnter();
        desk.ui.queueModal("TfrmAdminUserValidate", [](QDialog& v) {
            auto& check = static_cast<pd::operators::TfrmAdminUserValidate&>(v);
            check.edtoUserName->setText(pd::test::ShopFixture::kSupervisorUser);
            check.edtoPassword->setText(pd::test::ShopFixture::kSupervisorPassword);
            return int(QDialog::Accepted);
        });
        desk.ui.queueModal("TfrmModifyPrice", [](QDialog& m) {
            static_cast<pd::intake::TfrmModifyPrice&>(m).edtNewPrice->setTextValue("7.5");
            return int(QDialog::Accepted);
        });
        dlg.sbtnModifyPrice->click();
        dlg.bbtnOK->click();
        return int(ScriptedInteraction::kDialogResult);
    });
    p.sbtnAddNewBussinessSecClick();
    QStringList shown;
    for (const auto& m : desk.ui.modals) shown << m.objectName;
    shown.sort();
    QCOMPARE(shown,
             (QStringList{"TfrmAddNewBusinessSec", "TfrmAdminUserValidate", "TfrmModifyPrice"}));
    QCOMPARE(desk.shop.field("BusinessMain", "bBatchCode", "D01", "bSumMoney"),
             QStringLiteral("42.5"));
}

void TestPickup::pickerFillsTheAppendDialog() {
    Desk desk;
    desk.add(job35("E01", "M001", "张三", "会员价", false));
    GetPage& p = *desk.page;
    desk.show(0);
    QStringList listed;
    desk.ui.queueModal("TfrmAddNewBusinessSec", [&](QDialog& d) {
        auto& dlg = static_cast<TfrmAddNewBusinessSec&>(d);
        dlg.edtSCode->setText("C");
        desk.ui.queueModal("TfrmSelectService", [&](QDialog& picker) {
            auto& list = static_cast<pd::intake::TfrmSelectService&>(picker);
            for (int r = 0; r < list.dxdbgService->rowCount(); ++r)
                listed << list.dxdbgService->value(r, "sCode").toString();
            list.dxdbgService->setCurrentRow(0);
            list.dxdbgServiceDblClick();
            return int(ScriptedInteraction::kDialogResult);
        });
        QTest::keyClick(dlg.edtSCode, Qt::Key_Space);  // opens the picker, is not typed
        if (dlg.fedtSName->text() != QStringLiteral("电池")) return 0;
        if (dlg.fedtSPrice->text() != QStringLiteral("11")) return 0;  // member price
        return int(QDialog::Rejected);
    });
    p.sbtnAddNewBussinessSecClick();
    QCOMPARE(listed, QStringList{"C001"});
    QCOMPARE(DM->pickerCallerTag, QStringLiteral("ADDNEW"));
    QCOMPARE(desk.modalResult("TfrmAddNewBusinessSec"), int(QDialog::Rejected));
    QCOMPARE(desk.shop.scalar("SELECT Count(*) FROM BusinessSec WHERE bBatchCode='E01'").toInt(),
             2);
}

void TestPickup::appendDialogFollowsTheItemsFlags_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("typedQuantity");
    QTest::addColumn<bool>("supervisorAsked");
    QTest::addColumn<QString>("express");
    QTest::newRow("decimal, free-price item") << "S001"
                                              << "1.5" << false << "加急(另收50％).";
    QTest::newRow("whole-number item behind the supervisor") << "T001"
                                                             << "15" << true << "加急(另收0％).";
}

void TestPickup::appendDialogFollowsTheItemsFlags() {
    QFETCH(QString, code);
    QFETCH(QString, typedQuantity);
    QFETCH(bool, supervisorAsked);
    QFETCH(QString, express);
    Desk desk;
    desk.add(job35("J01", "M001", "张三", "会员价", false));
    desk.show(0);
    QString quantity, caption, price;
    desk.ui.queueModal("TfrmAddNewBusinessSec", [&](QDialog& d) {
        auto& dlg = static_cast<TfrmAddNewBusinessSec&>(d);
        dlg.edtSCode->setText(code);
        dlg.edtSCodeEnter();
        dlg.edtBNumber->setTextValue(QString());
        QTest::keyClicks(dlg.edtBNumber, "1.5");
        quantity = dlg.edtBNumber->textValue();
        caption = dlg.chkSPress->text();
        // The supervisor check is cancelled: a guarded price stays as it was.
        desk.ui.queueModal("TfrmAdminUserValidate",
                           [](QDialog&) { return int(QDialog::Rejected); });
        desk.ui.queueModal("TfrmModifyPrice", [](QDialog& m) {
            static_cast<pd::intake::TfrmModifyPrice&>(m).edtNewPrice->setTextValue("3");
            return int(QDialog::Accepted);
        });
        dlg.sbtnModifyPrice->click();
        price = dlg.fedtSPrice->text();
        return int(QDialog::Rejected);
    });
    desk.page->sbtnAddNewBussinessSecClick();
    QCOMPARE(quantity, typedQuantity);
    QCOMPARE(caption, express);
    QCOMPARE(desk.modalResult("TfrmAdminUserValidate") >= 0, supervisorAsked);
    QCOMPARE(desk.modalResult("TfrmModifyPrice") >= 0, !supervisorAsked);
    QCOMPARE(price, supervisorAsked ? QStringLiteral("9") : QStringLiteral("3"));
}

// ------------------------------------------------------------------------------ the whole road

void TestPickup::jobTakenInOnTheIntakePageIsHandedOut() {
    Desk desk;
    pd::intake::AcceptPage accept;
    GetPage& p = *desk.page;
    QObject::connect(&accept, &pd::intake::AcceptPage::openJobAdded, &p, &GetPage::appendOpenJob);
    QObject::connect(&p, &GetPage::jobSettled, &accept, [&](const QString& batchCode) {
        for (int i = 0; i < accept.lbHint->count(); ++i)
            if (accept.lbHint->item(i)->text().contains(batchCode)) {
                delete accept.lbHint->takeItem(i);
                break;
            }
    });
    accept.edtCCode->setText("M001");
    accept.edtCCodeKeyPress(QChar(13));
    accept.edtSCode->setText("T001");
    accept.edtSCodeKeyPress(QChar(13));
    accept.edtBNumber->setTextValue("2");
    accept.edtBNumberKeyPress();
    accept.cbBGetTime->setCurrentIndex(0);
    accept.chkBHint->setChecked(true);
    accept.bbtnAcceptClick();  // confirmed with Yes
    QCOMPARE(desk.ui.lastMessage().text, QStringLiteral("处理完毕,按回车继续!"));
    QCOMPARE(p.cbBatchCode->count(), 1);
    QCOMPARE(p.fcbCName->itemText(0), QStringLiteral("张三"));
    QCOMPARE(accept.lbHint->count(), 1);
    desk.previews.clear();

    desk.show(0);
    QCOMPARE(p.fedtSumMoney->text(), QStringLiteral("18"));  // member price 9 x 2
    // From the keyboard: Enter in the list, the money, Enter, Enter on "确定取件".
    p.show();
    QVERIFY(QTest::qWaitForWindowActive(&p));
    p.focusBatchCode();
    desk.pressEnterIn(p.cbBatchCode);
    QVERIFY(p.edtGetMoney_->hasFocus());
    QTest::keyClicks(p.edtGetMoney_, "20");
    desk.pressEnterIn(p.edtGetMoney_);
    QCOMPARE(p.edtChange_->value(), yuan("2"));
    QVERIFY(p.bbtnGet->hasFocus());
    desk.ui.queueAnswer(Answer::Yes);
    desk.pressEnterIn(p.bbtnGet);
    QCOMPARE(desk.ui.lastMessage().text, QStringLiteral("处理完毕！"));
    QCOMPARE(desk.archived("1", "bPay"), QStringLiteral("18"));
    QCOMPARE(desk.shop.count("BusinessMain"), 0);
    QCOMPARE(accept.lbHint->count(), 0);
    QCOMPARE(desk.previews.size(), size_t(1));
    QCOMPARE(desk.previews[0].text("qrlabChange_G"), QStringLiteral("找零:￥2.00"));
}

QTEST_MAIN(TestPickup)
#include "tst_pickup.moc"

// The audit trail: every sensitive change leaves its row (who, what, the key, the old and new
// value, who allowed it), written with the change; a change that fails leaves none; the trail's
// window lists, narrows and exports it.
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "accounts/DayClose.h"
#include "accounts/JobReturn.h"
#include "accounts/MonthlySettlement.h"
#include "accounts/Purge.h"
#include "accounts/Repayment.h"
#include "app/Maintenance.h"
#include "data/Audit.h"
#include "data/DataModule.h"
#include "data/Log.h"
#include "intake/AcceptPage.h"
#include "intake/IntakeCommit.h"
#include "intake/PendingLines.h"
#include "intake/TfrmModifyBatchCode.h"
#include "intake/TfrmModifyPrice.h"
#include "masterdata/StockIn.h"
#include "operators/TfrmAdminUserValidate.h"
#include "operators/TfrmOperationManage.h"
#include "pickup/GetPage.h"
#include "pickup/Settlement.h"
#include "pickup/TfrmAddNewBusinessSec.h"
#include "pickup/TfrmModifyServiceNumber.h"
#include "ui/DateEdit.h"
#include "queries/TfrmAuditFind.h"
#include "support/ShopFixture.h"
#include "support/Spreadsheet.h"
#include "ui/ButtonEdit.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"
#include "ui/FlatEdit.h"
#include "ui/Forms.h"
#include "ui/ScriptedInteraction.h"
#include "ui/SpinEdit.h"

using pd::DM;
using pd::Money;
using pd::ui::ScriptedInteraction;
namespace kind = pd::audit::kind;

namespace {

// The text must be an amount Money::parse accepts: the result is dereferenced unchecked, so this
// is for literals in the tests only.
Money yuan(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

// A shop with a clerk (02, 小王, grade 3) at the desk, two customers, three items, another
// operator and an open job 100 of 张三 (T001 × 2 = 20).
struct AuditShop {
    // Declared before ui, so the shop's database is there first and goes last.
    pd::test::ShopFixture shop;
    ScriptedInteraction ui;

    // The order matters: customers and items come before the job that names them, and the operator
    // is set before openJob, which copies DM->operatorCode into the job.
    AuditShop() {
        shop.addCustomer("M001", "张三", "会员价");
        shop.addCustomer("K001", "公司甲", "行业价", /*credit=*/true);
        shop.addItem("T001", "胶卷冲洗", "卷", pd::test::prices(10, 10, 10, 10, 10, 10));
        // The only item made with modifyPrice. Changing its price needs no supervisor, so the
        // trail names the item's own permission as what allowed it.
        shop.addItem("S001", "照片修复", "小时", pd::test::samePrice(yuan("4")), 0, false,
                     /*modifyPrice=*/true);
        // Five in stock is what the cases count on: the stock-in goes from 5 to 10, and the
        // deletion records 5.
        shop.addItem("C001", "电池", "节", pd::test::samePrice(yuan("12")), /*stock=*/5);
        // The row the operator cases work on: its grade goes from 3 to 1, its password is changed,
        // or it is deleted. It is not the operator at the desk, so who changed and who was changed
        // stay distinct in the trail.
        shop.addOperatorWithHash(
            "clerk", QString::fromLatin1(pd::test::ShopFixture::kSupervisorHash), "小李", "03", 3);
        // Set straight into the data module, without the login window. These two texts are the "02
        // 小王" expected in the who of every case.
        DM->operatorCode = QStringLiteral("02");
        DM->operatorName = QStringLiteral("小王");
        DM->operatorGrade = 3;
        openJob("100", "M001", "张三", false, "20");
    }
    // The windows live in a global registry, not in this struct. Clearing it in the destructor's
    // body closes them while shop and ui still exist, since members are destroyed only afterwards,
    // and keeps a window from reaching the next test.
    ~AuditShop() { pd::ui::forms::clear(); }

    // Takes a job in through the same two steps as the desk: save the pending line, then commit
    // the job. The names of people are UTF-8, the codes plain Latin-1.
    void openJob(const char* batch, const char* customer, const char* name, bool credit,
                 const char* total) {
        pd::intake::IntakeJob job;
        job.batchCode = QString::fromLatin1(batch);
        job.customerCode = QString::fromLatin1(customer);
        job.customerName = QString::fromUtf8(name);
        job.creditCustomer = credit;
        job.pickupTime = QStringLiteral("一小时");
        job.total = yuan(total);
        job.operatorCode = DM->operatorCode;
        // Taken in as the page does it: its line pending first (2 rolls at the job's half).
        pd::intake::PendingLine line;
        line.batchCode = job.batchCode;
        line.itemCode = QStringLiteral("T001");
        line.itemName = QStringLiteral("胶卷冲洗");
        line.unit = QStringLiteral("卷");
        line.quantityText = QStringLiteral("2");
        // Half the total, because the quantity is fixed at 2: a job of 20 gets a price of 10,
        // which is also T001's list price. An odd number of units would lose its remainder here.
        line.price = Money::fromUnits(job.total.units() / 2);
        line.amount = job.total;
        DM->SetBatchCode(job.batchCode);  // the number the page shows is the counter's
        DM->BusinessSec_Temp.close();
        // Has to come before the commit, which builds the job from the desk's pending lines and
        // throws PendingLinesChanged when they do not match what the page showed.
        pd::intake::savePendingLine(*DM, line);
        pd::intake::commitIntake(*DM, job, shop.now);
    }
    // Hands job 100 (20) out: paid, left owing, or on account.
    void hand100Out(bool leftOwing, bool onAccount) {
        // Settles the job directly, without the pickup page, so the fields must say what that page
        // would have shown. Pass at most one of the two flags as true.
        pd::pickup::Settlement s;
        s.batchCode = QStringLiteral("100");
        s.customerCode = QStringLiteral("M001");
        s.operatorCode = DM->operatorCode;
        s.pickedUpAt = shop.now;
        s.amountDue = s.jobTotal = yuan("20");
        // Nothing is paid when the job is left owing or put on account; otherwise the full 20 is,
        // which leaves the money record that the return and day-close cases need.
        s.pay = leftOwing || onAccount ? Money() : yuan("20");
        s.leftOwing = leftOwing;
        s.onAccount = onAccount;
        // The job as the pickup page shows it (a job on account is a credit customer's).
        s.linesShown = 1;
        s.creditShown = onAccount;
        // The job was opened for M001, so a caller asking for onAccount must first turn the stored
        // job over to K001 with its credit mark, as the monthly settlement case does.
        if (onAccount) s.customerCode = QStringLiteral("K001");
        pd::pickup::settleJob(*pd::DM, s);
    }
    // Lists job 100 on the page, selects it and runs the change handler by hand, so the page
    // stands on the job before a case opens a dialog from it.
    pd::pickup::GetPage& pickupPageOn100() {
        auto& page = pd::ui::forms::get<pd::pickup::GetPage>();
        page.appendOpenJob("100", "M001", "张三");
        page.cbBatchCode->setCurrentIndex(0);
        page.cbBatchCodeChange();
        return page;
    }
    // Opens a dataset of the data module on one row.
    static pd::Query& openOn(pd::Query& q, const QString& sql) {
        // The query is closed before it gets new SQL and comes back open on its first row, ready
        // for edit() or deleteRow(). Pass the data module's own dataset: hooks such as
        // Operation.whilePosting, which record the old values, hang on that object, and a separate
        // Query on the same table would not have them.
        q.close();
        q.setSql(sql);
        q.open();
        return q;
    }
    int auditRows() { return shop.count("Audit"); }
};

// The newest audit row of a kind, as "column=value" texts.
struct Row {
    // The who is code and name joined by a space, as in "02 小王"; the others are the columns as
    // stored.
    QString who, key, what, oldValue, newValue, allowedBy;
};
// Sorted by _index and not by time, because the shop's clock is fixed and rows written in one test
// can share the same moment. With no row of the kind all texts come back empty, so the caller's
// comparison of who fails there.
Row newest(const QString& kindText) {
    pd::Query q(DM->DSDB, QStringLiteral("check"));
    q.setSql("Select * From Audit Where auKind=:_auKind Order By _index Desc");
    q.bindText("_auKind", kindText);
    q.open();
    if (q.isEmpty()) return {};
    return {q.text("oCode") + ' ' + q.text("oName"),
            q.text("auKey"),
            q.text("auWhat"),
            q.text("auOld"),
            q.text("auNew"),
            q.text("auAllowedBy")};
}

// One sensitive change and the audit row it must leave. The key and allowedBy are compared whole;
// what, oldValue and newValue are only searched for, so a case can name the part that matters.
struct Change {
    // Also the handle by which aFailedChangeLeavesNoRow_data finds a case: rename one here and the
    // lookup there gives -1, which fails that test.
    const char* name;
    // Gets a fresh AuditShop and must do its own preparation, such as handing the job out before
    // returning it.
    std::function<void(AuditShop&)> make;
    QString kind;
    const char* key;
    const char* what;      // a piece of auWhat
    const char* oldValue;  // a piece of auOld
    const char* newValue;  // a piece of auNew
    const char* allowedBy = "";
};

// Built once, at the first call, which comes from a _data function before any shop exists. The
// lambdas may therefore touch DM or the shop only when they run. Both tests address cases by their
// index in this vector.
const std::vector<Change>& changes() {
    static const std::vector<Change> all{
        {"price override on the intake page, allowed by a supervisor",
         [](AuditShop& s) {
             auto& page = pd::ui::forms::get<pd::intake::AcceptPage>();
             page.edtSCode->setText("T001");
             // Enter in the code field makes the page look the item up, so there is a line with a
             // price to change.
             page.edtSCodeKeyPress(QLatin1Char('\r'));
             // Both dialogs are scripted before the click, since they open modally inside it:
             // first the supervisor's check, then the new price. The clerk stays the one who made
             // the change; the supervisor appears only as the one who allowed it.
             s.ui.queueModal("TfrmAdminUserValidate", [](QDialog& d) {
                 auto& check = static_cast<pd::operators::TfrmAdminUserValidate&>(d);
                 check.edtoUserName->setText(pd::test::ShopFixture::kSupervisorUser);
                 check.edtoPassword->setText(pd::test::ShopFixture::kSupervisorPassword);
                 return int(QDialog::Accepted);
             });
             s.ui.queueModal("TfrmModifyPrice", [](QDialog& d) {
                 static_cast<pd::intake::TfrmModifyPrice&>(d).edtNewPrice->setTextValue("8");
                 return int(QDialog::Accepted);
             });
             page.sbtnModifyPrice->click();
             // The trail row belongs to the saved line, so the case has to store the line and not
             // just change the price on the page.
             page.SaveToSecTemp();
         },
         // The job 100 took the counter's number: the line is for job 101.
         kind::kPriceOverride, "101", "T001 胶卷冲洗", "单价:￥10.00", "单价:￥8.00", "店长(01)"},
        {"price override of an appended line, a free-price item",
         [](AuditShop& s) {
             auto& page = s.pickupPageOn100();
             s.ui.queueModal("TfrmAddNewBusinessSec", [&s](QDialog& d) {
                 auto& dlg = static_cast<pd::pickup::TfrmAddNewBusinessSec&>(d);
                 dlg.edtSCode->setText("S001");
                 dlg.edtSCodeEnter();
                 // Queued from inside the outer script, because the price dialog opens while the
                 // append dialog is still running. No supervisor check is queued: S001 allows a
                 // new price by itself.
                 s.ui.queueModal("TfrmModifyPrice", [](QDialog& p) {
                     static_cast<pd::intake::TfrmModifyPrice&>(p).edtNewPrice->setTextValue("3");
                     return int(QDialog::Accepted);
                 });
                 dlg.sbtnModifyPrice->click();
                 dlg.bbtnOK->click();
                 // The dialog's own OK button was clicked, which does the storing; the script
                 // hands back kDialogResult instead of choosing a result itself.
                 return int(ScriptedInteraction::kDialogResult);
             });
             page.sbtnAddNewBussinessSecClick();
         },
         kind::kPriceOverride, "100", "S001 照片修复", "单价:￥4.00", "单价:￥3.00",
         "商品允许改价"},
        {"line appended at pickup",
         [](AuditShop& s) {
             // The expected total is the job's and not the line's: 20 for the films plus one unit
             // of S001 at 4 makes 24.
             auto& page = s.pickupPageOn100();
             s.ui.queueModal("TfrmAddNewBusinessSec", [](QDialog& d) {
                 auto& dlg = static_cast<pd::pickup::TfrmAddNewBusinessSec&>(d);
                 dlg.edtSCode->setText("S001");
                 dlg.edtSCodeEnter();
                 dlg.bbtnOK->click();
                 return int(ScriptedInteraction::kDialogResult);
             });
             page.sbtnAddNewBussinessSecClick();
         },
         kind::kAppendedLine, "100", "S001 照片修复", "", "合计:￥24.00"},
        {"quantity corrected at pickup",
         [](AuditShop& s) {
             auto& page = s.pickupPageOn100();
             // The new quantity 3 at the price of 10 gives the expected total of 30; the old
             // quantity 2 is the one openJob stored.
             s.ui.queueModal("TfrmModifyServiceNumber", [](QDialog& d) {
                 static_cast<pd::pickup::TfrmModifyServiceNumber&>(d).edtNewNumber->setTextValue(
                     "3");
                 return int(QDialog::Accepted);
             });
             page.dxDBGBusinessSecDblClick();
         },
         kind::kQuantity, "100", "T001 胶卷冲洗", "数量:2", "数量:3 合计:￥30.00"},
        {"serial number changed",
         [](AuditShop&) { pd::intake::TfrmModifyBatchCode::applyBatchCode("57"); },
         kind::kSerialNumber, "57", "下一个流水号", "101", "57"},
        {"return of an archived job, with its money record",
         [](AuditShop& s) {
             // Paid in full, so there is a money record of 20 for the return to take away and for
             // the trail to quote in its old value.
             s.hand100Out(false, false);
             pd::accounts::returnJob(*DM, {"100", true, yuan("20"), "02", s.shop.now});
         },
         kind::kReturn, "100", "已取件记录退件", "取件 ￥20.00 02", "退款:￥20.00"},
        {"repayment",
         [](AuditShop& s) {
             // Left owing, so there is a debt of 20 to repay.
             s.hand100Out(true, false);
             pd::accounts::repay(*DM, {"100", "M001", yuan("20"), "02", s.shop.now, false, false});
         },
         kind::kRepayment, "100", "原取件时间:2026-03-17 10:30", "欠款:￥20.00", "已还清"},
        {"monthly settlement",
         [](AuditShop& s) {
             // Job 100 was opened for M001 without credit. Its row is turned into a credit job of
             // K001 first, to agree with what hand100Out passes for a job on account and to give
             // the settlement a job of that customer.
             s.shop.exec("UPDATE BusinessMain SET cCode='K001', cIfChalkItUp=1");
             s.hand100Out(false, true);
             pd::accounts::settleMonth(
                 *DM,
                 {{"K001", QDate(2026, 3, 1), QDate(2026, 3, 17)}, yuan("20"), "02", s.shop.now});
         },
         kind::kMonthlySettlement, "K001", "2026-03-01 至 2026-03-17, 1 笔", "欠款:￥20.00",
         "已结清"},
        {"purge of settled jobs",
         [](AuditShop& s) {
             s.hand100Out(false, false);
             // The job is picked up on 17 March, so a date of the 18th takes it in and the trail
             // counts one job deleted.
             pd::accounts::purgeSettledJobs(*DM, QDate(2026, 3, 18));
         },
         kind::kPurge, "2026-03-18", "已结清", "", "删除 1 笔"},
        {"day close",
         [](AuditShop& s) {
             // One paid job puts 20 in the day's figures. With 25 counted, the difference is 25 -
             // 20 = 5, and all three amounts are expected in the trail.
             s.hand100Out(false, false);
             const QDate day = s.shop.now.date();
             pd::accounts::storeDayClose(*DM, {day, QString(), pd::accounts::dayFigures(*DM, day, {}),
                                               yuan("25"), "02", "小王", s.shop.now});
         },
         kind::kDayClose, "2026-03-17", "全部营业员: 应有现金￥20.00, 实点现金￥25.00, 差额￥5.00",
         "￥20.00", "￥25.00"},
        {"data initialisation", [](AuditShop&) { pd::app::clearBusinessData(); },
         kind::kInitialisation, "", "业务数据已清空", "", "ZAcc"},
        {"manual backup", [](AuditShop&) { pd::app::makeManualBackup(); }, kind::kBackup,
         "DSDB_260317103000.mdb", "手工备份", "", "Bak/DSDB_260317103000.mdb"},
        {"stock added",
         [](AuditShop& s) {
             pd::masterdata::raiseStockByCode(*DM, "C001", {pd::Decimal::whole(5), "02", s.shop.now});
         },
         kind::kStockIn, "C001", "电池 入库 5", "库存:5", "库存:10"},
        {"customer deleted",
         [](AuditShop&) {
             AuditShop::openOn(DM->Customer, "Select * From Customer Where cCode='M001'")
                 .deleteRow();
         },
         kind::kDeleteCustomer, "M001", "", "姓名:张三 价格类型:会员价", ""},
        {"item deleted",
         [](AuditShop&) {
             AuditShop::openOn(DM->Service, "Select * From Service Where sCode='C001'").deleteRow();
         },
         kind::kDeleteItem, "C001", "", "名称:电池 库存:5 门市价:￥12.00", ""},
        {"operator deleted",
         [](AuditShop&) {
             AuditShop::openOn(DM->Operation, "Select * From Operation Where oUserName='clerk'")
                 .deleteRow();
         },
         kind::kDeleteOperator, "clerk", "", "姓名:小李 代号:03 等级:3", ""},
        {"reminder deleted",
         [](AuditShop& s) {
             // Put in by plain SQL, so only the deletion through DM->Hint is under test; its time
             // is the 15:00 the old value must show.
             s.shop.exec(
                 "INSERT INTO Hint (bBatchCode, cName, bGetTime) VALUES "
                 "('100', '张三', '2026-03-17 15:00:00')");
             AuditShop::openOn(DM->Hint, "Select * From Hint").deleteRow();
         },
         kind::kDeleteReminder, "100", "", "姓名:张三 取件时间:2026-03-17 15:00", ""},
        {"operator added",
         [](AuditShop&) {
             pd::Query& q = AuditShop::openOn(DM->Operation, "Select * From Operation");
             // The fields may be set only between append() and post(); the post stores the
             // operator and is where the audit row arises.
             q.append();
             q.setText("oUserName", "newbie");
             q.setText("oName", "小赵");
             q.setText("oCode", "04");
             q.setInt("oGrade", 3);
             q.post();
         },
         kind::kNewOperator, "newbie", "姓名:小赵 代号:04", "", "等级:3"},
        {"operator's grade changed",
         [](AuditShop&) {
             pd::Query& q = AuditShop::openOn(DM->Operation,
                                              "Select * From Operation Where oUserName='clerk'");
             q.edit();
             q.setInt("oGrade", 1);
             q.post();
         },
         kind::kOperatorGrade, "clerk", "", "等级:3", "等级:1"},
        {"operator's password changed in the operator window",
         [](AuditShop&) {
             auto& window = pd::ui::forms::get<pd::operators::TfrmOperationManage>();
             window.openQuery();
             // openQuery comes first, as locate moves within the opened rows. The window then
             // stands on the clerk when the keys are typed.
             DM->Operation.locate("oUserName", "clerk");
             // Typed key by key, as at the desk, so the field itself puts the row into editing and
             // the navigator has something to post.
             QTest::keyClicks(window.DBEdit2, "new-pw");
             window.DBNavigator1->click(pd::ui::DbNavigator::Button::Post);
             window.FormClose();
         },
         kind::kOperatorPassword, "clerk", "密码已修改", "", ""},
    };
    return all;
}

}  // namespace

// Each test makes its own AuditShop, so no rows, login or windows carry over from one to the next.
class TestAudit : public QObject {
    Q_OBJECT
private slots:
    void everySensitiveChangeLeavesItsRow_data();
    void everySensitiveChangeLeavesItsRow();
    void aFailedChangeLeavesNoRow_data();
    void aFailedChangeLeavesNoRow();
    void operatorsOldValuesAreReadUnderTheWrite();
    void aReturnKeepsTheMoneyRecordsItRemoves();
    void initialisationKeepsTheTrail();
    void backupGoesIntoTheLogToo();
    void everyLogLineNamesItsOperator();
    void windowListsNewestFirstAndNarrows();
    void windowExportsWhatItShows();
};

// Only the index goes through the test table; the test fetches the Change itself from the same
// vector.
void TestAudit::everySensitiveChangeLeavesItsRow_data() {
    QTest::addColumn<int>("index");
    for (size_t i = 0; i < changes().size(); ++i) QTest::newRow(changes()[i].name) << int(i);
}

void TestAudit::everySensitiveChangeLeavesItsRow() {
    QFETCH(int, index);
    const Change& c = changes()[size_t(index)];
    AuditShop s;
    c.make(s);
    // Looked up by kind, as a change can leave more than one row: a price override on an appended
    // line comes together with the appended line itself.
    const Row row = newest(c.kind);
    // A server's copy is pg_dump's archive.
    auto named = [](const char* text) {
        QString t = QString::fromUtf8(text);
        if (pd::test::onTestServer()) t.replace(QStringLiteral(".mdb"), QStringLiteral(".dump"));
        return t;
    };
    // The operator at the desk is named even where a supervisor allowed the change.
    QCOMPARE(row.who, QStringLiteral("02 小王"));
    QCOMPARE(row.key, named(c.key));
    QVERIFY2(row.what.contains(QString::fromUtf8(c.what)), qPrintable(row.what));
    QVERIFY2(row.oldValue.contains(QString::fromUtf8(c.oldValue)), qPrintable(row.oldValue));
    QVERIFY2(row.newValue.contains(named(c.newValue)), qPrintable(row.newValue));
    QCOMPARE(row.allowedBy, QString::fromUtf8(c.allowedBy));
    // A password never reaches the trail, not even hashed.
    QCOMPARE(s.shop
                 .scalar("Select Count(*) From Audit Where auOld Like '%argon2%' Or auNew Like "
                         "'%argon2%' Or auWhat Like '%argon2%'")
                 .toInt(),
             0);
}

void TestAudit::aFailedChangeLeavesNoRow_data() {
    QTest::addColumn<QString>("failing");  // a piece of the statement that fails
    QTest::addColumn<int>("change");       // in the table of changes
    // Gives -1 for a name that is not in the table, which the test checks before it uses the
    // number as an index.
    auto index = [](const char* name) {
        for (size_t i = 0; i < changes().size(); ++i)
            if (qstrcmp(changes()[i].name, name) == 0) return int(i);
        return -1;
    };
    // The piece must occur in the statement as it is really sent, letter case and quotes included:
    // hand-written SQL reads "Delete From ZAcc", while the datasets' own statements read "DELETE
    // FROM" with the table name in quotes. A piece that matches nothing lets the change succeed,
    // and the test fails.
    QTest::newRow("return failing as its money records go")
        << "Delete From ZAcc" << index("return of an archived job, with its money record");
    QTest::newRow("repayment failing at its money record")
        << "Insert Into ZAcc" << index("repayment");
    QTest::newRow("stock failing at its record")
        << "Insert Into ServiceInput" << index("stock added");
    QTest::newRow("customer's deletion failing")
        << "DELETE FROM \"Customer\"" << index("customer deleted");
    QTest::newRow("grade change failing")
        << "UPDATE \"Operation\"" << index("operator's grade changed");
    QTest::newRow("appended line failing at the job total")
        << "Update BusinessMain Set bSumMoney" << index("line appended at pickup");
    QTest::newRow("day close failing at its own row") << "Insert Into DayClose" << index("day close");
}

// Prepares the case, counts the trail and the money records, makes one statement fail and checks
// that the counts have not moved: the audit row must be undone with the change it describes.
void TestAudit::aFailedChangeLeavesNoRow() {
    QFETCH(QString, failing);
    QFETCH(int, change);
    QVERIFY(change >= 0);
    AuditShop s;
    // The earlier steps of a change (the pickup before a return, say) are not the one that fails.
    const Change& c = changes()[size_t(change)];
    std::function<void(AuditShop&)> make = c.make;
    if (c.kind == kind::kReturn || c.kind == kind::kRepayment || c.kind == kind::kDayClose) {
        // Only the repayment needs a debt; the return and the day close need a job that was paid.
        s.hand100Out(c.kind == kind::kRepayment, false);
        // Repeats the table's operation without its preparation. Keep the two in step when a case
        // changes. Holding c by reference is fine, as it lives in the static vector.
        make = [&c](AuditShop& shop) {
            const QDate day = shop.shop.now.date();
            if (c.kind == kind::kReturn)
                pd::accounts::returnJob(*DM, {"100", true, yuan("20"), "02", shop.shop.now});
            else if (c.kind == kind::kRepayment)
                pd::accounts::repay(*DM,
                                    {"100", "M001", yuan("20"), "02", shop.shop.now, false, false});
            else
                pd::accounts::storeDayClose(*DM, {day, QString(), pd::accounts::dayFigures(*DM, day, {}),
                                                  yuan("25"), "02", "小王", shop.shop.now});
        };
    }
    // Counted after the preparation, whose own money record is thereby part of the starting
    // figure.
    const int rowsBefore = s.auditRows();
    // Both tables are added up because a return moves records from ZAcc to AuditMoney. A return
    // that went through would leave this sum as it was, so the count of audit rows is needed
    // beside it.
    const int moneyBefore = s.shop.count("ZAcc") + s.shop.count("AuditMoney");
    // Armed last, so that the preparation cannot use the failure up.
    DM->DSDB.failNextStatementContaining(failing);
    bool failed = false;
    // The inner catch notes a DbError before guard can deal with it; what a window reports itself
    // is found in the messages instead.
    pd::ui::guard([&] {
        try {
            make(s);
        } catch (const pd::DbError&) {
            failed = true;
        }
    });
    // A window's handler shows the failure itself; an operation throws it.
    QVERIFY(failed || !s.ui.messages.empty());
    QCOMPARE(s.auditRows(), rowsBefore);
    QCOMPARE(s.shop.count("ZAcc") + s.shop.count("AuditMoney"), moneyBefore);
}

void TestAudit::aReturnKeepsTheMoneyRecordsItRemoves() {
    AuditShop s;
    s.hand100Out(false, false);
    pd::accounts::returnJob(*DM, {"100", true, yuan("20"), "02", s.shop.now});
    QCOMPARE(s.shop.count("ZAcc"), 0);
    QCOMPARE(s.shop.count("AuditMoney"), 1);
    // The kept money record points by auIndex to the audit row of its return, which is how the two
    // are found together later.
    QCOMPARE(s.shop.scalar("Select auIndex From AuditMoney").toLongLong(),
             s.shop.scalar("Select _index From Audit Where auKind='退件'").toLongLong());
    QCOMPARE(s.shop.scalar("Select aKind From AuditMoney").toString(), QStringLiteral("pickup"));
    QCOMPARE(s.shop.scalar("Select aSumMoney From AuditMoney").value<Money>(), yuan("20"));
}

// The old grade the trail keeps is the one the post overwrites: from its reading on, no other
// desk changes the row until the post's transaction ends.
void TestAudit::operatorsOldValuesAreReadUnderTheWrite() {
    AuditShop s;
    // A second connection to the same database stands in for another desk.
    pd::Database other;
    other.open(s.shop.location);
    // On a server the blocked update would wait for the row's lock, but the post holding it runs
    // in this same thread and could not go on. After 100 ms the server gives up and reports an
    // error.
    if (pd::test::onTestServer()) other.exec(QStringLiteral("SET lock_timeout = 100"));
    // For the same reason a busy database must not be waited for: false ends the waiting at once.
    pd::Database::setBusyWaitHook([](int) { return false; });
    // Kept so the test can call the real hook from its own and put it back afterwards.
    const auto recordOldValues = DM->Operation.whilePosting;
    bool held = false;
    DM->Operation.whilePosting = [&](pd::Query& row) {
        // The real hook reads the old grade first; the other desk then tries to slip in its change
        // between that reading and the write.
        recordOldValues(row);
        try {
            other.exec(QStringLiteral("UPDATE Operation SET oGrade = 2 WHERE oUserName = 'clerk'"));
        } catch (const pd::DbError& e) {
            // Only a refusal because the row is held counts. An update that succeeds, or fails for
            // another reason, leaves held false.
            held = e.cause() == pd::DbError::Cause::Busy;
        }
    };
    pd::Query& q = AuditShop::openOn(DM->Operation, "Select * From Operation Where oUserName='clerk'");
    q.edit();
    q.setInt("oGrade", 1);
    q.post();
    // Both hooks are put back before the first check, because a failing QVERIFY leaves the
    // function at once and the busy hook is shared by the whole program.
    DM->Operation.whilePosting = recordOldValues;
    pd::Database::setBusyWaitHook({});
    QVERIFY(held);
    const Row row = newest(kind::kOperatorGrade);
    QCOMPARE(row.oldValue, QStringLiteral("等级:3"));
    QCOMPARE(row.newValue, QStringLiteral("等级:1"));
    // The stored grade is the 1 posted here and not the 2 the other connection tried to write.
    QCOMPARE(s.shop.field("Operation", "oUserName", "clerk", "oGrade"), QStringLiteral("1"));
}

void TestAudit::initialisationKeepsTheTrail() {
    AuditShop s;
    s.hand100Out(false, false);
    pd::accounts::returnJob(*DM, {"100", true, yuan("20"), "02", s.shop.now});
    pd::app::clearBusinessData();
    // The count also shows that a plain pickup leaves no audit row: the job was handed out too,
    // yet there are only two.
    QCOMPARE(s.auditRows(), 2);  // the return, and the initialisation itself
    QCOMPARE(s.shop.count("AuditMoney"), 1);
}

void TestAudit::backupGoesIntoTheLogToo() {
    AuditShop s;
    const QString copy = pd::app::makeManualBackup();
    QFile log(pd::log::path());
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    QVERIFY2(text.contains(kind::kBackup) && text.contains(QFileInfo(copy).fileName()),
             qPrintable(text));
}

// The log's second column is the operator's code on every line: the one logged in, the one who
// made a change from outside the login (a restore from the command line), or, while nobody is
// logged in, the acting one (the program starting again on a restored copy).
void TestAudit::everyLogLineNamesItsOperator() {
    AuditShop s;
    // The code is passed in and must win over the 02 still logged in.
    pd::audit::recordAndLog(*DM, {kind::kRestore, "DSDB_26031709.mdb", "恢复", {}, {}, {}}, "01",
                            "店长");
    DM->operatorCode.clear();
    pd::log::write("before anyone logs in", "first");
    {
        // The acting operator holds only as long as this object lives, so the line written after
        // the block has nobody's code again.
        const pd::log::ActingOperator acting(QStringLiteral("01"));
        pd::log::write("restarting on the copy", "second");
    }
    pd::log::write("after the restart", "third");
    QFile log(pd::log::path());
    QVERIFY(log.open(QIODevice::ReadOnly));
    QStringList codes;
    for (const QString& line : QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts))
        codes << line.section('\t', 1, 1);
    // Only the last four lines are compared, one for each write above; the shop's preparation may
    // have logged others before them.
    QCOMPARE(codes.mid(codes.size() - 4), (QStringList{"01", "", "01", ""}));
}

void TestAudit::windowListsNewestFirstAndNarrows() {
    AuditShop s;
    // Three rows to narrow: 57 by operator 02 on the 17th, then C001 and 58 by operator 01 on the
    // 18th. Each filter below can then tell them apart by day, kind or code.
    pd::intake::TfrmModifyBatchCode::applyBatchCode("57");
    pd::test::ShopFixture& shop = s.shop;
    pd::clock::setFixed(shop.now.addDays(1));
    DM->operatorCode = QStringLiteral("01");
    DM->operatorName = QStringLiteral("店长");
    pd::masterdata::raiseStockByCode(*DM, "C001", {pd::Decimal::whole(5), "01", shop.now.addDays(1)});
    pd::intake::TfrmModifyBatchCode::applyBatchCode("58");

    auto& window = pd::ui::forms::get<pd::queries::TfrmAuditFind>();
    window.openQuery();
    pd::ui::DbGrid& grid = *window.dxdbgAudit;
    auto keys = [&] {
        QStringList k;
        for (int row = 0; row < grid.rowCount(); ++row) k << grid.value(row, "auKey").toString();
        return k;
    };
    QCOMPARE(keys(), (QStringList{"58", "C001", "57"}));  // newest first
    window.dedtStart->setDateValue(shop.now.date().addDays(1));
    window.sbtnRefreshClick();
    QCOMPARE(keys(), (QStringList{"58", "C001"}));
    // A null date lifts that limit, so the next check is about the end date alone.
    window.dedtStart->setDateValue(QDate());
    window.dedtEnd->setDateValue(shop.now.date());  // the whole end day, no later
    window.sbtnRefreshClick();
    QCOMPARE(keys(), QStringList{"57"});
    window.dedtEnd->setDateValue(QDate());
    window.cbKind->setCurrentText(kind::kSerialNumber);
    window.sbtnRefreshClick();
    QCOMPARE(keys(), (QStringList{"58", "57"}));
    // Added to the kind still chosen: 58 has the right kind but was changed by 01, which leaves
    // 57.
    window.edtoCode->setText("02");
    window.sbtnRefreshClick();
    QCOMPARE(keys(), QStringList{"57"});
    // An end before the start is refused, the list stays.
    window.dedtStart->setDateValue(QDate(2026, 3, 18));
    window.dedtEnd->setDateValue(QDate(2026, 3, 17));
    // Had this search run, no row could lie between the 18th and the 17th and the list would be
    // empty; 57 still standing there shows that it did not.
    window.sbtnRefreshClick();
    QCOMPARE(s.ui.lastMessage().text, QStringLiteral("终止日期不能小于起始日期,请重新输入!"));
    QCOMPARE(keys(), QStringList{"57"});
    // Nothing in the window writes: the grid takes no edit and no deletion.
    QVERIFY(grid.isReadOnly());
    window.FormClose();
}

void TestAudit::windowExportsWhatItShows() {
    AuditShop s;
    pd::intake::TfrmModifyBatchCode::applyBatchCode("57");
    auto& window = pd::ui::forms::get<pd::queries::TfrmAuditFind>();
    window.openQuery();
    const QString path = s.shop.path("操作记录.xlsx");
    // Queued before the click, as the save dialog is asked for during it.
    s.ui.queueSaveFileName(path);
    window.bbtnExport->click();
    QVERIFY(QFile::exists(path));
    QCOMPARE(s.ui.saveDialogs.at(0).initialName, QStringLiteral("操作记录"));
    QCOMPARE(s.ui.openedUrls, QList<QUrl>{QUrl::fromLocalFile(path)});
    window.FormClose();
    // Read back as the owner opens it: the moment a date-time, the serial number a text.
    const QList<QStringList> rows = pd::test::readSheet(path);
    // The captions are in the sheet's second row and the data starts in the third. Columns are
    // found by caption, so their order may change; a missing caption gives an empty text and fails
    // the comparison.
    const QStringList captions = pd::test::unquoted(rows).value(1);
    const QStringList newest = rows.value(2);
    QCOMPARE(newest.value(captions.indexOf("时间")), QStringLiteral("2026-03-17 10:30:00"));
    // The reader puts quotes around text cells, so the quotes prove that the number was stored as
    // text, while the date-time above has none.
    QCOMPARE(newest.value(captions.indexOf("流水号/代号")), QStringLiteral("\"57\""));
    QCOMPARE(newest.value(captions.indexOf("代号")), QStringLiteral("\"02\""));
}

// Makes this test a program of its own, with the application object its windows need.
QTEST_MAIN(TestAudit)
#include "tst_audit.moc"

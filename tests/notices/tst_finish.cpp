// "完工登记": a scanned or typed serial number marks the open job finished and queues its
// customer's notices in the same transaction; every other job gets its message; the list shows
// today's marks with their notices, which can be sent again or cancelled; picking up or returning
// the job cancels a notice not sent yet; the open-jobs query shows what is finished.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "NoticeShop.h"
#include "NoticesTests.h"
#include "data/Schema.h"
#include "data/schema/SchemaSteps.h"
#include "notices/TfrmFinishJob.h"
#include "queries/TfrmAcceptFind.h"
#include "ui/DbGrid.h"

using namespace notices_test;
using pd::notices::TfrmFinishJob;

namespace {

// Channels the shop has set up (nothing listens there: these tests never send).
pd::NoticeSettings bothChannels() {
    pd::NoticeSettings s;
    s.smtpServer = QStringLiteral("smtp://127.0.0.1:9");
    s.smtpFrom = QStringLiteral("shop@example.com");
    s.smsGateway = QStringLiteral("https://127.0.0.1:9/send?to={phone}&msg={text}");
    return s;
}

TfrmFinishJob& openWindow() {
    auto& w = pd::ui::forms::get<TfrmFinishJob>();
    w.openList();
    return w;
}

void scan(TfrmFinishJob& w, const QString& serial) {
    w.edtBatchCode->clear();
    QTest::keyClicks(w.edtBatchCode, serial);
    QTest::keyClick(w.edtBatchCode, Qt::Key_Return);
}

// What the list shows: one column of every row, top to bottom.
QStringList shown(const pd::ui::DbGrid& grid, const QString& field) {
    QStringList values;
    for (int row = 0; row < grid.rowCount(); ++row) values << grid.value(row, field).toString();
    return values;
}

void addArchivedJob(NoticeShop& s, const QString& batch, const char* table) {
    s.run(QStringLiteral("Insert Into %1 (bBatchCode, cCode, cName, bAcceptDate, bSumMoney) "
                         "Values (:_bBatchCode, 'M001', '张三', :_bAcceptDate, :_bSumMoney)")
              .arg(QLatin1String(table)),
          [&](pd::Query& q) {
              q.bindText("_bBatchCode", batch);
              q.bindDate("_bAcceptDate", pd::clock::today().addDays(-3));
              q.bindMoney("_bSumMoney", pd::Money::fromYuan(20));
          });
}

}  // namespace

class TestFinish : public QObject {
    Q_OBJECT
private slots:
    void scanMarksTheJob_data() {
        QTest::addColumn<QString>("job");       // which job is scanned
        QTest::addColumn<QString>("email");     // the member's
        QTest::addColumn<QString>("telephone");
        QTest::addColumn<bool>("channels");     // the shop has mail and SMS set up
        QTest::addColumn<QStringList>("queued");  // channel:address of the notices queued
        QTest::addColumn<QString>("result");    // a piece of the line beside the field
        QTest::addColumn<QString>("warning");   // a piece of the message box; empty: none

        const QStringList none;
        QTest::newRow("a member with both: mail and SMS")
            << "member" << "zhang@example.com" << "138 0013 8000" << true
            << QStringList{"mail:zhang@example.com", "sms:13800138000"} << "邮件和短信通知已排队发送"
            << "";
        QTest::newRow("a member with a mobile only: SMS")
            << "member" << "" << "13800138000" << true << QStringList{"sms:13800138000"}
            << "短信通知已排队" << "";
        QTest::newRow("a malformed address: not queued, and said why")
            << "member" << "zhang@example" << "13800138000" << true
            << QStringList{"sms:13800138000"} << "短信通知已排队"
            << "电子邮件地址“zhang@example”格式不对,没有发送邮件通知。";
        QTest::newRow("a landline: no SMS, and said why")
            << "member" << "zhang@example.com" << "0731-88886666" << true
            << QStringList{"mail:zhang@example.com"} << "邮件通知已排队"
            << "电话“0731-88886666”不是手机号码,没有发送短信通知。";
        QTest::newRow("a member without addresses")
            << "member" << "" << "" << true << none << "会员没有电子邮件地址和手机号码" << "";
        QTest::newRow("a walk-in customer") << "walk-in" << "" << "" << true << none << "散客" << "";
        QTest::newRow("no way of sending set up")
            << "member" << "zhang@example.com" << "13800138000" << false << none
            << "没有设置邮件服务器和短信网关" << "";
        QTest::newRow("marked already") << "marked" << "zhang@example.com" << "" << true << none
                                        << "已经登记过"
                                        << "流水号 1001 已于 2026-03-17 10:30 由店长登记完工";
        QTest::newRow("picked up") << "archived" << "" << "" << true << none << "已经取件"
                                   << "流水号 2001 的业务已经取件,不能登记完工。";
        QTest::newRow("returned") << "returned" << "" << "" << true << none << "已经退件"
                                  << "流水号 3001 的业务已经退件,不能登记完工。";
        QTest::newRow("unknown") << "unknown" << "" << "" << true << none << "没有流水号 9999"
                                 << "没有流水号为 9999 的未取件业务,请核对取件单。";
    }
    void scanMarksTheJob() {
        QFETCH(QString, job);
        QFETCH(QString, email);
        QFETCH(QString, telephone);
        QFETCH(bool, channels);
        QFETCH(QStringList, queued);
        QFETCH(QString, result);
        QFETCH(QString, warning);
        NoticeShop s;
        if (channels) DM->settings.notices = bothChannels();
        s.addMember("M001", "张三", email, telephone);
        s.addOpenJob("1001", "M001", "张三");
        s.addOpenJob("1002");
        addArchivedJob(s, "2001", "BusinessMainBAK");
        addArchivedJob(s, "3001", "ReturnMain");
        if (job == "marked") s.finish("1001");
        const QString serial = job == "walk-in" ? "1002"
                               : job == "archived" ? "2001"
                               : job == "returned" ? "3001"
                               : job == "unknown"  ? "9999"
                                                   : "1001";
        const int marksBefore = s.shop.count("Finished");
        const qsizetype noticesBefore = s.notices(serial, "nChannel").size();

        TfrmFinishJob& w = openWindow();
        scan(w, serial);

        QVERIFY2(w.labResult->text().contains(result), qPrintable(w.labResult->text()));
        if (warning.isEmpty()) {
            QCOMPARE(s.ui.messageTexts(), QStringList());
        } else {
            QCOMPARE(s.ui.messages.size(), size_t(1));
            QVERIFY2(s.ui.lastMessage().text.contains(warning), qPrintable(s.ui.lastMessage().text));
        }
        const bool marks = job == "member" || job == "walk-in";
        QCOMPARE(s.shop.count("Finished"), marksBefore + (marks ? 1 : 0));
        QStringList made;
        const QStringList channelsMade = s.notices(serial, "nChannel");
        const QStringList addresses = s.notices(serial, "nAddress");
        for (qsizetype i = noticesBefore; i < channelsMade.size(); ++i)
            made << channelsMade[i] + ":" + addresses[i];
        QCOMPARE(made, queued);
        for (const QString& state : s.notices(serial, "nState").mid(noticesBefore))
            QCOMPARE(state, pd::outbox::kQueued);
        if (marks) {
            // Marked: the field is ready for the next scan and the list shows the job on top.
            QCOMPARE(w.edtBatchCode->text(), QString());
            QCOMPARE(shown(*w.dxdbgFinished, "bBatchCode").value(0), serial);
            QCOMPARE(s.shop.field("Finished", "bBatchCode", serial, "oName"), QStringLiteral("店长"));
        } else {
            QCOMPARE(w.edtBatchCode->selectedText(), serial);  // the next scan replaces it
        }
    }

    // The notice's words come from the settings, with the shop's and the customer's names.
    void noticeTextFilledForTheJob() {
        NoticeShop s;
        DM->settings.notices = bothChannels();
        DM->settings.notices.text = QStringLiteral("{name}:{shop}/{serial}/{telephone}");
        s.addMember("M001", "张三", "zhang@example.com", "");
        s.addOpenJob("1001", "M001", "张三(旧名)");
        s.finish("1001");
        QCOMPARE(s.notice("1001", "nText"), QStringLiteral("张三:光明冲印/1001/0731-8888666"));
        QCOMPARE(s.notice("1001", "cName"), QStringLiteral("张三"));
    }

    // The mark and its notices are written together or not at all.
    void markAndNoticesAreOneTransaction() {
        NoticeShop s;
        DM->settings.notices = bothChannels();
        s.addMember("M001", "张三", "zhang@example.com", "13800138000");
        s.addOpenJob("1001", "M001", "张三");
        TfrmFinishJob& w = openWindow();
        DM->DSDB.failNextStatementContaining(QStringLiteral("Insert Into Notice"));
        scan(w, "1001");
        QCOMPARE(s.ui.messages.size(), size_t(1));
        QVERIFY2(s.ui.lastMessage().text.contains(QStringLiteral("流水号 1001 没有登记完工")),
                 qPrintable(s.ui.lastMessage().text));
        QCOMPARE(s.shop.count("Finished"), 0);
        QCOMPARE(s.shop.count("Notice"), 0);
        // Scanned again once the disk is back, it is marked.
        scan(w, "1001");
        QCOMPARE(s.shop.count("Finished"), 1);
        QCOMPARE(s.shop.count("Notice"), 2);
    }

    // Today's marks, newest first, each with its notices; yesterday's are not listed.
    void listShowsTodaysMarksWithTheirNotices() {
        NoticeShop s;
        DM->settings.notices = bothChannels();
        s.addMember("M001", "张三", "zhang@example.com", "13800138000");
        s.addOpenJob("1001", "M001", "张三");
        s.addOpenJob("1002");
        s.addOpenJob("1003");
        pd::clock::setFixed(s.shop.now.addDays(-1));
        s.finish("1003");
        pd::clock::setFixed(s.shop.now);
        s.finish("1001");
        pd::clock::advance(60);
        s.finish("1002");
        s.run(QStringLiteral("Update Notice Set nState='failed', nLastError='拒收' Where nChannel='mail'"),
              [](pd::Query&) {});
        TfrmFinishJob& w = openWindow();
        QCOMPARE(shown(*w.dxdbgFinished, "bBatchCode"), (QStringList{"1002", "1001", "1001"}));
        QCOMPARE(shown(*w.dxdbgFinished, "nStateText"), (QStringList{"无通知", "发送失败", "等待发送"}));
        QCOMPARE(shown(*w.dxdbgFinished, "nChannelText"), (QStringList{"", "邮件", "短信"}));
        QCOMPARE(shown(*w.dxdbgFinished, "cName"), (QStringList{"", "张三", "张三"}));
        QCOMPARE(shown(*w.dxdbgFinished, "nLastError").value(1), QStringLiteral("拒收"));
        // Left standing over midnight, it lists the new day's marks.
        pd::clock::advance(24 * 3600);
        w.refreshList();
        QCOMPARE(w.dxdbgFinished->rowCount(), 0);
    }

    // A refused mail is sent again to the address the card holds now; a notice still waiting is
    // replaced rather than doubled; a job gone meanwhile gets none.
    void resendGoesToTheAddressAsItIsNow() {
        NoticeShop s;
        DM->settings.notices = bothChannels();
        s.addMember("M001", "张三", "refused@example.com", "13800138000");
        s.addOpenJob("1001", "M001", "张三");
        s.finish("1001");
        s.run(QStringLiteral("Update Notice Set nState='failed' Where nChannel='mail'"), [](pd::Query&) {});
        s.run(QStringLiteral("Update Customer Set cEMail='zhang@example.com'"), [](pd::Query&) {});
        TfrmFinishJob& w = openWindow();
        w.dxdbgFinished->setCurrentRow(0);
        w.sbtnResend->click();
        QCOMPARE(s.notices("1001", "nState"),
                 (QStringList{"failed", "cancelled", "queued", "queued"}));
        QCOMPARE(s.notices("1001", "nAddress"),
                 (QStringList{"refused@example.com", "13800138000", "zhang@example.com", "13800138000"}));
        QCOMPARE(s.notices("1001", "nLastError").value(1), QStringLiteral("已重新发送"));
        QVERIFY(s.ui.messages.empty());

        // One being sent this moment: nothing changes, the clerk is told.
        s.run(QStringLiteral("Update Notice Set nState='sending' Where _index=3"), [](pd::Query&) {});
        w.sbtnResend->click();
        QCOMPARE(s.shop.count("Notice"), 4);
        QVERIFY(s.ui.lastMessage().text.contains(QStringLiteral("正在发送")));

        s.run(QStringLiteral("Delete From BusinessMain"), [](pd::Query&) {});
        w.sbtnResend->click();
        QCOMPARE(s.shop.count("Notice"), 4);
    }

    void cancelTheChosenNotice() {
        NoticeShop s;
        DM->settings.notices = bothChannels();
        s.addMember("M001", "张三", "zhang@example.com", "13800138000");
        s.addOpenJob("1001", "M001", "张三");
        s.finish("1001");
        s.run(QStringLiteral("Update Notice Set nState='sent' Where nChannel='sms'"), [](pd::Query&) {});
        TfrmFinishJob& w = openWindow();
        w.dxdbgFinished->setCurrentRow(0);  // the mail
        w.sbtnCancelNotice->click();
        QCOMPARE(s.notices("1001", "nState"), (QStringList{"cancelled", "sent"}));
        QCOMPARE(s.notices("1001", "nLastError").first(), QStringLiteral("店长取消了这条通知"));
        QCOMPARE(shown(*w.dxdbgFinished, "nStateText").first(), QStringLiteral("已取消"));
        w.dxdbgFinished->setCurrentRow(1);  // the SMS, sent already
        w.sbtnCancelNotice->click();
        QCOMPARE(s.ui.lastMessage().text, QStringLiteral("这条通知已经发出或已经结束,不用取消。"));
        QCOMPARE(s.notices("1001", "nState"), (QStringList{"cancelled", "sent"}));
    }

    // The customer collects the photos (or takes the job back) before the notice went: it is
    // cancelled in the same transaction; one on its way is left to its sender.
    void pickupAndReturnCancelTheNotice_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("marks");  // left afterwards
        QTest::newRow("picked up") << "pickup" << "已取件,不再通知" << 1;
        QTest::newRow("returned") << "return" << "已退件,不再通知" << 0;
    }
    void pickupAndReturnCancelTheNotice() {
        QFETCH(QString, how);
        QFETCH(QString, reason);
        QFETCH(int, marks);
        NoticeShop s;
        DM->settings.notices = bothChannels();
        s.addMember("M001", "张三", "zhang@example.com", "13800138000");
        s.addOpenJob("1001", "M001", "张三");
        s.addOpenJob("1002", "M001", "张三");
        s.finish("1001");
        s.finish("1002");
        s.run(QStringLiteral("Update Notice Set nState='sending' Where nChannel='sms'"), [](pd::Query&) {});
        if (how == "pickup")
            s.pickUp("1001", "M001");
        else
            s.returnJob("1001");
        QCOMPARE(s.notices("1001", "nState"), (QStringList{"cancelled", "sending"}));
        QCOMPARE(s.notices("1001", "nLastError").first(), reason);
        QCOMPARE(s.notices("1002", "nState"), (QStringList{"queued", "sending"}));
        // The mark stays with a collected job and goes with a returned one.
        QCOMPARE(s.shop.count("Finished"), 1 + marks);
    }

    // A serial number used again after its job was returned starts unmarked.
    void markGoesWithItsJob() {
        NoticeShop s;
        s.addOpenJob("1001");
        s.finish("1001");
        s.returnJob("1001");
        s.addOpenJob("1001");
        QCOMPARE(s.finish("1001").outcome, pd::notices::FinishOutcome::Marked);
    }

    // A database made before the marks and notices (on the file or the server) gets them from
    // its schema step, and they work there as in a new one; running the step again changes nothing.
    void schemaStepBringsAnOlderDatabaseAlong() {
        NoticeShop s;
        DM->settings.notices = bothChannels();
        s.addMember("M001", "张三", "zhang@example.com", "");
        s.addOpenJob("1001", "M001", "张三");
        pd::Database& owner = s.shop.owner();
        owner.exec(pd::test::onTestServer()
                       ? QStringLiteral("DROP TABLE Finished; DROP TABLE Notice; "
                                        "DROP FUNCTION businessmain_mark_goes CASCADE; "
                                        "DROP FUNCTION businessmainbak_mark_goes CASCADE;")
                       : QStringLiteral("DROP TABLE Finished; DROP TABLE Notice;"));
        for (int run = 0; run < 2; ++run) {
            pd::Database::Transaction step(owner);
            pd::schema::step06FinishedJobsAndNotices(owner);
            step.commit();
        }
        QCOMPARE(s.finish("1001").outcome, pd::notices::FinishOutcome::Marked);
        QCOMPARE(s.notices("1001", "nAddress"), QStringList{"zhang@example.com"});
        s.returnJob("1001");
        QCOMPARE(s.shop.count("Finished"), 0);  // the trigger took the mark with its job
        QCOMPARE(s.notices("1001", "nState"), QStringList{"cancelled"});
    }

    void openJobsQueryShowsWhatIsFinished() {
        NoticeShop s;
        s.addOpenJob("1001");
        s.addOpenJob("1002");
        s.finish("1002");
        auto& query = pd::ui::forms::get<pd::queries::TfrmAcceptFind>();
        query.openQuery();
        const pd::ui::DbGrid& grid = *query.dxdbgBusinessMain;
        QCOMPARE(shown(grid, "bBatchCode"), (QStringList{"1001", "1002"}));
        QCOMPARE(shown(grid, "fFinished").value(0), QString());
        QCOMPARE(grid.displayText(1, grid.columnIndex("fFinished")), QStringLiteral("2026-03-17 10:30:00"));
        // The lines of the job chosen still follow it.
        QCOMPARE(DM->BusinessSec_.isOpen(), true);
        query.FormClose();
    }
};

static RegisterNoticesTests<TestFinish> registerFinish;
#include "tst_finish.moc"

// The intake desk after the moments that go wrong or round: a receipt that cannot be shown
// after the job was stored, a connection to the server lost under the desk's lines, and cash
// counted to the fen as the clerk sees it.
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <stdexcept>

#include "Desk.h"
#include "IntakeTests.h"
#include "data/Log.h"
#include "support/LinkProxy.h"

using namespace intake_test;
using pd::ui::MsgKind;

class TestIntakeDeskState : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { pd::ui::forms::clear(); }

    // The job is stored before its slip is shown: when the preview fails, the desk still moves
    // on as after any commit, and the next job's total starts from nothing.
    void receiptThatCannotBeShownStillResetsTheDesk()
    {
        Desk desk;
        desk.customer("M01");
        desk.line("T001", "2");  // 9 x 2 for a member
        desk.ctrl(Qt::Key_1);
        desk.ctrl(Qt::Key_H);
        QSignalSpy openJobs(desk.page.get(), &AcceptPage::openJobAdded);
        desk.ui.onPreview = [](const pd::report::Document&) {
            throw std::runtime_error("the preview window could not be made");
        };
        desk.page->bbtnAccept->click();

        QCOMPARE(desk.shop.field("BusinessMain", "bBatchCode", "1", "bSumMoney"), QString("18"));
        QCOMPARE(desk.texts().size(), 3);
        QCOMPARE(desk.ui.messages[1].kind, MsgKind::Error);
        QVERIFY2(desk.ui.messages[1].text.startsWith(QStringLiteral("收件已保存(流水号'1')")),
                 qPrintable(desk.ui.messages[1].text));
        QCOMPARE(desk.ui.messages[1].details, QStringLiteral("the preview window could not be made"));
        QCOMPARE(desk.texts().last(), QStringLiteral("处理完毕,按回车继续!"));
        // The lists learn of the job ...
        QCOMPARE(openJobs.count(), 1);
        QCOMPARE(openJobs.at(0).at(0).toString(), QStringLiteral("1"));
        QCOMPARE(desk.page->lbHint->count(), 1);
        // ... and the page is ready for the next customer.
        QCOMPARE(desk.page->runningTotal(), Money());
        QVERIFY(desk.page->edtCCode->text().isEmpty());
        QCOMPARE(desk.page->edtBBatchCode->text(), QStringLiteral("2"));
        QVERIFY(!DM->BusinessSec_Temp.isOpen());
        // The log keeps what went wrong with the slip.
        QFile log(pd::log::path());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(log.readAll()).contains(QStringLiteral("显示收件单 1")));

        desk.ui.onPreview = nullptr;
        desk.ui.clearRecords();
        desk.line("T001");  // a walk-in: 10
        QCOMPARE(desk.page->runningTotal(), yuan("10"));
        QCOMPARE(desk.page->edtBSumMoney->text(), QStringLiteral("￥10.00"));
    }

    // The desk's network goes silent as the clerk takes the job in: the commit fails with the
    // lost-connection message, and the list of lines cannot be read again meanwhile. Once the
    // server is reachable again, the page shows the lines it still holds for the desk: the next
    // line joins them, none is deleted unseen, and the job is taken in whole.
    void linesOnTheServerComeBackAfterALostConnection()
    {
        if (!pd::test::onTestServer()) QSKIP("needs the test server: a desk's network cut");
        Desk desk;
        pd::test::LinkProxy link(desk.shop.location);
        DM->DSDB.open(link.url(desk.shop.location, pd::test::LinkProxy::shortLimits()));
        pd::Database server;
        server.open(desk.shop.location);
        auto storedLines = [&] {
            pd::Query q(server, QStringLiteral("lines"));
            q.setSql(QStringLiteral("Select Count(*) AS n From BusinessSec_Temp"));
            q.open();
            return q.integer(QStringLiteral("n"));
        };
        desk.customer("M01");
        desk.line("T001");       // 9 for a member
        desk.line("S001", "2");  // 10 x 2
        desk.ctrl(Qt::Key_1);
        QCOMPARE(storedLines(), 2);

        link.cutAndRefuse();
        desk.page->bbtnAccept->click();
        QVERIFY2(desk.texts().last().contains(QStringLiteral("与数据库服务器的连接已断开")),
                 qPrintable(desk.texts().join(QLatin1Char('|'))));
        QCOMPARE(storedLines(), 2);

        link.heal();
        desk.ui.clearRecords();
        desk.line("T001");
        QCOMPARE(storedLines(), 3);
        QCOMPARE(DM->BusinessSec_Temp.recordCount(), 3);
        QCOMPARE(desk.page->runningTotal(), yuan("38"));
        desk.page->bbtnAccept->click();
        QCOMPARE(desk.texts().last(), QStringLiteral("处理完毕,按回车继续!"));
        QCOMPARE(desk.shop.field("BusinessMain", "bBatchCode", "1", "bSumMoney"), QString("38"));
        QCOMPARE(storedLines(), 0);
    }

    void cashCountedAsShown_data()
    {
        QTest::addColumn<QString>("cash");
        QTest::addColumn<bool>("isShort");
        QTest::addColumn<QString>("change");
        QTest::newRow("9.999 shows 10.00 and pays a 10.00 total") << "9.999" << false << "0";
        QTest::newRow("9.994 shows 9.99 and is short") << "9.994" << true << "";
        QTest::newRow("change never below zero") << "10.004" << false << "0";
        QTest::newRow("change of the amounts as shown") << "20.005" << false << "10.01";
    }
    void cashCountedAsShown()
    {
        QFETCH(QString, cash);
        QFETCH(bool, isShort);
        QFETCH(QString, change);
        Desk desk;
        desk.line("S001");  // 证件照, 10.00
        desk.ctrl(Qt::Key_M);
        QTest::keyClicks(desk.page->edtGetMoney, cash);
        QTest::keyClick(desk.page->edtGetMoney, Qt::Key_Return);
        if (isShort) {
            QCOMPARE(desk.texts(), QStringList{"金额不足,请重新输入!"});
            desk.ui.clearRecords();
            desk.page->bbtnAccept->click();
            QCOMPARE(desk.texts(), QStringList{"金额不足,请重新输入!"});
            QCOMPARE(desk.shop.count("BusinessMainBAK"), 0);
            return;
        }
        QVERIFY(desk.ui.messages.empty());
        QCOMPARE(desk.page->edtChange->value(), yuan(change.toLatin1().constData()));
        desk.page->bbtnAccept->click();
        QCOMPARE(desk.texts(), (QStringList{"确定输入完毕,打印清单吗?", "处理完毕,按回车继续!"}));
        // The archive and the money record hold the job total itself.
        QCOMPARE(desk.shop.field("BusinessMainBAK", "bBatchCode", "1", "bPay"), QString("10"));
        QCOMPARE(desk.shop.field("ZAcc", "aBatchCode", "1", "aSumMoney"), QString("10"));
    }

    // A prepayment is money in the hand: stored as shown, to the fen.
    void prepaymentIsTakenAsShown()
    {
        Desk desk;
        desk.line("S001");
        desk.page->edtBBeforePay->setFocus();
        QTest::keyClicks(desk.page->edtBBeforePay, "2.999");
        desk.page->bbtnAccept->setFocus();
        QCOMPARE(desk.page->edtBBeforePay->text(), QStringLiteral("￥3.00"));
        desk.page->bbtnAccept->click();
        QCOMPARE(desk.shop.field("BusinessMain", "bBatchCode", "1", "bBeforePay"), QString("3"));
        QCOMPARE(desk.shop.field("BusinessMain", "bBatchCode", "1", "bSumMoney"), QString("10"));
    }
};

static RegisterIntakeTests<TestIntakeDeskState> registerDeskState;
#include "tst_deskstate.moc"

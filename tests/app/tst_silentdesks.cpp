// A desk that went silent (its computer asleep, its network paused, its clock behind) keeps the
// lines typed at it until it comes back or a supervisor releases them in the window 收银台,
// with the audit trail; a desk that finds its row gone registers again and carries on.
#include <QTableWidget>
#include <memory>

#include "Shell.h"
#include "app/DeskRelease.h"
#include "app/TfrmDesks.h"
#include "data/Audit.h"
#include "data/Desk.h"
#include "intake/IntakeCommit.h"
#include "intake/PendingLines.h"

using pd::Money;
using pd::ui::Answer;
using pd::ui::MsgKind;
using pd::ui::ScriptedInteraction;

using namespace app_test;

namespace {

pd::intake::PendingLine filmLine() {
    pd::intake::PendingLine line;
    line.batchCode = QStringLiteral("1");
    line.itemCode = QStringLiteral("T001");
    line.itemName = QStringLiteral("胶卷冲洗");
    line.quantityText = QStringLiteral("1");
    line.unit = QStringLiteral("卷");
    line.price = Money::fromYuan(10);
    line.amount = Money::fromYuan(10);
    return line;
}

pd::intake::IntakeJob openJob(Money total) {
    pd::intake::IntakeJob job;
    job.batchCode = QStringLiteral("1");
    job.pickupTime = QStringLiteral("一小时");
    job.total = total;
    job.operatorCode = QStringLiteral("01");
    return job;
}

int scalar(pd::TDM& dm, const QString& sql) {
    pd::Query q(dm.DSDB, QStringLiteral("check"));
    q.setSql(sql);
    q.open();
    return q.isEmpty() ? 0 : q.valueAt(0, 0).toInt();
}

// Another computer's till with pending lines, its last heartbeat `age` seconds ago.
void otherTill(pd::TDM& dm, const QString& key, int ageSeconds, int lines) {
    const QDateTime beat = pd::clock::now().addSecs(-ageSeconds);
    pd::Query q(dm.DSDB, QStringLiteral("test"));
    q.setSql(QStringLiteral("Insert Into Desk(dKey, dHost, dProcess, dStarted, dHeartbeat) "
                            "Values(:_dKey, :_dHost, 4242, :_dStarted, :_dHeartbeat)"));
    q.bindText(QStringLiteral("_dKey"), key);
    q.bindText(QStringLiteral("_dHost"), key + QStringLiteral(".shop"));
    q.bindDateTime(QStringLiteral("_dStarted"), beat.addSecs(-3600));
    q.bindDateTime(QStringLiteral("_dHeartbeat"), beat);
    q.execSql();
    for (int i = 0; i < lines; ++i) {
        q.setSql(QStringLiteral("Insert Into BusinessSec_Temp (bBatchCode, sCode, sName, bNumber, bMoney, "
                                "bDeskKey) Values ('5', 'T001', '胶卷冲洗', 2, :_bMoney, :_bDeskKey)"));
        q.bindMoney(QStringLiteral("_bMoney"), Money::fromYuan(20));
        q.bindText(QStringLiteral("_bDeskKey"), key);
        q.execSql();
    }
}

}  // namespace

class TestSilentDesks : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { pd::ui::forms::clear(); }

    // The desk sleeps for twenty minutes; another opens meanwhile and takes in a job of its own.
    // When the first wakes its lines are there, and its job goes in.
    void aSilentDeskKeepsItsLinesAndCommitsThemWhenItComesBack() {
        pd::test::ShopFixture shop;
        pd::TDM& sleeper = shop.data();
        pd::intake::savePendingLine(sleeper, filmLine());
        pd::intake::savePendingLine(sleeper, filmLine());
        pd::clock::setFixed(shop.now.addSecs(20 * 60));
        {
            pd::TDM next(QStringLiteral("."));
            QCOMPARE(scalar(next, "Select Count(*) From BusinessSec_Temp"), 2);
            QCOMPARE(scalar(next, "Select Count(*) From Desk"), 2);
            pd::intake::savePendingLine(next, filmLine());  // its first line clears its own only
            QCOMPARE(scalar(next, "Select Count(*) From BusinessSec_Temp"), 3);
            pd::intake::commitIntake(next, openJob(Money::fromYuan(10)), pd::clock::now());
        }
        pd::DM = &sleeper;
        sleeper.desk.beat();
        const auto stored =
            pd::intake::commitIntake(sleeper, openJob(Money::fromYuan(20)), pd::clock::now());
        QCOMPARE(scalar(sleeper, "Select Count(*) From BusinessSec Where bBatchCode='" +
                                     stored.batchCode + "'"),
                 2);
        QCOMPARE(scalar(sleeper, "Select Count(*) From BusinessSec_Temp"), 0);
    }

    // Its row taken away, the desk registers again at its next heartbeat under its key and
    // carries on: with its lines when only its row went (as an older program did it), afresh
    // when a supervisor released it with its lines while it slept (the lines its page still
    // shows are refused at the commit, never stored empty).
    void aDeskClearedAwayRegistersAgain_data() {
        QTest::addColumn<bool>("released");
        QTest::newRow("its row taken away: its lines are its own again") << false;
        QTest::newRow("released by a supervisor: it starts afresh") << true;
    }
    void aDeskClearedAwayRegistersAgain() {
        QFETCH(bool, released);
        pd::test::ShopFixture shop;
        pd::TDM& desk = shop.data();
        pd::intake::savePendingLine(desk, filmLine());
        if (released) {
            pd::clock::setFixed(shop.now.addSecs(25 * 60));
            pd::TDM other(QStringLiteral("."));
            pd::DM = &other;
            QCOMPARE(pd::desks::releaseDesk(other, desk.deskKey()), 1);
        } else {
            shop.exec(QStringLiteral("DELETE FROM Desk"));
            pd::TDM other(QStringLiteral("."));  // opens, sees lines of no registered desk
            QCOMPARE(scalar(other, "Select Count(*) From BusinessSec_Temp"), 1);
        }
        pd::DM = &desk;
        desk.desk.beat();
        QCOMPARE(scalar(desk, "Select Count(*) From Desk Where dKey='" + desk.deskKey() + "'"), 1);
        if (released) {
            QVERIFY_THROWS_EXCEPTION(
                pd::intake::PendingLinesChanged,
                pd::intake::commitIntake(desk, openJob(Money::fromYuan(10)), pd::clock::now()));
            QCOMPARE(shop.count(QStringLiteral("BusinessMain")), 0);
            pd::intake::savePendingLine(desk, filmLine());
        }
        pd::intake::commitIntake(desk, openJob(Money::fromYuan(10)), pd::clock::now());
        QCOMPARE(scalar(desk, "Select Count(*) From BusinessSec Where bBatchCode='1'"), 1);
    }

    // In 收银台 a supervisor sees each desk with its lines, and releases a silent one after a
    // question whose default is No; the trail keeps the lines released. A beating desk and
    // this desk cannot be released.
    void aSupervisorReleasesASilentDesk() {
        Shell s;
        s.logInAsSupervisor();
        otherTill(*pd::DM, QStringLiteral("till-2"), 25 * 60, 2);
        otherTill(*pd::DM, QStringLiteral("till-3"), 30, 1);
        s.ui.clearRecords();
        auto& window = pd::ui::forms::get<pd::app::TfrmDesks>();
        auto select = [&](const QString& host) {
            for (int row = 0; row < window.lvDesks->rowCount(); ++row)
                if (window.lvDesks->item(row, 0)->text() == host) window.lvDesks->selectRow(row);
        };
        // What the supervisor sees and does in the window, checked once it is closed.
        QStringList seen;
        auto look = [&] {
            const int row = window.lvDesks->currentRow();
            seen << window.lvDesks->item(row, 0)->text() + QLatin1Char('/') +
                        window.lvDesks->item(row, 3)->text() + QLatin1Char('/') +
                        window.lvDesks->item(row, 4)->text() + QLatin1Char('/') +
                        (window.bbtnRelease->isEnabled() ? QStringLiteral("释放") : QStringLiteral("-"));
        };
        int linesAfterNo = -1, rowsAfterRelease = -1;
        s.ui.queueModal(QStringLiteral("TfrmDesks"), [&](QDialog&) -> int {
            look();  // this desk, first
            select(QStringLiteral("till-3.shop"));
            look();
            select(QStringLiteral("till-2.shop"));
            look();
            window.bbtnRelease->click();  // Enter at the question: No
            linesAfterNo = s.shop.count(QStringLiteral("BusinessSec_Temp"));
            s.ui.queueAnswer(Answer::Yes);
            window.bbtnRelease->click();
            rowsAfterRelease = window.lvDesks->rowCount();
            return int(QDialog::Rejected);
        });
        s.main.miDesks->trigger();
        QCOMPARE(s.ui.pendingModals(), 0);
        QCOMPARE(seen, (QStringList{pd::DeskRow::thisHost() + QStringLiteral("/本收银台/0/-"),
                                    QStringLiteral("till-3.shop/在用/1/-"),
                                    QStringLiteral("till-2.shop/25 分钟没有响应/2/释放")}));
        QCOMPARE(linesAfterNo, 3);
        QCOMPARE(rowsAfterRelease, 2);
        QCOMPARE(s.ui.messages.size(), size_t(3));
        QCOMPARE(s.ui.messages[0].buttons, pd::ui::Buttons::YesNoDefaultNo);
        QVERIFY(s.ui.messages[0].text.contains(QStringLiteral("2 行收件")));
        QVERIFY2(s.ui.lastMessage().text.contains(QStringLiteral("删除了 2 行")),
                 qPrintable(s.ui.lastMessage().text));
        QCOMPARE(s.shop.count(QStringLiteral("BusinessSec_Temp")), 1);  // till-3's
        QCOMPARE(s.shop.count(QStringLiteral("Desk")), 2);
        pd::Query trail(pd::DM->DSDB, QStringLiteral("check"));
        trail.setSql(QStringLiteral("Select * From Audit Where auKind=:_auKind"));
        trail.bindText(QStringLiteral("_auKind"), pd::audit::kind::kReleaseDesk);
        trail.open();
        QCOMPARE(trail.recordCount(), 1);
        QCOMPARE(trail.text(QStringLiteral("auKey")), QStringLiteral("till-2.shop"));
        QCOMPARE(trail.text(QStringLiteral("oCode")), QStringLiteral("01"));
        QVERIFY2(trail.text(QStringLiteral("auOld")).contains(QStringLiteral("T001 胶卷冲洗 ×2 ￥20.00")),
                 qPrintable(trail.text(QStringLiteral("auOld"))));
    }

    // The release looks again inside its write: a desk that beat meanwhile is back, and keeps
    // its lines; this desk is never released.
    void aDeskThatBeatsAgainIsNotReleased() {
        Shell s;
        s.logInAsSupervisor();
        otherTill(*pd::DM, QStringLiteral("till-2"), 25 * 60, 1);
        s.shop.exec(QStringLiteral("UPDATE Desk SET dHeartbeat='2026-03-17 10:29:30' WHERE dKey='till-2'"));
        QVERIFY_THROWS_EXCEPTION(pd::DbError, pd::desks::releaseDesk(*pd::DM, QStringLiteral("till-2")));
        QVERIFY_THROWS_EXCEPTION(pd::DbError, pd::desks::releaseDesk(*pd::DM, pd::DM->deskKey()));
        QCOMPARE(s.shop.count(QStringLiteral("BusinessSec_Temp")), 1);
        QCOMPARE(s.shop.count(QStringLiteral("Audit")), 0);
    }

    void onlyASupervisorReleases() {
        Shell s;
        s.shop.addOperator("clerk", "secret1", "小李", "03", 3);
        s.logIn("clerk", "secret1");
        otherTill(*pd::DM, QStringLiteral("till-4"), 25 * 60, 1);
        auto& window = pd::ui::forms::get<pd::app::TfrmDesks>();
        window.fill();
        window.lvDesks->selectRow(1);
        QVERIFY(window.selected() && window.selected()->key == QStringLiteral("till-4"));
        QVERIFY(!window.bbtnRelease->isEnabled());
        s.ui.clearRecords();
        window.bbtnReleaseClick();
        QCOMPARE(s.ui.messageTexts(), QStringList{QStringLiteral("只有超级用户才能释放收银台!")});
        QCOMPARE(s.shop.count(QStringLiteral("BusinessSec_Temp")), 1);
    }
};

int runSilentDeskTests(int argc, char** argv) {
    TestSilentDesks tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_silentdesks.moc"

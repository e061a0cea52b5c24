// How many times each writing operation of the desk waits for the server: the statements whose
// answers nobody reads travel with the next that needs one, so an operation costs a round trip
// per answer it needs. A change that adds one shows here.
#include <QTest>
#include <functional>

#include "ServerTests.h"
#include "accounts/DayClose.h"
#include "accounts/JobReturn.h"
#include "accounts/Repayment.h"
#include "data/Clock.h"
#include "data/DataModule.h"
#include "intake/IntakeCommit.h"
#include "intake/PendingLines.h"
#include "masterdata/StockIn.h"
#include "pickup/AppendLine.h"
#include "pickup/LineCorrection.h"
#include "pickup/Settlement.h"
#include "report/Document.h"
#include "slips/AcceptReceipt.h"
#include "support/ShopFixture.h"

using pd::DM;
using pd::Money;

namespace {

Money yuan(int y) { return Money::fromYuan(y); }

// A shop with a member, a film to develop and batteries on the shelf, and the jobs the
// operations work on, two of each kind (the first warms the desk's connection up): open jobs 1
// and 2 (film and two batteries, a deposit of 5), archived jobs 3 and 4 still owing 20.
struct Shop {
    pd::test::ShopFixture shop;
    Shop() : shop(pd::test::ShopFixture::defaultNow(), QStringLiteral("1")) {
        shop.addCustomer("M01", "张三", "会员价");
        shop.addItem("T001", "胶卷冲洗", "卷", pd::test::samePrice(yuan(10)));
        shop.addItem("C001", "电池", "节", pd::test::samePrice(yuan(5)), 100);
        DM->operatorCode = QStringLiteral("02");
        DM->operatorName = QStringLiteral("王五");
        for (int i = 0; i < 2; ++i) take({{"T001", 1}, {"C001", 2}}, yuan(5), false);
        for (int i = 0; i < 2; ++i) take({{"T001", 2}}, Money::zero(), false, /*paid at once*/ true);
        shop.exec(QStringLiteral("UPDATE BusinessMainBAK SET bPay = 0"));
    }

    // Lines saved on the intake page and shown there.
    void pending(const std::vector<std::pair<const char*, int>>& lines) {
        DM->BusinessSec_Temp.close();
        for (const auto& [code, quantity] : lines) {
            pd::intake::PendingLine line;
            line.batchCode = DM->GetBatchCode();
            line.itemCode = QString::fromLatin1(code);
            line.itemName = line.itemCode;
            line.quantityText = QString::number(quantity);
            line.unit = QStringLiteral("个");
            line.price = code[0] == 'C' ? yuan(5) : yuan(10);
            line.amount = line.price.timesInt(quantity);
            pd::intake::savePendingLine(*DM, line);
        }
        DM->openPendingLines();
    }

    pd::intake::IntakeJob job(Money beforePay, bool collectNow) {
        pd::intake::IntakeJob j;
        j.batchCode = DM->GetBatchCode();
        j.customerCode = QStringLiteral("M01");
        j.customerName = QStringLiteral("张三");
        j.priceType = QStringLiteral("会员价");
        j.pickupTime = QStringLiteral("一小时");
        for (int r = 0; r < DM->BusinessSec_Temp.recordCount(); ++r) {
            DM->BusinessSec_Temp.setCurrentRow(r);
            j.total += DM->BusinessSec_Temp.money(QStringLiteral("bMoney"));
        }
        j.beforePay = beforePay;
        j.collectNow = collectNow;
        j.operatorCode = QStringLiteral("02");
        return j;
    }

    void take(const std::vector<std::pair<const char*, int>>& lines, Money beforePay, bool reminder,
              bool collectNow = false) {
        pending(lines);
        pd::intake::IntakeJob j = job(beforePay, collectNow);
        j.reminder = reminder;
        pd::intake::commitIntake(*DM, j, pd::clock::now());
    }

    qint64 lineKey(const QString& batchCode, const QString& code) {
        return shop.scalar(QStringLiteral("SELECT _index FROM BusinessSec WHERE bBatchCode='%1' "
                                          "AND sCode='%2'")
                               .arg(batchCode, code))
            .toLongLong();
    }
};

}  // namespace

class TestRoundTrips : public QObject {
    Q_OBJECT
private slots:
    void init() {
        if (!pd::test::onTestServer()) QSKIP("needs the test server");
    }

    void eachOperationWaitsOncePerAnswerItNeeds_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("roundTrips");
        // The stock taken with the lines and their shelves read after (with the BEGIN and the
        // lock), the counter, the writes with the COMMIT; the receipt laid out meanwhile reads
        // nothing.
        QTest::newRow("intake commit of goods off the shelf, paid at once, with a reminder")
            << "commit goods" << 3;
        QTest::newRow("intake commit of film to develop") << "commit film" << 3;
        // The job with its row held, the writes with the COMMIT.
        QTest::newRow("pickup paid") << "settle" << 2;
        // The job, the shelf, the line with the job's new sum, its total and trail row with
        // the COMMIT.
        QTest::newRow("line appended at pickup") << "append" << 4;
        // The job and its line together, the shelf, the line with the sum, the COMMIT.
        QTest::newRow("quantity corrected at pickup") << "correct" << 4;
        // The job, the writes with the COMMIT.
        QTest::newRow("arrears repaid") << "repay" << 2;
        // The job, what it took by each means (a refund goes back no other way), its money
        // records for the trail, the trail row's key (its money records are kept under it),
        // the writes with the COMMIT; an open job's too (its prepayment by other means has
        // records).
        QTest::newRow("open job returned") << "return open" << 5;
        QTest::newRow("archived job returned") << "return archived" << 5;
        // The item, the item again after its stock moved, the trail row with the COMMIT.
        QTest::newRow("stock in") << "stock in" << 3;
        // Each of the day's figures again, the close with the COMMIT.
        QTest::newRow("day closed") << "day close" << 9;
    }
    void eachOperationWaitsOncePerAnswerItNeeds() {
        QFETCH(QString, operation);
        QFETCH(int, roundTrips);
        Shop s;
        // The same operation twice, on jobs alike: what the engine asks the server about the
        // tables once per connection is not the operation's.
        for (int time = 0; time < 2; ++time) {
            const std::function<void()> run = operationOn(s, operation, time);
            QVERIFY(run);
            const qint64 before = DM->DSDB.roundTrips();
            run();
            if (QTest::currentTestFailed()) return;
            const qint64 trips = DM->DSDB.roundTrips() - before;
            if (time == 1) QCOMPARE(trips, qint64(roundTrips));
        }
    }

private:
    // The operation, ready to run on the time-th job of its kind.
    static std::function<void()> operationOn(Shop& s, const QString& operation, int time) {
        const QString open = QString::number(1 + time), archived = QString::number(3 + time);
        if (operation.startsWith(QLatin1String("commit"))) {
            const bool goods = operation == QLatin1String("commit goods");
            if (goods) s.pending({{"C001", 1}, {"T001", 1}, {"C001", 2}});
            else s.pending({{"T001", 3}});
            pd::intake::IntakeJob job = s.job(Money::zero(), goods);
            job.reminder = goods;
            return [job] {
                pd::slips::AcceptReceipt receipt(*DM, &DM->BusinessSec_Temp);
                pd::intake::commitIntake(*DM, job, pd::clock::now(), [&](const QString& stored) {
                    pd::slips::AcceptReceiptValues slip;
                    slip.batchCode = stored;
                    slip.total = job.total;
                    receipt.layout(slip);
                });
            };
        }
        if (operation == QLatin1String("settle")) {
            pd::pickup::Settlement st;
            st.batchCode = open;
            st.customerCode = QStringLiteral("M01");
            st.operatorCode = QStringLiteral("02");
            st.pickedUpAt = pd::clock::now();
            st.jobTotal = yuan(20);
            st.beforePayShown = yuan(5);
            st.pay = st.amountDue = yuan(15);
            st.linesShown = 2;
            return [st] {
                QCOMPARE(pd::pickup::settleJob(*pd::DM, st), pd::pickup::SettleOutcome::Settled);
            };
        }
        if (operation == QLatin1String("append")) {
            pd::pickup::NewLine line;
            line.batchCode = open;
            line.itemCode = line.itemName = QStringLiteral("C001");
            line.unit = QStringLiteral("节");
            line.quantityText = QStringLiteral("1");
            line.quantity = pd::Decimal::whole(1);
            line.price = yuan(5);
            return [line] {
                QCOMPARE(pd::pickup::appendJobLine(*pd::DM, line).outcome,
                         pd::pickup::AppendOutcome::Appended);
            };
        }
        if (operation == QLatin1String("correct")) {
            pd::pickup::LineCorrection c;
            c.batchCode = open;
            c.lineKey = s.lineKey(open, QStringLiteral("C001"));
            c.itemCode = c.itemName = QStringLiteral("C001");
            c.quantityShown = QStringLiteral("2");
            c.moneyShown = yuan(10);
            c.newQuantity = pd::Decimal::whole(3);
            return [c] {
                QCOMPARE(pd::pickup::correctLineQuantity(*pd::DM, c).outcome,
                         pd::pickup::CorrectionOutcome::Corrected);
            };
        }
        if (operation == QLatin1String("repay")) {
            pd::accounts::Repayment r;
            r.batchCode = archived;
            r.customerCode = QStringLiteral("M01");
            r.owed = yuan(20);
            r.operatorCode = QStringLiteral("02");
            r.repaidAt = pd::clock::now();
            return [r] { QCOMPARE(pd::accounts::repay(*DM, r), pd::accounts::RepaymentOutcome::Repaid); };
        }
        if (operation.startsWith(QLatin1String("return"))) {
            pd::accounts::JobReturn r;
            r.archived = operation == QLatin1String("return archived");
            r.batchCode = r.archived ? archived : open;
            r.refund = r.archived ? Money::zero() : yuan(5);
            r.operatorCode = QStringLiteral("02");
            r.returnedAt = pd::clock::now();
            return [r] {
                QCOMPARE(pd::accounts::returnJob(*DM, r), pd::accounts::ReturnOutcome::Returned);
            };
        }
        if (operation == QLatin1String("stock in")) {
            return [] {
                QCOMPARE(pd::masterdata::raiseStockByCode(
                             *DM, QStringLiteral("C001"),
                             {pd::Decimal::whole(10), QStringLiteral("02"), pd::clock::now()})
                             .outcome,
                         pd::masterdata::StockInOutcome::Added);
            };
        }
        if (operation == QLatin1String("day close")) {
            pd::accounts::DayCloseEntry e;
            e.day = pd::clock::today();
            e.shown = pd::accounts::dayFigures(*DM, e.day, QString());
            e.counted = e.shown.expectedCash();
            e.closedByCode = QStringLiteral("01");
            e.closedByName = QStringLiteral("店长");
            e.closedAt = pd::clock::now();
            return [e] {
                QCOMPARE(pd::accounts::storeDayClose(*DM, e), pd::accounts::DayCloseOutcome::Stored);
            };
        }
        return {};
    }
};

static RegisterServerTests<TestRoundTrips> registered;
#include "tst_roundtrips.moc"

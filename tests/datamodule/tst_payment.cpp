// The rules of a payment split between means and of a refund by means, to the fen as the desk
// counts: what is refused, the change that comes out of the cash, and the records that are kept.
#include <QtTest>

#include "books/Payment.h"

using pd::Money;
using pd::payment::Part;
using pd::payment::Parts;

namespace {

Money yuan(const QString& text) { return *Money::parse(text); }

// "现金:15,微信:5" as parts.
Parts parts(const QString& text) {
    // Keeps the order of the text, which matters to the tests that compare parts in order. Empty
    // text gives no parts at all.
    Parts out;
    for (const QString& item : text.split(u',', Qt::SkipEmptyParts)) {
        const QStringList pair = item.split(u':');
        out.push_back({pair[0], yuan(pair[1])});
    }
    return out;
}

// The reverse of parts(), so results can be compared as text; a different order of the means
// counts as a difference.
QString shown(const Parts& ps) {
    QStringList items;
    for (const Part& p : ps) items << p.means + u':' + p.amount.toPlainText();
    return items.join(u',');
}

}  // namespace

// Tables of cases for the payment rules. The functions that check a split or a refund return a
// message for the desk, and an empty message means accepted.
class PaymentTest : public QObject {
    Q_OBJECT
private slots:
    void splitPayment_data() {
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("handed");
        QTest::addColumn<QString>("refused");  // a piece of the message; empty: accepted
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("kept");  // the money records
        QTest::newRow("cash alone, with change") << "30" << "现金:50" << "" << "20" << "现金:30";
        // 35 is handed for 30. The 5 too much comes out of the 15 in cash, which leaves 10 on
        // record.
        QTest::newRow("cash and WeChat: the change comes out of the cash")
            << "30" << "现金:15,微信:20" << "" << "5" << "现金:10,微信:20";
        QTest::newRow("two means other than cash, exactly")
            << "30" << "微信:10,支付宝:20" << "" << "0" << "微信:10,支付宝:20";
        QTest::newRow("too little") << "30" << "现金:10,微信:10" << "少于应收金额" << "" << "";
        QTest::newRow("more, and no cash to give change from")
            << "30" << "微信:20,银行卡:15" << "只有现金可以找零" << "" << "";
        // Here too 5 is left over, but it would use up the whole cash part, so the cash was never
        // needed and the split is refused.
        QTest::newRow("cash that would all come back")
            << "30" << "微信:30,现金:5" << "只有现金可以找零" << "" << "";
        // The parts add up to exactly 30, so only the check on the sign can refuse them.
        QTest::newRow("a part below 0") << "30" << "现金:40,微信:-10" << "微信的金额不能小于0" << ""
                                        << "";
        // The 0.005 too much is less than a fen and gives no change; the record keeps the exact
        // due, not the 0.53 handed.
        QTest::newRow("a due in ten-thousandths, paid to the fen by WeChat")
            << "0.525" << "微信:0.53" << "" << "0" << "微信:0.525";
        // 10 is 0.0049 short, which vanishes when the due is rounded to the fen. The cash record
        // takes it up: 10.0049 - 5 = 5.0049.
        QTest::newRow("a due in ten-thousandths: the cash pays the rest exactly")
            << "10.0049" << "微信:5,现金:5" << "" << "0" << "微信:5,现金:5.0049";
    }
    void splitPayment() {
        QFETCH(QString, due);
        QFETCH(QString, handed);
        QFETCH(QString, refused);
        QFETCH(QString, change);
        QFETCH(QString, kept);
        const QString problem = pd::payment::splitProblem(yuan(due), parts(handed));
        if (!refused.isEmpty()) {
            QVERIFY2(problem.contains(refused), qPrintable(problem));
            // Refused rows leave change and kept empty, so they must stop before those texts are
            // parsed as money.
            return;
        }
        QCOMPARE(problem, QString());
        pd::payment::Payment p;
        p.due = yuan(due);
        p.handed = parts(handed);
        QCOMPARE(p.change(), yuan(change));
        QCOMPARE(shown(p.kept()), kept);
        QCOMPARE(pd::payment::sum(p.kept()), yuan(due));  // the records add up to the due
    }

    void refundByMeans_data() {
        QTest::addColumn<QString>("refund");
        QTest::addColumn<QString>("back");
        QTest::addColumn<QString>("taken");
        QTest::addColumn<QString>("refused");
        QTest::newRow("back by the means it came")
            << "30" << "现金:10,微信:20" << "现金:10,微信:20" << "";
        QTest::newRow("by one of them, within what it took") << "8" << "微信:8" << "现金:10,微信:20" << "";
        QTest::newRow("cash for money that came by WeChat")
            << "30" << "现金:30" << "微信:30" << "以现金退款￥30.00,超过了这笔业务以现金收取的￥0.00";
        // The totals agree at 30; the limit is held for each means on its own, and 15 is more than
        // the 10 taken in cash.
        QTest::newRow("more by cash than cash took")
            << "30" << "现金:15,微信:15" << "现金:10,微信:20" << "超过了这笔业务以现金收取的￥10.00";
        QTest::newRow("parts that do not make the refund") << "30" << "微信:20" << "微信:30" << "不符";
        // The parts make 30, yet 40 by WeChat is also over the 20 it took. The expected message
        // names the negative cash, so that is what must be reported.
        QTest::newRow("a part below 0") << "30" << "微信:40,现金:-10" << "现金:10,微信:20"
                                        << "现金的退款金额不能小于0";
    }
    void refundByMeans() {
        QFETCH(QString, refund);
        QFETCH(QString, back);
        QFETCH(QString, taken);
        QFETCH(QString, refused);
        const QString problem =
            pd::payment::refundProblem(yuan(refund), parts(back), parts(taken));
        if (refused.isEmpty())
            QCOMPARE(problem, QString());
        else
            QVERIFY2(problem.contains(refused), qPrintable(problem));
    }

    // A prepayment and the rest paid at once by one split: the prepayment takes the parts in
    // their order, the rest what is left.
    void prepaymentTakesThePartsFirst() {
        // Not const, because takeFrom removes from it what it hands out.
        Parts all = parts("现金:10,微信:20");
        // 15 is made of all 10 in cash and 5 of the 20 by WeChat.
        QCOMPARE(shown(pd::payment::takeFrom(all, yuan("15"))), QStringLiteral("现金:10,微信:5"));
        // 20 - 5 = 15 is left, and the cash part that was used up is gone rather than kept with an
        // amount of 0.
        QCOMPARE(shown(all), QStringLiteral("微信:15"));
    }
};

int runPaymentTests(int argc, char** argv) {
    PaymentTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_payment.moc"

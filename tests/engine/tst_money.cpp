// Money as the shop counts it: exact decimals, every rounding named, overflow refused.
#include "EngineTests.h"

#include <limits>


// Checks the arithmetic of Decimal and Money without a database: parsing, rounding, display and
// the limits of the range. Money counts whole ten-thousandths of a yuan in 64 bits, so most tests
// compare units() rather than a text. Two rounding rules occur and must not be mixed up: products
// and parsed amounts go to the nearest unit with exact halves to even, while the displayed forms
// and roundedToFen() take halves away from zero. Each _data() function supplies the rows for the
// test of the same name, which fetches the columns and makes the comparison.
class TestMoney : public QObject {
    Q_OBJECT
private slots:
    // --- money ---

    void decimalParse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        // Left empty in the rows that must be refused, where it is not compared.
        QTest::addColumn<QString>("shortest");
        QTest::newRow("fraction") << "12.5" << true << "12.5";
        QTest::newRow("blanks around") << " 3 " << true << "3";
        QTest::newRow("negative") << "-5" << true << "-5";
        QTest::newRow("leading point") << ".5" << true << "0.5";
        QTest::newRow("trailing point") << "5." << true << "5";
        QTest::newRow("trailing zeros") << "2.500" << true << "2.5";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("sign only") << "-" << false << "";
        // Exponents are refused although a float parser would accept them, so 1e3 cannot slip in
        // as 1000.
        QTest::newRow("exponent") << "1e3" << false << "";
        QTest::newRow("letters") << "abc" << false << "";
        QTest::newRow("thousands separator") << "1,000" << false << "";
        QTest::newRow("two points") << "1.2.3" << false << "";
    }
    void decimalParse() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, shortest);
        // The result is an optional: refusal is an empty value, not an exception, and has to be
        // tested before the number is read.
        const auto d = Decimal::parse(text);
        QCOMPARE(d.has_value(), ok);
        if (ok) QCOMPARE(d->toString(), shortest);
    }

    // Every rounding is to nearest, exact halves to even, done once on exact decimals.
    void moneyRounding_data() {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<int>("surcharge");  // -1: plain product
        QTest::addColumn<qint64>("units");
        // 0.00075 yuan is 7.5 units, exactly between 7 and 8, and the even one is 8. In the next
        // row 5000.5 units goes down to 5000 by the same rule.
        QTest::newRow("2.5 x 0.0003 = 0.00075, half to even up") << "0.0003" << "2.5" << -1 << qint64(8);
        QTest::newRow("0.5 x 1.0001 = 0.50005, half to even down") << "1.0001" << "0.5" << -1 << qint64(5000);
        QTest::newRow("0.1 x 3 exact") << "0.1" << "3" << -1 << qint64(3000);
        QTest::newRow("negative half to even") << "-0.0003" << "2.5" << -1 << qint64(-8);
        // 10 x 3 x 1.15 = 34.5 yuan, or 345000 units; the surcharge is a percentage added to the
        // full product.
        QTest::newRow("express 10 x 3 at 15%") << "10" << "3" << 15 << qint64(345000);
        QTest::newRow("express 0.0001 x 1 at 50%: 1.5 units") << "0.0001" << "1" << 50 << qint64(2);
        QTest::newRow("express 0.0001 x 5 at 50%: 7.5 units") << "0.0001" << "5" << 50 << qint64(8);
        // One unit at 150% more is 2.5 units, which goes to the even 2. Rounding halves up would
        // give 3.
        QTest::newRow("express 0.0001 x 1 at 150%: 2.5 units") << "0.0001" << "1" << 150 << qint64(2);
    }
    void moneyRounding() {
        QFETCH(QString, price);
        QFETCH(QString, quantity);
        QFETCH(int, surcharge);
        QFETCH(qint64, units);
        const Money p = *Money::parse(price);
        const Decimal n = *Decimal::parse(quantity);
        // The sign of surcharge picks the operation. Price, quantity and percentage go in
        // together, so there is one rounding at the end and no rounded product in between.
        QCOMPARE((surcharge < 0 ? p.times(n) : p.timesWithSurcharge(n, surcharge)).units(), units);
    }

    void moneyParseAndFloat_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("units");
        QTest::newRow("half unit to even: 0") << "0.00005" << qint64(0);
        QTest::newRow("1.5 units to 2") << "0.00015" << qint64(2);
        QTest::newRow("2.5 units to 2") << "0.00025" << qint64(2);
        // 0.51 of a unit is no longer an exact half, so the even rule does not apply and it goes
        // up to 1.
        QTest::newRow("above half") << "0.000051" << qint64(1);
        QTest::newRow("negative 1.5 units") << "-0.00015" << qint64(-2);
        QTest::newRow("blanks") << " 35 " << qint64(350000);
    }
    void moneyParseAndFloat() {
        QFETCH(QString, text);
        QFETCH(qint64, units);
        QCOMPARE(Money::parse(text)->units(), units);
    }

    void moneyFromDouble() {
        QCOMPARE(Money::fromDoubleRounded(0.1).units(), qint64(1000));
        // The float sum is 0.30000000000000004; rounding to the nearest unit brings it back to
        // exactly 3000.
        QCOMPARE(Money::fromDoubleRounded(0.1 + 0.2).units(), qint64(3000));
        QCOMPARE(Money::fromDoubleRounded(-12.5).units(), qint64(-125000));
        QVERIFY(!Money::parse(QStringLiteral("1e3")));
    }

    void moneyFormats_data() {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("fixed2");
        QTest::newRow("whole") << qint64(350000) << "35" << "￥35.00" << "￥35.00" << "35.00";
        QTest::newRow("half yuan") << qint64(125000) << "12.5" << "￥12.50" << "￥12.50" << "12.50";
        QTest::newRow("zero") << qint64(0) << "0" << "￥0.00" << "￥0.00" << "0.00";
        // The minus sign stands before the currency sign, not between it and the digits.
        QTest::newRow("negative") << qint64(-35000) << "-3.5" << "-￥3.50" << "-￥3.50" << "-3.50";
        // Only toCurrency() separates the thousands. The mask form shows the same digits without a
        // comma.
        QTest::newRow("thousands") << qint64(12345000) << "1234.5" << "￥1234.50" << "￥1,234.50" << "1234.50";
        QTest::newRow("negative thousands") << qint64(-12345000) << "-1234.5" << "-￥1234.50" << "-￥1,234.50" << "-1234.50";
        QTest::newRow("four decimals") << qint64(-30001) << "-3.0001" << "-￥3.00" << "-￥3.00" << "-3.00";
        // Shown as a clerk counts: half a fen away from zero (0.025 shows 0.03).
        QTest::newRow("half a fen shows one fen") << qint64(50) << "0.005" << "￥0.01" << "￥0.01" << "0.01";
        QTest::newRow("0.015 up") << qint64(150) << "0.015" << "￥0.02" << "￥0.02" << "0.02";
        // 250 units are 2.5 fen and show as 3. The even rule used for products would show 2, so
        // this row tells the two rules apart.
        QTest::newRow("0.025 up, not to even") << qint64(250) << "0.025" << "￥0.03" << "￥0.03" << "0.03";
        QTest::newRow("0.525 up, not to even") << qint64(5250) << "0.525" << "￥0.53" << "￥0.53" << "0.53";
        QTest::newRow("0.535 up") << qint64(5350) << "0.535" << "￥0.54" << "￥0.54" << "0.54";
        QTest::newRow("just below half a fen down") << qint64(5249) << "0.5249" << "￥0.52" << "￥0.52" << "0.52";
        QTest::newRow("above the half rounds up, not truncated") << qint64(5251) << "0.5251" << "￥0.53"
                                                                 << "￥0.53" << "0.53";
        QTest::newRow("below a fen rounds up to one") << qint64(99) << "0.0099" << "￥0.01" << "￥0.01" << "0.01";
        // 40 units are 0.4 fen and round to zero. The sign has to follow the rounded value, or the
        // shop would see -0.00.
        QTest::newRow("negative below half a fen shows no sign") << qint64(-40) << "-0.004" << "￥0.00"
                                                                 << "￥0.00" << "0.00";
        QTest::newRow("negative half a fen away from zero") << qint64(-5250) << "-0.525" << "-￥0.53"
                                                            << "-￥0.53" << "-0.53";
        QTest::newRow("millions") << qint64(12345678900000) << "1234567890" << "￥1234567890.00"
                                  << "￥1,234,567,890.00" << "1234567890.00";
    }
    void moneyFormats() {
        QFETCH(qint64, units);
        QFETCH(QString, plain);
        QFETCH(QString, mask);
        QFETCH(QString, currency);
        QFETCH(QString, fixed2);
        const Money m = Money::fromUnits(units);
        QCOMPARE(m.toPlainText(), plain);
        QCOMPARE(m.toMask(), mask);
        QCOMPARE(m.toCurrency(), currency);
        QCOMPARE(m.toFixed2(), fixed2);
    }

    void decimalRoundedToWhole_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("whole");
        QTest::newRow("2.5 to 2") << "2.5" << qint64(2);
        QTest::newRow("3.5 to 4") << "3.5" << qint64(4);
        QTest::newRow("2.51 to 3") << "2.51" << qint64(3);
        // -2.5 lies between -3 and -2, and the even one is -2; rounding halves away from zero
        // would give -3.
        QTest::newRow("-2.5 to -2") << "-2.5" << qint64(-2);
    }
    void decimalRoundedToWhole() {
        QFETCH(QString, text);
        QFETCH(qint64, whole);
        QCOMPARE(Decimal::parse(text)->roundedToWhole(), whole);
    }

    // The amount as shown and counted at the desk: to the fen, halves away from zero.
    void roundedToFen_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("counted");
        QTest::newRow("half a fen up") << "0.025" << "0.03";
        QTest::newRow("negative half a fen away from zero") << "-0.025" << "-0.03";
        // 999.9 fen round to 1000, so the carry runs through to the yuan.
        QTest::newRow("9.999 counts as 10") << "9.999" << "10";
        QTest::newRow("just below half a fen down") << "0.6249" << "0.62";
        QTest::newRow("less than half a fen is nothing") << "0.0049" << "0";
        QTest::newRow("whole fen unchanged") << "12.34" << "12.34";
        // The amount owed that the repayment shows: the largest amount the books hold rounds to
        // its fen without passing the range.
        QTest::newRow("the largest amount to its fen") << "922337203685477.5807"
                                                       << "922337203685477.58";
        QTest::newRow("the least amount to its fen") << "-922337203685477.5808"
                                                     << "-922337203685477.58";
    }
    void roundedToFen() {
        QFETCH(QString, amount);
        QFETCH(QString, counted);
        // Both sides are compared as Money, so 10 and 10.00 would count as the same result.
        QCOMPARE(Money::parse(amount)->roundedToFen(), *Money::parse(counted));
    }

    // An amount beyond what 64 bits of ten-thousandths hold is an error, never a wrapped value.
    void overflowRefused_data() {
        QTest::addColumn<int>("operation");
        QTest::newRow("yuan beyond the range") << 0;
        QTest::newRow("a float beyond the range") << 1;
        QTest::newRow("times a quantity") << 2;
        QTest::newRow("times a whole number") << 3;
        QTest::newRow("express surcharge") << 4;
        // The largest amount times a quantity of eighteen decimals: the product with the
        // surcharge passes 128 bits before it is rounded back to ten-thousandths.
        QTest::newRow("express surcharge of a product past 128 bits") << 9;
        QTest::newRow("sum of two") << 5;
        QTest::newRow("difference of two") << 6;
        QTest::newRow("negating the least") << 7;
        QTest::newRow("a running sum") << 8;
    }
    void overflowRefused() {
        QFETCH(int, operation);
        // 9223372036854775807 units, or 922337203685477.5807 yuan. The least value lies one unit
        // further from zero, which is why it cannot be negated.
        const Money most = Money::fromUnits(std::numeric_limits<int64_t>::max());
        const Money least = Money::fromUnits(std::numeric_limits<int64_t>::min());
        const Decimal two = *Decimal::parse(QStringLiteral("2"));
        QString message;
        try {
            switch (operation) {
            // 2^60 yuan already fits 64 bits; it is the multiplication by 10000 into units that
            // passes the range.
            case 0: Money::fromYuan(int64_t(1) << 60); break;
            case 1: Money::fromDoubleRounded(1e16); break;
            case 2: most.times(two); break;
            case 3: most.timesInt(3); break;
            // 2^45 yuan are about 3.5e17 units and still fit when doubled. Only the surcharge of
            // 5000%, a factor of 51, takes the result to about 3.6e19, past the limit of about
            // 9.2e18.
            case 4: Money::fromYuan(int64_t(1) << 45).timesWithSurcharge(two, 5000); break;
            case 5: (void)(most + Money::fromUnits(1)); break;
            case 6: (void)(least - Money::fromUnits(1)); break;
            case 7: (void)(-least); break;
            // The total of the three would fit again, at 9223372036854775806 units, but the sum
            // passes the range after the second amount and is refused there.
            case 8: (void)Money::sum(std::vector<Money>{most, most, least}); break;
            case 9:
                // The quantity has the same digits as the largest amount. Their product is about
                // 8.5e37 and, times 150 for the percentage, about 1.3e40, whereas 128 bits end
                // near 3.4e38.
                most.timesWithSurcharge(*Decimal::parse(QStringLiteral("9.223372036854775807")),
                                        50);
                break;
            }
        } catch (const pd::ConversionError& e) {
            message = e.message();
        }
        // If nothing was thrown the message is still empty, so a wrapped result fails here as
        // well.
        QCOMPARE(message, QStringLiteral("金额超出允许的范围"));
        // Within the range the same operations are exact.
        QCOMPARE(Money::fromYuan(922337203685477).units(), qint64(9223372036854770000));
        // The two ends of the range add up to -1 without passing it.
        QCOMPARE((most + least).units(), qint64(-1));
    }
};

static RegisterEngineTests<TestMoney> registered;

#include "tst_money.moc"

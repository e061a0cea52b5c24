// Prices by price type, line amounts and pickup reminders: the arithmetic of the front desk.
#include <QTest>

#include "IntakeTests.h"
#include "books/Pricing.h"
#include "data/Money.h"
#include "intake/PickupTime.h"

using pd::Decimal;
using pd::Money;

// Checks four pure functions against fixed rows: the price column for a customer's price type, the
// amount of a line, the time a pickup reminder falls due, and the text of its list entry. QTest
// runs each _data function first and then calls the test of the same name once per row, so a new
// case is normally just a new row. No shop or window is opened and the clock is not read; the
// moments are literals, which keeps the results the same on any day.
class TestPricing : public QObject {
    Q_OBJECT
private slots:
    // The type is matched as a whole after trimming and with its case intact. Whatever does not
    // match, an empty text included, falls back to the walk-in price instead of failing.
    void priceColumn_data()
    {
        QTest::addColumn<QString>("priceType");
        QTest::addColumn<QString>("column");
        QTest::newRow("walk-in price") << "门市价" << "sNormalPrice";
        QTest::newRow("member price") << "会员价" << "sMemberPrice";
        QTest::newRow("trade price") << "行业价" << "sTradePrice";
        QTest::newRow("walk-in VIP") << "门市VIP价" << "sNormalVIPPrice";
        QTest::newRow("member VIP") << "会员VIP价" << "sMemberVIPPrice";
        QTest::newRow("trade VIP") << "行业VIP价" << "sTradeVIPPrice";
        QTest::newRow("blanks around the type") << "  会员价 " << "sMemberPrice";
        QTest::newRow("walk-in customer, no type") << "" << "sNormalPrice";
        QTest::newRow("unknown type") << "批发价" << "sNormalPrice";
        QTest::newRow("lower-case vip is another text") << "会员vip价" << "sNormalPrice";
    }
    void priceColumn()
    {
        QFETCH(QString, priceType);
        QFETCH(QString, column);
        QCOMPARE(pd::books::priceColumnFor(priceType), column);
    }

    void lineAmount_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<bool>("express");
        QTest::addColumn<int>("percent");
        QTest::addColumn<qint64>("units");
        // Units are ten-thousandths, so 10 x 3 = 30, plus 20% is 36.00 or 360000 units. The qint64
        // casts are needed because QTest insists that a value has exactly the type of its column.
        QTest::newRow("10 x 3 express at 20% is 36.00") << "10" << "3" << true << 20 << qint64(360000);
        QTest::newRow("surcharge ignored without the express box") << "10" << "3" << false << 20
                                                                  << qint64(300000);
        QTest::newRow("quantity 0 costs nothing") << "10" << "0" << false << 0 << qint64(0);
        // 0.0003 x 2.5 is 7.5 units and becomes 8. Rounding the quantity to a whole number
        // beforehand would give 6 or 9.
        QTest::newRow("decimal quantity is exact") << "0.0003" << "2.5" << false << 0 << qint64(8);
        // Half a unit becomes 0 here, while rounding halves upwards would give 1. The next row
        // turns 1.5 units into 2, which rules out plain truncation.
        QTest::newRow("half rounds down to even") << "0.0001" << "0.5" << false << 0 << qint64(0);
        QTest::newRow("half rounds up to even") << "0.0003" << "0.5" << false << 0 << qint64(2);
        // 5 units plus 10% are 5.5, rounded to the even 6.
        QTest::newRow("express half to even") << "0.0005" << "1" << true << 10 << qint64(6);
    }
    void lineAmount()
    {
        QFETCH(QString, price);
        QFETCH(QString, quantity);
        QFETCH(bool, express);
        QFETCH(int, percent);
        QFETCH(qint64, units);
        // Price and quantity texts in the rows have to parse, because the results are dereferenced
        // straight away.
        const Money amount = pd::books::lineAmount(*Money::parse(price), *Decimal::parse(quantity),
                                                   express, percent);
        QCOMPARE(amount.units(), units);
    }

    void reminderTime_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QDateTime>("due");
        // The same moment is written out again in reminderTime(), so both have to change together.
        // From 16:45 the express choice gives 17:15 and four hours give 20:45.
        const QDateTime now(QDate(2026, 3, 9), QTime(16, 45));
        QTest::newRow("one hour") << "一小时" << now.addSecs(3600);
        QTest::newRow("two hours") << "两小时" << now.addSecs(7200);
        QTest::newRow("four hours") << "四小时" << now.addSecs(4 * 3600);
        QTest::newRow("express is half an hour") << "加急" << now.addSecs(1800);
        QTest::newRow("tomorrow morning") << "明天上午" << QDateTime(QDate(2026, 3, 10), QTime(8, 0));
        QTest::newRow("tomorrow afternoon") << "明天下午" << QDateTime(QDate(2026, 3, 10), QTime(14, 0));
        QTest::newRow("the day after tomorrow") << "隔天" << QDateTime(QDate(2026, 3, 11), QTime(0, 0));
        QTest::newRow("typed text takes four hours") << "下周" << now.addSecs(4 * 3600);
        // Unlike a price type, the choice is not trimmed: the leading blank makes it typed text,
        // due at 20:45 and not at 17:45.
        QTest::newRow("untrimmed text is another text") << " 一小时" << now.addSecs(4 * 3600);
    }
    void reminderTime()
    {
        QFETCH(QString, choice);
        QFETCH(QDateTime, due);
        QCOMPARE(pd::intake::reminderTime(choice, QDateTime(QDate(2026, 3, 9), QTime(16, 45))), due);
    }

    void reminderTimeCrossesMidnight()
    {
        const QDateTime late(QDate(2026, 12, 31), QTime(23, 30));
        // One hour after 23:30 on 31 December is 00:30 in the next year, so the date must move
        // along with the time.
        QCOMPARE(pd::intake::reminderTime("一小时", late), QDateTime(QDate(2027, 1, 1), QTime(0, 30)));
        QCOMPARE(pd::intake::reminderTime("明天上午", late), QDateTime(QDate(2027, 1, 1), QTime(8, 0)));
    }

    void reminderEntry_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QDateTime>("due");
        QTest::addColumn<QString>("entry");
        // Short names are filled up with blanks: two after a two-character name, none after one of
        // four characters, which also stays uncut.
        QTest::newRow("two-character name, afternoon")
            << "张三" << QDateTime(QDate(2026, 3, 10), QTime(14, 0)) << "【1024 张三  】【03-10 14:00】";
        QTest::newRow("walk-in, morning, month and day with their zeros")
            << "" << QDateTime(QDate(2026, 3, 5), QTime(8, 5)) << "【1024       】【03-05 08:05】";
        QTest::newRow("midnight is 00:00, no AM or PM")
            << "欧阳明月" << QDateTime(QDate(2026, 3, 11), QTime(0, 0)) << "【1024 欧阳明月】【03-11 00:00】";
    }
    void reminderEntry()
    {
        QFETCH(QString, name);
        QFETCH(QDateTime, due);
        QFETCH(QString, entry);
        QCOMPARE(pd::intake::reminderListEntry("1024", name, due), entry);
    }
};

static RegisterIntakeTests<TestPricing> registerPricing;
#include "tst_pricing.moc"

#pragma once
// A small table of member cards in a temporary database, for the grid and editor tests.
#include <QDate>
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "data/Database.h"
#include "data/Money.h"
#include "data/Query.h"

namespace uitest {

struct Card {
    const char* code;
    const char* name;
    const char* money;  // yuan as typed, nullptr for an empty column
    bool credit;
    QDate birthday;
    const char* time;
};

struct CardTable {
    QTemporaryDir dir;
    pd::Database db;
    std::unique_ptr<pd::Query> query;

    // Rows in this order (the query's own order is by _index):
    //   0 C003 王五 1234.5 credit    1  c001 张三 35 not credit
    //   2 C002 李四 -3.5   credit    3  C004 zhao 0  not credit
    CardTable() {
        db.create(dir.filePath(QStringLiteral("cards.db")));
        db.exec(QStringLiteral(
            "CREATE TABLE Card(_index INTEGER PRIMARY KEY AUTOINCREMENT, cCode TEXT(20), "
            "cName TEXT(50), cAddUpMoney MONEY, cIfChalkItUp FLAG, cBirthday DATE, "
            "bAcceptTime TIMETEXT, cMemo MEMO)"));
        add({"C003", "王五", "1234.5", true, QDate(1990, 5, 1), "09:05"});
        add({"c001", "张三", "35", false, QDate(1985, 12, 24), "14:30"});
        add({"C002", "李四", "-3.5", true, QDate(), "08:00"});
        add({"C004", "zhao", "0", false, QDate(2001, 1, 31), "23:59"});
        query = std::make_unique<pd::Query>(db, QStringLiteral("Card"));
        query->setSql(QStringLiteral("Select * From Card Order By _index"));
        query->open();
    }

    void add(const Card& c) {
        pd::Query insert(db, QStringLiteral("insert"));
        insert.setSql(QStringLiteral(
            "Insert Into Card(cCode, cName, cAddUpMoney, cIfChalkItUp, cBirthday, bAcceptTime) "
            "Values(:_cCode, :_cName, :_cAddUpMoney, :_cIfChalkItUp, :_cBirthday, :_bAcceptTime)"));
        insert.bindText(QStringLiteral("_cCode"), QString::fromUtf8(c.code));
        insert.bindText(QStringLiteral("_cName"), QString::fromUtf8(c.name));
        if (c.money) insert.bindMoney(QStringLiteral("_cAddUpMoney"), *pd::Money::parse(QString::fromLatin1(c.money)));
        else insert.bindNull(QStringLiteral("_cAddUpMoney"));
        insert.bindFlag(QStringLiteral("_cIfChalkItUp"), c.credit);
        if (c.birthday.isValid()) insert.bindDate(QStringLiteral("_cBirthday"), c.birthday);
        else insert.bindNull(QStringLiteral("_cBirthday"));
        insert.bindText(QStringLiteral("_bAcceptTime"), QString::fromLatin1(c.time));
        insert.execSql();
    }

    // A column of the stored row with this code, read afresh from the table.
    QString stored(const QString& code, const QString& field) {
        pd::Query read(db, QStringLiteral("read"));
        read.setSql(QStringLiteral("Select * From Card Where cCode=:_cCode"));
        read.bindText(QStringLiteral("_cCode"), code);
        read.open();
        return read.isEmpty() ? QStringLiteral("<none>") : read.text(field);
    }
    bool storedFlag(const QString& code, const QString& field) {
        pd::Query read(db, QStringLiteral("read"));
        read.setSql(QStringLiteral("Select * From Card Where cCode=:_cCode"));
        read.bindText(QStringLiteral("_cCode"), code);
        read.open();
        return read.flag(field);
    }
    int storedCount() {
        pd::Query read(db, QStringLiteral("count"));
        read.setSql(QStringLiteral("Select * From Card"));
        read.open();
        return read.recordCount();
    }
};

}  // namespace uitest

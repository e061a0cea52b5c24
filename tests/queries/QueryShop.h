#pragma once
// A shop for the query windows: its own database with the clock frozen (Tuesday 2026-03-17,
// 10:30), the scripted message boxes, and helpers that put open and archived jobs, reminders,
// login-log rows and stock-in records in, and read what a grid shows.
#include <QAbstractItemModel>
#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QTableView>

#include "data/DataModule.h"
#include "data/Money.h"
#include "data/Query.h"
#include "support/Jobs.h"
#include "support/ShopFixture.h"
#include "ui/DbGrid.h"
#include "ui/Forms.h"
#include "ui/ScriptedInteraction.h"

namespace queries_test {

using pd::DM;
using pd::Money;

// The text must be an amount Money::parse accepts, because the result is dereferenced unchecked;
// meant for literals such as "12.5".
inline Money yuan(const char* text) { return *Money::parse(QString::fromUtf8(text)); }

struct QueryShop {
    pd::test::ShopFixture shop;
    pd::ui::ScriptedInteraction ui;

    // Signs on an operator of grade 1. A test that needs another grade overwrites
    // DM->operatorGrade after building the shop.
    QueryShop() {
        DM->operatorName = QStringLiteral("店长");
        DM->operatorCode = QStringLiteral("01");
        DM->operatorGrade = 1;
    }
    // Clears the windows while the database and the scripted boxes still exist; the members are
    // destroyed only after this body.
    ~QueryShop() { pd::ui::forms::clear(); }

    // Static, so that the _data functions can compute dates without building a shop.
    static QDate today() { return pd::test::ShopFixture::defaultNow().date(); }

    // The text is set before bind runs, because bind fills the parameters the text names. The SQL
    // writes ":_cCode" while the bind calls pass "_cCode", without the colon.
    void run(const QString& sql, const std::function<void(pd::Query&)>& bind) {
        pd::Query q(DM->DSDB, QStringLiteral("QueryShop"));
        q.setSql(sql);
        bind(q);
        q.execSql();
    }

    // An open job taken in on `date` with one line of `lineCode`.
    void addOpenJob(const QString& batch, const QString& cCode, const QString& cName,
                    const QDate& date, const QString& lineCode = QStringLiteral("T001")) {
        pd::test::jobs::Job job;
        job.batchCode = batch;
        job.customerCode = cCode;
        job.customerName = cName;
        job.acceptedOn = date;
        job.acceptTime = QStringLiteral("09:15");
        job.total = yuan("12.5");
        job.lines = {line(lineCode, yuan("12.5"))};
        pd::test::jobs::addOpenJob(DM->DSDB, job);
    }

    // One more line of `money` for a job, in BusinessSec or BusinessSecBAK.
    void addLine(const QString& table, const QString& batch, const QString& sCode, Money money) {
        pd::test::jobs::addLine(DM->DSDB, table, batch, line(sCode, money));
    }

    // An archived job of a total, with one line of 1 yuan per item code given.
    void addArchivedJob(const QString& batch, const QString& cCode, const QString& cName,
                        Money total, const QStringList& lineCodes = {}) {
        pd::test::jobs::Job job;
        job.batchCode = batch;
        job.customerCode = cCode;
        job.customerName = cName;
        job.total = total;
        for (const QString& code : lineCodes) job.lines.push_back(line(code, yuan("1")));
        pd::test::jobs::addArchivedJob(DM->DSDB, job);
    }

    // One piece of an item, named after its code.
    static pd::test::jobs::Line line(const QString& sCode, Money money) {
        pd::test::jobs::Line l;
        l.code = sCode;
        l.name = QStringLiteral("品名") + sCode;
        l.price = money;
        return l;
    }

    void addReminder(const QString& batch, const QString& cCode, const QString& cName,
                     const QDateTime& getTime) {
        run(QStringLiteral("INSERT INTO Hint (bBatchCode, cCode, cName, bAcceptTime, bGetTime, "
                           "bSumMoney) VALUES (:_bBatchCode, :_cCode, :_cName, :_bAcceptTime, "
                           ":_bGetTime, :_bSumMoney)"),
            [&](pd::Query& q) {
                q.bindText("_bBatchCode", batch);
                q.bindText("_cCode", cCode);
                q.bindText("_cName", cName);
                // Taken in at the frozen now; only the promised moment differs between reminders.
                q.bindDateTime("_bAcceptTime", pd::test::ShopFixture::defaultNow());
                q.bindDateTime("_bGetTime", getTime);
                q.bindMoney("_bSumMoney", yuan("20"));
            });
    }

    void addUseLog(const QString& oCode, const QString& oName, const QDate& date) {
        // _index is not given here; the tests count on it numbering the rows 1, 2, 3 in the order
        // they were added.
        run(QStringLiteral("INSERT INTO UseLog (oCode, oName, lDate, lLoginTime, lLogoutTime) "
                           "VALUES (:_oCode, :_oName, :_lDate, '08:00', '18:00')"),
            [&](pd::Query& q) {
                q.bindText("_oCode", oCode);
                q.bindText("_oName", oName);
                q.bindDate("_lDate", date);
            });
    }

    // The number may be negative, and the time is text to the minute, so two records can share
    // date and time.
    void addStockIn(const QString& code, qint64 number, const QDate& date, const QString& time) {
        run(QStringLiteral("INSERT INTO ServiceInput (siCode, siName, siNumber, siDate, siTime, "
                           "oiCode, siMemo) VALUES (:_siCode, :_siName, :_siNumber, :_siDate, "
                           ":_siTime, '01', '')"),
            [&](pd::Query& q) {
                q.bindText("_siCode", code);
                q.bindText("_siName", QStringLiteral("品名") + code);
                q.bindInt("_siNumber", number);
                q.bindDate("_siDate", date);
                q.bindText("_siTime", time);
            });
    }
};

// One column of what a grid shows, top to bottom.
inline QStringList shown(const pd::ui::DbGrid& grid, const QString& field) {
    QStringList values;
    // A null value turns into an empty string here, so a test cannot tell it from empty text.
    for (int row = 0; row < grid.rowCount(); ++row) values << grid.value(row, field).toString();
    return values;
}

// The value of `field` in the row the grid shows selected (empty when none).
inline QString current(const pd::ui::DbGrid& grid, const QString& field) {
    // A negative row means that nothing is selected.
    const int row = grid.currentRow();
    return row < 0 ? QString() : grid.value(row, field).toString();
}

// Types a value into a cell as the in-place editor would hand it over.
inline bool typeIntoCell(pd::ui::DbGrid& grid, int row, const QString& field, const QString& text) {
    QAbstractItemModel* model = grid.view()->model();
    // Returns false when the cell refuses the edit. A true result does not yet mean the value is
    // in the database: the tests leave the row or close the window before they read it back.
    return model->setData(model->index(row, grid.columnIndex(field)), text, Qt::EditRole);
}

}  // namespace queries_test

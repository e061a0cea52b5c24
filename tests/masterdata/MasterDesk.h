#pragma once
// A shop of its own with the scripted message boxes, an operator logged in, and helpers to run
// a master-data window as the main window shows it (modally, through Interaction) and to read
// what its grid shows or a workbook holds.
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <stdexcept>

#include "data/DataModule.h"
#include "support/ShopFixture.h"
#include "support/Spreadsheet.h"
#include "ui/DbGrid.h"
#include "ui/Forms.h"
#include "ui/ScriptedInteraction.h"

namespace mdtest {

struct MasterDesk {
    pd::test::ShopFixture shop;
    pd::ui::ScriptedInteraction ui;

    explicit MasterDesk(int grade = 1,
                        const QDateTime& moment = pd::test::ShopFixture::defaultNow())
        : shop(moment) {
        pd::DM->operatorName = QStringLiteral("小王");
        pd::DM->operatorCode = QStringLiteral("07");
        pd::DM->operatorGrade = grade;
    }
    ~MasterDesk() { pd::ui::forms::clear(); }

    // Shows the window T as its menu entry does and runs `work` on it while it is open.
    template <class T>
    void inWindow(const std::function<void(T&)>& work) {
        bool ran = false;
        ui.queueModal(QStringLiteral("%1").arg(T::staticMetaObject.className()).section(u':', -1),
                      [&](QDialog& dialog) {
                          auto* window = qobject_cast<T*>(&dialog);
                          if (!window) throw std::logic_error("another window was shown");
                          work(*window);
                          ran = true;
                          return int(QDialog::Rejected);
                      });
        T::openWindow();
        QVERIFY2(ran, "the window was not shown");
    }
};

// Seven items, one or two of each category; the stock items C001 (10 in stock) and C002 (4).
inline void addCatalogue(pd::test::ShopFixture& shop) {
    shop.addItem("T001", "柯达胶卷冲洗", "卷", pd::test::prices(8, 7, 6, 5, 4, 3));
    shop.addItem("T120", "120胶卷冲洗", "卷", pd::test::prices(9, 8, 7, 6, 5, 4));
    shop.addItem("D001", "数码冲印6寸", "张", pd::test::prices(1, 1, 1, 1, 1, 1));
    shop.addItem("R001", "反转片冲洗", "卷", pd::test::prices(20, 18, 16, 15, 14, 13));
    shop.addItem("C001", "富士胶卷120", "卷", pd::test::prices(12, 11, 10, 9, 8, 7), 10);
    shop.addItem("C002", "电池", "节", pd::test::prices(5, 5, 5, 5, 5, 5), 4);
    shop.addItem("S001", "证照制作", "套", pd::test::prices(30, 28, 26, 25, 24, 23));
}

struct StockInRecord {
    QString code, name, number, date, time, operatorCode, memo;
    QStringList all() const { return {code, name, number, date, time, operatorCode, memo}; }
};

inline QList<StockInRecord> stockInRecords(pd::test::ShopFixture& shop) {
    pd::Query q(shop.dm->DSDB, QStringLiteral("records"));
    q.setSql(QStringLiteral("SELECT * FROM ServiceInput"));
    q.open();
    QList<StockInRecord> records;
    for (q.first(); !q.eof(); q.next())
        records << StockInRecord{q.text("siCode"), q.text("siName"), q.text("siNumber"),
                                 q.text("siDate"), q.text("siTime"), q.text("oiCode"),
                                 q.text("siMemo")};
    return records;
}

// Types text as the keyboard does, Chinese characters included (QTest types ASCII only).
inline void typeInto(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, char(c.unicode()));
        } else {
            QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
        }
    }
}

// Types text into an editable box and presses Enter in it.
inline void searchFor(QComboBox* box, const QString& text) {
    box->setEditText(QString());
    typeInto(box->lineEdit(), text);
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
}

// What the grid shows in one column (by field), row by row.
inline QStringList shown(const pd::ui::DbGrid& grid, const QString& field) {
    QStringList texts;
    const int column = grid.columnIndex(field);
    for (int r = 0; r < grid.rowCount(); ++r) texts << grid.displayText(r, column);
    return texts;
}

// The rows of the first sheet of a workbook as a spreadsheet program shows them, each cell as
// text (tests/support/Spreadsheet.h tells the text cells from the numbers).
inline QList<QStringList> readWorkbook(const QString& path) {
    return pd::test::unquoted(pd::test::readSheet(path));
}

}  // namespace mdtest

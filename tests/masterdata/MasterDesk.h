#pragma once
// A shop of its own with the scripted message boxes, an operator logged in, and helpers to run
// a master-data window as the main window shows it (modally, through Interaction) and to read
// what its grid shows or a workbook holds.
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <functional>
#include <stdexcept>

#include "data/DataModule.h"
#include "support/ShopFixture.h"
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

// The rows of the first sheet of a workbook, read back by openpyxl, each cell as text.
inline QList<QStringList> readWorkbook(const QString& path) {
    const QString program = QFile::exists(QStringLiteral("/usr/bin/python3"))
                                ? QStringLiteral("/usr/bin/python3")
                                : QStringLiteral("python3");
    QProcess python;
    python.start(program,
                 {QStringLiteral("-c"),
                  QStringLiteral("import json,sys,openpyxl\n"
                                 "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                                 "print(json.dumps([[('' if c is None else str(c)) for c in r] "
                                 "for r in ws.iter_rows(values_only=True)], ensure_ascii=False))"),
                  path});
    if (!python.waitForFinished(60000)) throw std::runtime_error("python did not finish");
    if (python.exitCode() != 0)
        throw std::runtime_error(python.readAllStandardError().toStdString());
    QList<QStringList> rows;
    const QJsonArray all = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    for (const auto& row : all) {
        QStringList cells;
        for (const auto& cell : row.toArray()) cells << cell.toString();
        rows << cells;
    }
    return rows;
}

}  // namespace mdtest

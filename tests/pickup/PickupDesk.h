#pragma once
// The pickup desk for one test: a shop of its own with a logged-in operator, a few customers
// and items, the scripted message boxes and the pickup page, and the jobs the tests settle.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "OpenJobs.h"
#include "data/DataModule.h"
#include "intake/AcceptPage.h"
#include "intake/TfrmModifyPrice.h"
#include "intake/TfrmSelectService.h"
#include "operators/TfrmAdminUserValidate.h"
#include "pickup/GetPage.h"
#include "pickup/JobLines.h"
#include "pickup/Settlement.h"
#include "pickup/TfrmAddNewBusinessSec.h"
#include "pickup/TfrmModifyServiceNumber.h"
#include "report/Document.h"
#include "slips/Reprint.h"
#include "support/ShopFixture.h"
#include "ui/ButtonEdit.h"
#include "ui/Colors.h"
#include "ui/CurrencyEdit.h"
#include "ui/DbGrid.h"
#include "ui/FlatEdit.h"
#include "ui/Forms.h"
#include "ui/Interaction.h"
#include "ui/ScriptedInteraction.h"
#include "ui/SpinEdit.h"

using pd::DM;
using pd::Money;
using pd::pickup::GetPage;
using pd::pickup::TfrmAddNewBusinessSec;
using pd::pickup::TfrmModifyServiceNumber;
using pd::test::JobLine;
using pd::test::OpenJob;
using pd::ui::Answer;
using pd::ui::ScriptedInteraction;

namespace pickup_test {

inline Money yuan(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

// A shop with a logged-in operator, a few customers and items, and the pickup page.
struct Desk {
    pd::test::ShopFixture shop;
    ScriptedInteraction ui;
    std::unique_ptr<GetPage> page;
    std::vector<pd::report::Document> previews;

    Desk() {
        DM->operatorName = QStringLiteral("小王");
        DM->operatorCode = QStringLiteral("02");
        DM->operatorGrade = 3;
        shop.addCustomer("M001", "张三", "会员价");
        shop.addCustomer("V001", "李四", "会员VIP价");
        shop.addCustomer("K001", "公司甲", "行业价", /*credit=*/true);
        shop.addItem("T001", "胶卷冲洗", "卷", pd::test::prices(10, 9, 8, 7, 6, 5));
        shop.addItem("D001", "数码冲印", "张", pd::test::samePrice(yuan("2.5")), 0, false, false,
                     30);
        shop.addItem("C001", "电池", "节", pd::test::prices(12, 11, 10, 9, 8, 7), /*stock=*/2);
        shop.addItem("S001", "照片修复", "小时", pd::test::samePrice(yuan("4")), 0,
                     /*decimal=*/true, /*modifyPrice=*/true, /*press=*/50);
        page = std::make_unique<GetPage>();
        ui.onPreview = [this](const pd::report::Document& d) { previews.push_back(d); };
    }
    ~Desk() {
        page.reset();
        pd::ui::forms::clear();
    }

    // Writes the job as the intake commit leaves an open job and adds it to the lists.
    void add(const OpenJob& job) {
        pd::test::addOpenJob(job);
        page->appendOpenJob(job.batchCode, job.customerCode, job.customerName);
    }
    void show(int index) {
        page->cbBatchCode->setCurrentIndex(index);
        page->cbBatchCodeChange();
    }
    void pressEnterIn(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }
    // The result of the last showing of a modal window of that name (-1: never shown).
    int modalResult(const QString& objectName) const {
        for (auto it = ui.modals.rbegin(); it != ui.modals.rend(); ++it)
            if (it->objectName == objectName) return it->result;
        return -1;
    }
    QString archived(const QString& batchCode, const QString& column) {
        return shop.field("BusinessMainBAK", "bBatchCode", batchCode, column);
    }
};

inline OpenJob job35(const QString& batchCode, const QString& customer, const QString& name,
              const QString& priceType, bool credit) {
    OpenJob job;
    job.batchCode = batchCode;
    job.customerCode = customer;
    job.customerName = name;
    job.priceType = priceType;
    job.credit = credit;
    job.hint = true;
    job.lines = {JobLine{"T001", "胶卷冲洗", "卷", "2", yuan("10")},
                 JobLine{"D001", "数码冲印", "张", "6", yuan("2.5")}};
    return job;  // 20 + 15 = 35
}

// A member's job of one line (张三, M001).
inline OpenJob memberJob(const QString& batchCode, const JobLine& line) {
    OpenJob job;
    job.batchCode = batchCode;
    job.customerCode = "M001";
    job.customerName = "张三";
    job.lines = {line};
    return job;
}

}  // namespace pickup_test

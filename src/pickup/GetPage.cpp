#include "pickup/GetPage.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace pd::pickup {

GetPage::GetPage(QWidget* parent) : QWidget(parent) {
    setObjectName("tsGetWindow");
    auto* layout = new QVBoxLayout(this);
    auto make = [&](QComboBox*& box, const char* name) {
        box = new QComboBox(this);
        box->setObjectName(name);
        layout->addWidget(box);
    };
    make(cbBatchCode, "cbBatchCode");
    make(fcbCCode, "fcbCCode");
    make(fcbCName, "fcbCName");
    make(fcbCJ, "fcbCJ");
    make(fcbJF, "fcbJF");
    make(fcbDN, "fcbDN");
    make(fcbSY, "fcbSY");
}

GetPage::~GetPage() = default;

bool GetPage::handleCtrlKey(QKeyEvent*) { return false; }
void GetPage::focusBatchCode() {}
void GetPage::setMemoColumnWidth(int) {}

void GetPage::appendOpenJob(const QString& batchCode, const QString& customerCode,
                            const QString& customerName) {
    cbBatchCode->addItem(batchCode);
    fcbCCode->addItem(customerCode);
    fcbCName->addItem(customerName);
}

}  // namespace pd::pickup

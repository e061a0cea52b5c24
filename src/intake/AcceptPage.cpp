#include "intake/AcceptPage.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QVBoxLayout>

namespace pd::intake {

AcceptPage::AcceptPage(QWidget* parent) : QWidget(parent) {
    setObjectName("tsAcceptWindow");
    auto* layout = new QVBoxLayout(this);
    fcbCJ_ = new QComboBox(this);
    fcbJF_ = new QComboBox(this);
    fcbDN_ = new QComboBox(this);
    fcbSY_ = new QComboBox(this);
    lbHint = new QListWidget(this);
    for (QWidget* w : {static_cast<QWidget*>(fcbCJ_), static_cast<QWidget*>(fcbJF_),
                       static_cast<QWidget*>(fcbDN_), static_cast<QWidget*>(fcbSY_),
                       static_cast<QWidget*>(lbHint)})
        layout->addWidget(w);
    fcbCJ_->setObjectName("fcbCJ_");
    fcbJF_->setObjectName("fcbJF_");
    fcbDN_->setObjectName("fcbDN_");
    fcbSY_->setObjectName("fcbSY_");
    lbHint->setObjectName("lbHint");
}

AcceptPage::~AcceptPage() = default;

bool AcceptPage::handleCtrlKey(QKeyEvent*) { return false; }
void AcceptPage::focusCustomerCode() {}
void AcceptPage::setMemoColumnWidth(int) {}

}  // namespace pd::intake

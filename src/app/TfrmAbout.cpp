/*
 * Builds a fixed-size modal box, a picture beside three lines of text, with one button below that
 * accepts and so closes it. Everything happens in the constructor, and the widgets belong to the
 * dialog, which deletes them.
 */
#include "app/TfrmAbout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Pictures.h"
#include "app/Version.h"
#include "ui/Dialogs.h"

namespace pd::app {

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmAbout"));
    setWindowTitle(QStringLiteral("关于本软件"));
    setModal(true);

    imgAbout = new QLabel(this);
    imgAbout->setPixmap(pictures::about());
    lblProduct = new QLabel(QStringLiteral("彩扩冲印店管理系统"), this);
    // This is a copy, so the larger size reaches the label only through setFont: 9 points become
    // 13.
    QFont big = lblProduct->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    lblProduct->setFont(big);
    lblVersion = new QLabel(QStringLiteral("版本 ") + programVersion(), this);
    lblMaker = new QLabel(QStringLiteral("出品: 彩扩冲印店管理系统开发组"), this);
    bbtnOK = new QPushButton(QStringLiteral("确定"), this);
    bbtnOK->setObjectName(QStringLiteral("bbtnOK"));
    connect(bbtnOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    texts->addWidget(lblProduct);
    texts->addWidget(lblVersion);
    texts->addWidget(lblMaker);
    auto* top = new QHBoxLayout;
    top->addWidget(imgAbout, 0, Qt::AlignTop);
    top->addLayout(texts);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbtnOK);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    ui::setupDialogButtons(*this, bbtnOK);
    // Stays last, since sizeHint measures the finished layout; anything added later would not
    // enlarge the box.
    setFixedSize(sizeHint());
}

}  // namespace pd::app

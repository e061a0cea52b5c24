#pragma once
// Paying by the means of the shop in the tests: choosing one in a window's 付款方式 as the clerk
// does, answering the split window (分开付款) with amounts, and reading back the money records
// and the day close's means.
//
//   pd::test::chooseMeans(*page->payMeans, "微信");
//   pd::test::queueSplit(desk.ui, "现金:15,微信:20");   // then click 分开付款...
//   QCOMPARE(pd::test::moneyRecords(desk.shop), QString("intake:现金:10 intake:微信:20"));
#include <QComboBox>
#include <QPushButton>
#include <QString>
#include <QStringList>

#include "accounts/DayClose.h"
#include "data/DataModule.h"
#include "data/Money.h"
#include "data/Query.h"
#include "support/ShopFixture.h"
#include "ui/CurrencyEdit.h"
#include "ui/PaymentChoice.h"
#include "ui/ScriptedInteraction.h"
#include "ui/TfrmSplitPayment.h"

namespace pd::test {

// The means chosen in the list (the clerk's Down and Up do the same).
inline void chooseMeans(ui::PaymentChoice& choice, const QString& means) {
    choice.reloadOffered();
    const int at = choice.cbMeans->findText(means);
    if (at < 0) throw std::runtime_error("no such means in the list");
    choice.cbMeans->setCurrentIndex(at);
}

// "现金:15,微信:20" typed into the split window, each amount in its means' row.
inline void typeSplit(ui::TfrmSplitPayment& w, const QString& parts) {
    for (ui::CurrencyEdit* edit : w.amounts) edit->clearValue();
    for (const QString& item : parts.split(u',', Qt::SkipEmptyParts)) {
        const QStringList pair = item.split(u':');
        const int row = int(w.means.indexOf(pair[0]));
        if (row < 0) throw std::runtime_error("no such means in the split window");
        w.amounts[size_t(row)]->setText(pair[1]);
    }
}

// The next split window gets `parts` and 确定. When it stays open (the amounts do not add up),
// `refusal` gets the message it gave and the window is cancelled.
inline void queueSplit(ui::ScriptedInteraction& ui, const QString& parts,
                       QString* refusal = nullptr) {
    ui.queueModal(QStringLiteral("TfrmSplitPayment"), [&ui, parts, refusal](QDialog& d) {
        auto& w = static_cast<ui::TfrmSplitPayment&>(d);
        typeSplit(w, parts);
        const size_t before = ui.messages.size();
        w.bbtnOK->click();
        if (w.result() != QDialog::Accepted) {
            if (refusal && ui.messages.size() > before) *refusal = ui.messages.back().text;
            w.reject();
        }
        return ui::ScriptedInteraction::kDialogResult;
    });
}

// The money records of the journal (or those a return kept, AuditMoney), "kind:means:amount"
// each, in a fixed order; `where` (the test's own SQL) picks some of them.
inline QString moneyRecords(ShopFixture& shop, const QString& table = QStringLiteral("ZAcc"),
                            const QString& where = QStringLiteral("1=1")) {
    Query q(shop.dm->DSDB, QStringLiteral("PaymentScript"));
    q.setSql(QStringLiteral("Select aKind, aMethod, aSumMoney From %1 Where %2 Order By aKind, "
                            "aMethod, aSumMoney")
                 .arg(schema::tableName(table), where));
    q.open();
    QStringList records;
    for (q.first(); !q.eof(); q.next())
        records << q.text(QStringLiteral("aKind")) + u':' + q.text(QStringLiteral("aMethod")) +
                       u':' + q.money(QStringLiteral("aSumMoney")).toPlainText();
    return records.join(u' ');
}

// The day close's money by means other than cash: "微信:20.5/2" (net amount / payments), with
// "-3/1" after it for refunds ("微信:17.5/2-3/1"), each means once, by name.
inline QString otherMeans(const accounts::DayFigures& f) {
    QStringList out;
    for (const auto& [means, m] : f.otherMeans) {
        QString text = means + u':' + m.taken.amount.toPlainText() + u'/' +
                       QString::number(m.taken.records);
        if (m.refunded.records > 0)
            text += QStringLiteral("-%1/%2").arg(m.refunded.amount.toPlainText()).arg(m.refunded.records);
        out << text;
    }
    return out.join(u' ');
}

// The day close of the shop's day (every operator): the cash expected and the other means.
inline QString dayCloseMeans(ShopFixture& shop) {
    const accounts::DayFigures f = accounts::dayFigures(*shop.dm, shop.now.date(), QString());
    const QString others = otherMeans(f);
    return QStringLiteral("现金:") + f.expectedCash().toPlainText() +
           (others.isEmpty() ? QString() : u' ' + others);
}

}  // namespace pd::test

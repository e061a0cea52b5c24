#include "ui/OptionalDateEdit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

#include "data/Clock.h"

namespace pd::ui {

namespace {
const QDate kEmptyDate(1752, 9, 14);  // the earliest date QDateEdit takes stands for "no date"
}

OptionalDateEdit::OptionalDateEdit(QWidget* parent) : QDateEdit(parent) {
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    setMinimumDate(kEmptyDate);
    setSpecialValueText(QStringLiteral(" "));
    setKeyboardTracking(false);
    setDate(kEmptyDate);
    connect(this, &QDateEdit::dateChanged, this, &OptionalDateEdit::report);
    connect(this, &QDateEdit::editingFinished, this, &OptionalDateEdit::report);
}

void OptionalDateEdit::report() {
    const QDate value = dateValue();
    if (value == reported_) return;
    reported_ = value;
    emit dateValueChanged();
}

QDate OptionalDateEdit::dateValue() const { return date() == kEmptyDate ? QDate() : date(); }

void OptionalDateEdit::setDateValue(const QDate& value) {
    setDate(value.isValid() ? value : kEmptyDate);
}

QString OptionalDateEdit::dateText() const {
    const QDate value = dateValue();
    return value.isValid() ? QLocale::c().toString(value, QStringLiteral("yyyy-MM-dd")) : QString();
}

void OptionalDateEdit::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) &&
        lineEdit()->selectedText() == lineEdit()->text() && !isReadOnly()) {
        setDate(kEmptyDate);
        event->accept();
        return;
    }
    if (!isReadOnly() && isEmpty() && !event->text().isEmpty() && event->text().at(0).isDigit()) {
        // Starting from today is not yet the operator's date: it counts once he has finished
        // (report() then compares with the empty date he started from).
        const QSignalBlocker quiet(this);
        setDate(pd::clock::today());
    }
    QDateEdit::keyPressEvent(event);
}

}  // namespace pd::ui

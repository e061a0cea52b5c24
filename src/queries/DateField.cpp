#include "queries/DateField.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "data/Clock.h"

namespace pd::queries {

namespace {
const QDate kEmptyDate(1752, 9, 14);  // the earliest date QDateEdit takes stands for "no date"
}

DateField::DateField(QWidget* parent) : QDateEdit(parent) {
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    setMinimumDate(kEmptyDate);
    setSpecialValueText(QStringLiteral(" "));
    setDate(kEmptyDate);
    setMinimumWidth(120);  // an empty field is as wide as a date in it
    connect(this, &QDateEdit::dateChanged, this, [this] {
        if (!quiet_) emit changed();
    });
}

QDate DateField::value() const { return date() == kEmptyDate ? QDate() : date(); }

void DateField::setValue(const QDate& date) { setDate(date.isValid() ? date : kEmptyDate); }

void DateField::setValueQuietly(const QDate& date) {
    const bool was = quiet_;
    quiet_ = true;
    setValue(date);
    quiet_ = was;
}

void DateField::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && !isReadOnly() &&
        lineEdit()->selectedText() == lineEdit()->text()) {
        setValue(QDate());
        event->accept();
        return;
    }
    // A digit typed into an empty field starts a date from today's, the year first: typing
    // "20260316" gives 2026-03-16, each section taking its digits in turn.
    if (!isReadOnly() && isEmpty() && !event->text().isEmpty() && event->text().at(0).isDigit()) {
        setValueQuietly(pd::clock::today());
        setSelectedSection(QDateTimeEdit::YearSection);
    }
    QDateEdit::keyPressEvent(event);
}

}  // namespace pd::queries

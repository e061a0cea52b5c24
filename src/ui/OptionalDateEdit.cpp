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
        // Typed over from the year on: "2026-03-10" as the clerk types it.
        setSelectedSection(QDateTimeEdit::YearSection);
    }
    // "2026-03-10" typed with its dashes: a full part of the date already moves on to the next,
    // so a dash typed at the start of a part is not a second step.
    const QString typed = event->text();
    if (typed.size() == 1 && QStringLiteral("-/.").contains(typed.at(0)) && !isEmpty()) {
        const int position = lineEdit()->cursorPosition();
        const bool atPartStart =
            (currentSection() == QDateTimeEdit::MonthSection && position == 5) ||
            (currentSection() == QDateTimeEdit::DaySection && position == 8);
        if (atPartStart) {
            event->accept();
            return;
        }
    }
    QDateEdit::keyPressEvent(event);
}

bool OptionalDateEdit::event(QEvent* event) {
    // Tab leaves the field, as in every other field of the shop's windows (a date edit would step
    // through its parts); the arrows and the separators still move between the parts.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool ctrlOrAlt = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
        if (!ctrlOrAlt && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
            const bool back =
                key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
            interpretText();  // what was typed counts before the focus moves on
            report();
            QWidget::focusNextPrevChild(!back);
            return true;
        }
    }
    return QDateEdit::event(event);
}

}  // namespace pd::ui

#include "ui/DateEdit.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QScreen>
#include <QStyle>
#include <algorithm>

#include "data/Clock.h"
#include "data/DateText.h"
#include "ui/Interaction.h"
#include "ui/KeyFilters.h"

namespace pd::ui {

namespace {

// The calendar shown under a date field: the shop's language, weeks from Monday; Esc closes it,
// Enter or a click chooses the day.
class CalendarPopup : public QCalendarWidget {
public:
    explicit CalendarPopup(QWidget* parent) : QCalendarWidget(parent) {
        setWindowFlags(Qt::Popup);
        setAttribute(Qt::WA_DeleteOnClose);
        setObjectName(QStringLiteral("calendarPopup"));
        setLocale(QLocale(QLocale::Chinese, QLocale::China));
        setFirstDayOfWeek(Qt::Monday);
        setGridVisible(true);
        setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            close();
            return;
        }
        QCalendarWidget::keyPressEvent(event);
    }
};

bool opensCalendar(const QKeyEvent& e) {
    if (e.key() == Qt::Key_F4 && !(e.modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return true;
    return e.key() == Qt::Key_Down && (e.modifiers() & Qt::AltModifier);
}

}  // namespace

DateEdit::DateEdit(QWidget* parent) : QLineEdit(parent) {
    setMaxLength(10);
    setMinimumWidth(120);  // an empty field is as wide as a date in it
    setToolTip(QStringLiteral("输入日期,如 2026-03-17 或 20260317;F4 打开日历"));
    KeyRules keys;
    keys.extra = QStringLiteral("-/.");
    KeyFilter::install(this, keys);
    calendarButton_ = addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                                QLineEdit::TrailingPosition);
    calendarButton_->setToolTip(QStringLiteral("日历(F4)"));
    connect(calendarButton_, &QAction::triggered, this, [this] { showCalendar(); });
    // Emptying the field is a whole answer at once: nothing more is to come.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text.isEmpty()) finishTyping();
    });
}

DateEdit::~DateEdit() {
    if (calendar_) calendar_->close();
}

QCalendarWidget* DateEdit::calendar() const {
    return calendar_ && calendar_->isVisible() ? calendar_.data() : nullptr;
}

QString DateEdit::dateText() const { return pd::dateText(value_); }

void DateEdit::setDateValue(const QDate& date) { take(date, false); }

void DateEdit::setDateValueQuietly(const QDate& date) { take(date, true); }

void DateEdit::take(const QDate& date, bool quietly) {
    const QDate value = date.isValid() ? date : QDate();
    const QString shown = pd::dateText(value);
    if (text() != shown) setText(shown);
    if (value == value_) return;
    value_ = value;
    if (!quietly) emit dateValueChanged();
}

bool DateEdit::finishTyping() {
    const TypedDate typed = parseTypedDate(text());
    switch (typed.kind) {
    case TypedDate::Kind::Date:
        take(typed.date, false);
        return true;
    case TypedDate::Kind::Empty:
        if (required_) {
            refuse(QStringLiteral("日期不能为空,请输入日期!"));
            return false;
        }
        take(QDate(), false);
        return true;
    case TypedDate::Kind::NoDate:
        refuse(notADateMessage(text()));
        return false;
    }
    return false;
}

void DateEdit::refuse(const QString& message) {
    if (!refusesItself_ || refusing_) return;
    // The message box takes the focus: that is not the clerk leaving the field.
    refusing_ = true;
    Interaction::instance().information(message, this);
    refusing_ = false;
    setFocus(Qt::OtherFocusReason);
    selectAll();
}

void DateEdit::showCalendar() {
    if (isReadOnly() || !isEnabled()) return;
    if (calendar_) calendar_->close();
    auto* popup = new CalendarPopup(this);
    const TypedDate typed = parseTypedDate(text());
    const QDate shown = typed.kind == TypedDate::Kind::Date ? typed.date
                        : value_.isValid()                  ? value_
                                                            : pd::clock::today();
    popup->setSelectedDate(shown);
    popup->setCurrentPage(shown.year(), shown.month());
    connect(popup, &QCalendarWidget::activated, this, &DateEdit::chosenInCalendar);
    connect(popup, &QCalendarWidget::clicked, this, &DateEdit::chosenInCalendar);
    calendar_ = popup;
    popup->adjustSize();
    // Under the field, or above it where the screen ends below.
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen* shown = screen()) {
        const QRect room = shown->availableGeometry();
        if (at.y() + popup->height() > room.bottom()) at.setY(mapToGlobal(QPoint(0, 0)).y() - popup->height());
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - popup->width())));
    }
    popup->move(at);
    popup->show();
    popup->setFocus(Qt::PopupFocusReason);
}

void DateEdit::chosenInCalendar(const QDate& date) {
    if (calendar_) calendar_->close();
    setFocus(Qt::PopupFocusReason);
    setDateValue(date);
}

void DateEdit::keyPressEvent(QKeyEvent* event) {
    if (opensCalendar(*event)) {
        showCalendar();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A date that is none stops here; a good one lets Enter go on as in every field.
        if (!finishTyping()) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

bool DateEdit::event(QEvent* event) {
    // Tab takes the date typed before the focus moves on; a text that is no date keeps it here.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && !finishTyping())
            return true;
    }
    return QLineEdit::event(event);
}

void DateEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // A message box, a menu or the calendar taking the focus is not the clerk leaving.
    const auto reason = event->reason();
    if (refusing_ || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return;
    finishTyping();
}

void DateEdit::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::ReadOnlyChange || event->type() == QEvent::EnabledChange)
        calendarButton_->setVisible(!isReadOnly() && isEnabled());
}

}  // namespace pd::ui

#pragma once
// The date field of every window (the query windows' dates, the day close's day, a member's
// birthday, the grids' date cells): a line the clerk types a whole date into, "1990-05-20",
// "19900520", "1990/05/20" or "1990.5.20" alike (pd::parseTypedDate), shown as "yyyy-MM-dd"
// once taken. It may be left empty. A date that does not exist is refused with a message and
// the text stays for correcting; nothing typed is ever replaced by today's date. F4, Alt+Down
// or the button at its right end opens a calendar in Chinese on the field's date, or on today's
// (the program's clock) when it is empty.
//
// The date counts as typed when the clerk has finished with it: Enter, leaving the field, or a
// day chosen in the calendar; emptying the field counts at once. dateValueChanged() then follows
// every change of the date, typed, chosen or set, but not one set quietly.
#include <QDate>
#include <QLineEdit>
#include <QCalendarWidget>
#include <QPointer>


namespace pd::ui {

class DateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);
    ~DateEdit() override;

    QDate dateValue() const { return value_; }  // null when empty
    void setDateValue(const QDate& date);        // a null date empties it
    void setDateValueQuietly(const QDate& date);  // the same without dateValueChanged()
    bool isEmpty() const { return !value_.isValid(); }
    void clearDate() { setDateValue(QDate()); }
    // The date as shown ("2026-03-17"); empty when empty.
    QString dateText() const;

    // A field that must hold a date (the day close's day): emptying it is refused.
    void setRequired(bool required) { required_ = required; }
    // Whether the field refuses a date that does not exist with its own message (the default),
    // or leaves the text to the one who writes it into a table and says so there (a grid's
    // cell, a data-aware editor).
    void setRefusesItself(bool refuses) { refusesItself_ = refuses; }

    // Takes what was typed as the field's date. False when it is no date (the text stays, and
    // the field says so when it refuses by itself).
    bool finishTyping();

    // The calendar (F4, Alt+Down, the button): opens on the field's date or today's.
    void showCalendar();
    QCalendarWidget* calendar() const;  // while it is open; else null

signals:
    void dateValueChanged();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void take(const QDate& date, bool quietly);
    void refuse(const QString& message);
    void chosenInCalendar(const QDate& date);

    QDate value_;
    bool required_ = false;
    bool refusesItself_ = true;
    bool refusing_ = false;
    QAction* calendarButton_ = nullptr;
    QPointer<QCalendarWidget> calendar_;
};

}  // namespace pd::ui

#pragma once
// A date field that may be left empty (the filter dates of the query windows): "yyyy-MM-dd" with
// a calendar pop-up, blank while empty. Delete or Backspace over the whole text empties it;
// typing a digit into an empty field starts from today's date, typed over from the year; Tab
// leaves the field (the arrows and separators move between its parts). The date counts as changed
// when the operator has finished with it (Enter, leaving the field, the arrows or the calendar),
// not at every digit, so a filter that follows it runs once per date.
#include <QDate>
#include <QDateEdit>

namespace pd::ui {

class OptionalDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit OptionalDateEdit(QWidget* parent = nullptr);

    QDate dateValue() const;               // null when empty
    void setDateValue(const QDate& date);  // a null date empties it
    bool isEmpty() const { return !dateValue().isValid(); }
    void clearDate() { setDateValue(QDate()); }
    // The date as shown ("2026-03-17"); empty when empty.
    QString dateText() const;

signals:
    // The date changed (also to empty), by the operator or by setDateValue.
    void dateValueChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    void report();
    QDate reported_;  // the date last reported by dateValueChanged (null: empty)
};

}  // namespace pd::ui

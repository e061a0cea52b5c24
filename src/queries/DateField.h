#pragma once
// A date field that may be empty ("收件日期:", "登录日期:"): shown as "yyyy-MM-dd" with a calendar
// pop-up, blank when empty. Delete or Backspace over the whole text empties it; typing a digit
// into an empty field starts from today's date on the program's clock. changed() follows every
// change of the value, typed, picked or set, but not one set quietly.
#include <QDate>
#include <QDateEdit>

namespace pd::queries {

class DateField : public QDateEdit {
    Q_OBJECT
public:
    explicit DateField(QWidget* parent = nullptr);

    QDate value() const;                      // null when empty
    void setValue(const QDate& date);         // a null date empties it
    void setValueQuietly(const QDate& date);  // the same without changed()
    bool isEmpty() const { return !value().isValid(); }

signals:
    void changed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool quiet_ = false;
};

}  // namespace pd::queries

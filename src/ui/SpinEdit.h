#pragma once
// An edit with an up-down spin: the arrows (buttons, Up/Down keys, wheel) step the number within
// [minimum, maximum], but whatever the operator types stays as typed — "2.5", "150", "-5" are
// neither clamped nor refused; the window checks them.
#include <QAbstractSpinBox>
#include <QString>
#include <optional>

#include "data/Money.h"

namespace pd::ui {

class SpinEdit : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit SpinEdit(QWidget* parent = nullptr);

    QString textValue() const;            // the text as typed
    void setTextValue(const QString& text);
    std::optional<pd::Decimal> number() const;  // nullopt when the text is not a number
    void setValue(qint64 value);

    void setRange(qint64 minimum, qint64 maximum);
    qint64 minimum() const { return min_; }
    qint64 maximum() const { return max_; }
    void setSingleStep(qint64 step) { step_ = step; }
    qint64 singleStep() const { return step_; }

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

signals:
    void textValueChanged(const QString& text);

protected:
    StepEnabled stepEnabled() const override;

private:
    qint64 min_ = 0;
    qint64 max_ = 99;
    qint64 step_ = 1;
};

}  // namespace pd::ui

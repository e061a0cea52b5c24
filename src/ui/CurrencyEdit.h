#pragma once
// A money edit: shows its amount in the display format "￥,0.00;-￥,0.00" ("￥1,234.50") while it
// does not have the focus, and the plain amount ("1234.5") while it is being typed into. The
// typed text is read exactly (pd::Money::parse), never through a double. An amount the edit
// shows rounded to fen (0.525 as "￥0.53", halves away from zero as a clerk counts) still reads
// back as the amount itself; shownValue() gives the amount as shown. Only digits, "." and "-"
// can be typed.
#include <QLineEdit>
#include <optional>

#include "data/Money.h"

namespace pd::ui {

// Cash is counted to the fen as it is shown: the amount rounded to the fen, halves away from
// zero (9.999 shows ￥10.00 and counts as 10.00; 0.6249 shows ￥0.62).
pd::Money roundedToFen(pd::Money amount);
// Is the money received short of the amount due, both counted as shown?
bool cashIsShort(pd::Money due, pd::Money received);
// The change handed back: the money received less the amount due, both as shown; never
// negative.
pd::Money changeFor(pd::Money due, pd::Money received);

class CurrencyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CurrencyEdit(QWidget* parent = nullptr);

    // The amount typed (zero when empty or not a number).
    pd::Money value() const;
    // The amount typed; nullopt when the text is not a number. An empty edit reads as zero.
    std::optional<pd::Money> parsedValue() const;
    bool isBlank() const;
    // The amount as the edit shows it once left: rounded to the fen (zero when empty or not a
    // number).
    pd::Money shownValue() const { return roundedToFen(value()); }
    void setValue(pd::Money value);
    void clearValue();  // empty

    // "￥1,234.50", "1,234.50", " 12.5 " -> the amount; nullopt for anything else.
    static std::optional<pd::Money> parseText(const QString& text);

    // Never narrower than a five-figure amount in the display format ("￥99,999.00"): a layout
    // squeezed by a small screen takes the room from elsewhere, never a job's leading digits.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

signals:
    // The amount was changed by the operator (typing) or by setValue.
    void valueChanged();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Shows the display format (or the typing form when focused) of the current amount.
    void reformat();
    bool formatting() const { return formatting_; }

private:
    // Puts the amount's display (or typing) form into the edit and remembers the amount exactly.
    void showAmount(pd::Money amount);
    int wholeAmountWidth() const;

    bool formatting_ = false;
    // The amount behind the text the edit formatted itself, as long as that text stands: the
    // displayed form is rounded to fen, the amount is not. Any other text (typed, or set from
    // outside) is read as it stands.
    pd::Money shownAmount_;
    bool showingAmount_ = false;
};

}  // namespace pd::ui

#pragma once
// A code field (customer code, item code): Enter emits enterPressed and goes no further (so a
// dialog's default button is not pressed); the space key emits spacePressed (open the picker)
// and is not typed. Optionally turns letters into capitals, typed or pasted.
#include <QLineEdit>

namespace pd::ui {

class CodeEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CodeEdit(QWidget* parent = nullptr);

    // Letters typed, pasted or dropped in become capitals.
    void setUpperCase(bool upper);
    bool upperCase() const { return upper_; }
    // When off, a space is typed like any other character and spacePressed is not emitted.
    void setSpaceOpensPicker(bool opens) { spaceOpensPicker_ = opens; }
    bool spaceOpensPicker() const { return spaceOpensPicker_; }

    // Runs the Enter handling as if the operator had pressed Enter (a picker returning a code).
    void pressEnter();

signals:
    void enterPressed();
    void spacePressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool upper_ = false;
    bool spaceOpensPicker_ = true;
};

}  // namespace pd::ui

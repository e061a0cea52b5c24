#pragma once
// The navigator bar over a pd::Query: first, prior, next, last, insert, delete, edit, post,
// cancel, refresh, each with its hint, each able to be hidden, enabled by the dataset's state.
// Delete asks the standard question "删除记录吗?" (through Interaction) first. After a button's
// own action the bar emits clicked(button), where the window adds its own work.
#include <QWidget>
#include <array>
#include <memory>

class QToolButton;

namespace pd {
class Query;
}

namespace pd::ui {

class DbNavigator : public QWidget {
    Q_OBJECT
public:
    enum class Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };
    Q_ENUM(Button)
    static constexpr int kButtonCount = 10;

    explicit DbNavigator(QWidget* parent = nullptr);
    ~DbNavigator() override;

    void setQuery(pd::Query* query);
    pd::Query* query() const;

    // Which buttons are shown (all ten by default).
    void setButtonVisible(Button button, bool visible);
    void setVisibleButtons(std::initializer_list<Button> buttons);  // the others are hidden
    bool isButtonVisible(Button button) const;
    // Whether the button can be used now (shown and enabled by the dataset's state).
    bool isButtonEnabled(Button button) const;
    QToolButton* button(Button button) const;
    static QString hint(Button button);  // "第一条记录" ...

    // Insert appends at the end instead of inserting at the current row.
    void setInsertAppends(bool appends);
    // Delete asks "删除记录吗?" first (default true).
    void setConfirmDelete(bool confirm);

    // Runs a button's action as a click does (nothing when it is disabled), then emits clicked.
    // Errors of the action go to the general error box (handler guard); clicked is then not
    // emitted.
    void click(Button button);

    // Re-reads the dataset's state (done by itself on every change of the query).
    void updateButtons();

signals:
    void clicked(pd::ui::DbNavigator::Button button);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace pd::ui

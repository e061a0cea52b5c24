/*
 * A row of ten tool buttons drives one pd::Query. The Button value is the index into kLooks and
 * into the button and visibility arrays, so all four must keep the same order. Signals of the
 * query lead to updateButtons, which alone works out what is enabled. A press goes through click,
 * which reads the state afresh, runs the action inside guard, refreshes the buttons and only then
 * emits clicked.
 */
#include "ui/DbNavigator.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QToolButton>
#include <vector>

#include "data/Query.h"
#include "ui/DbEdits.h"
#include "ui/DbGrid.h"
#include "ui/Interaction.h"

namespace pd::ui {

namespace {

// The texts are UTF-8 literals, except name, which is read as Latin-1 and becomes the button's
// object name, so it has to stay plain ASCII.
struct ButtonLook {
    const char* name;
    const char* glyph;
    const char* hint;
};

// In the order of the bar.
const ButtonLook kLooks[DbNavigator::kButtonCount] = {
    {"First", "|◀", "第一条记录"},     {"Prior", "◀", "上一条记录"},
    {"Next", "▶", "下一条记录"},       {"Last", "▶|", "最后一条记录"},
    {"Insert", "+", "插入一条新记录"}, {"Delete", "−", "删除当前一条记录"},
    {"Edit", "▲", "修改当前一条记录"}, {"Post", "✓", "确认修改"},
    {"Cancel", "✗", "放弃修改"},       {"Refresh", "↻", "刷新数据"},
};

}  // namespace

struct DbNavigator::Impl {
    // Turns null by itself when the query is destroyed, so the bar does not own the query and may
    // outlive it.
    QPointer<pd::Query> query;
    std::vector<QMetaObject::Connection> connections;
    std::array<QToolButton*, kButtonCount> buttons{};
    // Kept apart from the widgets because QWidget::isVisible is also false while the window itself
    // is not shown yet.
    std::array<bool, kButtonCount> visible{};
    bool insertAppends = false;
    bool confirmDelete = true;
};

DbNavigator::DbNavigator(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>()) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < kButtonCount; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(kLooks[i].name));
        b->setText(QString::fromUtf8(kLooks[i].glyph));
        b->setToolTip(QString::fromUtf8(kLooks[i].hint));
        // Pressing a button leaves the focus in the editor being typed in, so no focus change
        // hands over its text; click has to call flushEditors for that.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(false);
        b->setMinimumWidth(24);
        layout->addWidget(b);
        d->buttons[i] = b;
        d->visible[i] = true;
        // Copied into the lambda, so each button keeps its own value after the loop has moved on.
        const auto which = Button(i);
        connect(b, &QToolButton::clicked, this, [this, which] { click(which); });
    }
    layout->addStretch();
    updateButtons();
}

DbNavigator::~DbNavigator() {
    // The slots reach into d, which is gone before the QObject base would drop the connections, so
    // they are cut here first.
    for (auto& c : d->connections) disconnect(c);
}

// Null is allowed and leaves every button disabled. The old query's connections are cut first, so
// it can no longer trigger updates here.
void DbNavigator::setQuery(pd::Query* query) {
    for (auto& c : d->connections) disconnect(c);
    d->connections.clear();
    d->query = query;
    if (query) {
        auto update = [this] { updateButtons(); };
        // On destroyed the QPointer is already null, so that update disables the whole bar.
        d->connections = {
            connect(query, &pd::Query::opened, this, update),
            connect(query, &pd::Query::closed, this, update),
            connect(query, &pd::Query::layoutReset, this, update),
            connect(query, &pd::Query::currentRowChanged, this, update),
            connect(query, &pd::Query::rowInserted, this, update),
            connect(query, &pd::Query::rowRemoved, this, update),
            connect(query, &pd::Query::stateChanged, this, update),
            connect(query, &QObject::destroyed, this, update),
        };
    }
    updateButtons();
}

pd::Query* DbNavigator::query() const { return d->query; }

void DbNavigator::setButtonVisible(Button button, bool visible) {
    d->visible[int(button)] = visible;
    d->buttons[int(button)]->setVisible(visible);
}

void DbNavigator::setVisibleButtons(std::initializer_list<Button> buttons) {
    // Hiding all first makes the list complete in itself: its order and duplicates do not matter,
    // and an empty list hides the whole bar.
    for (int i = 0; i < kButtonCount; ++i) setButtonVisible(Button(i), false);
    for (Button b : buttons) setButtonVisible(b, true);
}

bool DbNavigator::isButtonVisible(Button button) const { return d->visible[int(button)]; }

bool DbNavigator::isButtonEnabled(Button button) const {
    // QWidget::isEnabled is also false when a parent is disabled, so click does nothing in a
    // disabled window.
    return d->visible[int(button)] && d->buttons[int(button)]->isEnabled();
}

QToolButton* DbNavigator::button(Button button) const { return d->buttons[int(button)]; }

QString DbNavigator::hint(Button button) { return QString::fromUtf8(kLooks[int(button)].hint); }

void DbNavigator::setInsertAppends(bool appends) { d->insertAppends = appends; }

void DbNavigator::setConfirmDelete(bool confirm) { d->confirmDelete = confirm; }

void DbNavigator::updateButtons() {
    pd::Query* q = d->query;
    // Starts all false, which is the result for no query or a closed one.
    std::array<bool, kButtonCount> on{};
    if (q && q->isOpen()) {
        const bool editing = q->state() == pd::Query::State::Edit ||
                             q->state() == pd::Query::State::Insert;
        const int row = q->currentRow();
        // The rows known so far: a long list still reading its rowids has more after them,
        // and is not counted for the buttons (at every move of a list of a million jobs).
        const int count = q->loadedRowCount();
        const bool modify = q->canModify();
        on[int(Button::First)] = on[int(Button::Prior)] = row > 0;
        // With 200 rows loaded and the current row at 199, Next stays enabled as long as more
        // rowids are still to be read; once all are loaded it goes off. Without a current row
        // (below 0) both are off.
        on[int(Button::Next)] = on[int(Button::Last)] =
            row >= 0 && (row < count - 1 || !q->allRowsLoaded());
        // As the platform's bar: insert stays offered while a row is edited (that row is
        // posted first), so the staff list can take one name after another.
        on[int(Button::Insert)] = modify;
        on[int(Button::Delete)] = modify && count > 0;
        on[int(Button::Edit)] = modify && !editing && count > 0;
        on[int(Button::Post)] = on[int(Button::Cancel)] = editing;
        on[int(Button::Refresh)] = !editing;
    }
    for (int i = 0; i < kButtonCount; ++i) d->buttons[i]->setEnabled(on[i]);
}

void DbNavigator::click(Button button) {
    updateButtons();
    // Past this check the query is there and open, since updateButtons has just disabled
    // everything otherwise.
    if (!isButtonEnabled(button)) return;
    pd::Query* q = d->query;
    bool done = false;
    guard([&] {
        // Leaving the row posts it: what the editors still hold (a half-typed amount) goes into
        // the row first, or stops the move with its error instead of being dropped.
        const bool leavesRow = button == Button::First || button == Button::Prior ||
                               button == Button::Next || button == Button::Last ||
                               button == Button::Insert;
        if (leavesRow && (q->state() == pd::Query::State::Edit ||
                          q->state() == pd::Query::State::Insert))
            flushEditors(*q);
        switch (button) {
        case Button::First: q->first(); break;
        case Button::Prior: q->prior(); break;
        case Button::Next: q->next(); break;
        case Button::Last: q->last(); break;
        case Button::Insert:
            if (d->insertAppends) q->append();
            else q->insert();
            break;
        case Button::Delete:
            if (!d->confirmDelete ||
                Interaction::instance().ask(MsgKind::Confirmation, DbGrid::deleteQuestion(), this))
                q->deleteRow();
            break;
        case Button::Edit: q->edit(); break;
        case Button::Post:
            // Post does not leave the row, so the flush above skipped it; the editors' text must
            // be in the row before it is posted.
            flushEditors(*q);
            q->post();
            break;
        case Button::Cancel: q->cancel(); break;
        case Button::Refresh: q->refresh(); break;
        }
        // Not reached when the action throws, so clicked is not emitted after an error.
        done = true;
    });
    updateButtons();
    // Has a guard of its own, so an error in a window's handler is handled apart from the action,
    // which is already complete.
    if (done) guard([&] { emit clicked(button); });
}

}  // namespace pd::ui

/*
 * Keeps an input widget and one field of a query's current row in step, in both directions.
 * Signals of the query lead to reload(), which runs showValue() with loading_ set. A change by the
 * operator goes through userChanged() to writeValue() with writing_ set, so an editor does not
 * react to its own doing. Text that does not convert stays on screen with dirty_ set until flush()
 * tries again, called by editorLeft() or by flushEditors(). The latter finds the editors in a
 * shared list kept by the constructor and destructor of DataAware.
 */
#include "ui/DbEdits.h"

#include <QAction>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>

#include "data/DateText.h"
#include "data/Query.h"
#include "ui/FieldText.h"
#include "ui/Interaction.h"
#include "ui/KeyFilters.h"

namespace pd::ui {

namespace {

// Built at the first call, so it exists before the first editor registers. It holds plain pointers
// and owns none of them.
std::vector<DataAware*>& registry() {
    static std::vector<DataAware*> editors;
    return editors;
}

// Puts back the former value rather than false, also when an exception leaves the scope: nested
// inside another Flag on the same bool, the inner one leaves it true.
struct Flag {
    bool& flag;
    bool was;
    explicit Flag(bool& f) : flag(f), was(f) { flag = true; }
    ~Flag() { flag = was; }
};

bool editing(const pd::Query& q) {
    return q.state() == pd::Query::State::Edit || q.state() == pd::Query::State::Insert;
}

}  // namespace

// --- DataAware ---

DataAware::DataAware() { registry().push_back(this); }

// The widget base of an editor is destroyed after this one, so Qt has not dropped the connections
// yet. Without the explicit disconnect a query signal could still reach reload() when showValue()
// has no override left.
DataAware::~DataAware() {
    disconnectQuery();
    auto& r = registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

void flushEditors(pd::Query& query) {
    // Copy: flushing may run handlers that create or destroy editors.
    const std::vector<DataAware*> editors = registry();
    // An exception from one flush() ends the loop and reaches the caller, which is thereby kept
    // from posting. Editors before it are already written, those after it stay pending.
    for (DataAware* e : editors)
        if (e->query() == &query) e->flush();
}

// The old connections go while query_ still names the old query. Text pending for the old field is
// dropped by reload(), so flush() first if it must be kept.
void DataAware::setField(pd::Query* query, const QString& field) {
    disconnectQuery();
    query_ = query;
    field_ = field;
    connectQuery();
    reload();
}

void DataAware::disconnectQuery() {
    for (auto& c : connections_) QObject::disconnect(c);
    connections_.clear();
}

void DataAware::connectQuery() {
    if (!query_) return;
    QWidget* self = asWidget();
    // For signals after which another row or another set of fields may be shown: pending text is
    // dropped even in edit state. Only the editor's own write is exempt, or it would reset the
    // text under the operator's cursor.
    auto always = [this] {
        if (!writing_) reload();
    };
    connections_ = {
        QObject::connect(query_, &pd::Query::opened, self, always),
        QObject::connect(query_, &pd::Query::closed, self, always),
        QObject::connect(query_, &pd::Query::layoutReset, self, always),
        QObject::connect(query_, &pd::Query::currentRowChanged, self, always),
        QObject::connect(query_, &pd::Query::rowRemoved, self, always),
        QObject::connect(query_, &pd::Query::rowInserted, self, always),
        QObject::connect(query_, &pd::Query::rowValuesChanged, self,
                         [this](int row) {
                             if (writing_ || !query_ || row != query_->currentRow()) return;
                             // Another editor's write must not wipe a half-typed value here.
                             if (dirty_ && editing(*query_)) return;
                             reload();
                         }),
        QObject::connect(query_, &pd::Query::stateChanged, self,
                         [this](pd::Query::State) {
                             // Once the query has left Edit and Insert, by a post or a cancel for
                             // instance, pending text belongs to no open edit, and reload()
                             // replaces it with the row's value.
                             if (writing_ || !query_) return;
                             if (dirty_ && editing(*query_)) return;
                             reload();
                         }),
        QObject::connect(query_, &QObject::destroyed, self,
                         [this] {
                             connections_.clear();
                             // Must be null before reload(): destroyed comes from the QObject
                             // destructor, when the pd::Query part is gone and hasRow() may no
                             // longer ask it anything.
                             query_ = nullptr;
                             reload();
                         }),
    };
}

bool DataAware::hasRow() const {
    return query_ && query_->isOpen() && query_->currentRow() >= 0 && query_->hasField(field_);
}

void DataAware::reload() {
    dirty_ = false;
    quietly([this] {
        // The catch has to be inside the lambda. quietly() restores loading_ by a plain
        // assignment, so an exception passing through it would leave loading_ true, and
        // userChanged() would ignore later typing.
        try {
            showValue();
        } catch (...) {
            // A field missing from the current SQL shows empty rather than failing a repaint.
        }
    });
}

bool DataAware::flush() {
    if (!dirty_ || !query_) return false;
    Flag w(writing_);
    if (!editing(*query_)) query_->edit();
    writeValue();
    // Reached only when writeValue() did not throw; otherwise the text stays pending and the next
    // flush() tries it again.
    dirty_ = false;
    return true;
}

bool DataAware::userChanged() {
    if (loading_) return true;
    if (!hasRow() || !query_->canModify()) {
        reload();
        return false;
    }
    bool ok = true;
    {
        Flag w(writing_);
        guard([&] {
            if (!editing(*query_)) query_->edit();
        });
        // guard() takes the error of a failed edit(), so whether it worked is read from the
        // query's state.
        if (!editing(*query_)) ok = false;
        if (ok) {
            // Raised before the write and lowered after it, so that a write that throws leaves the
            // text pending.
            dirty_ = true;
            try {
                writeValue();
                dirty_ = false;
            } catch (const pd::DbError&) {
                // Not a value yet (a half-typed number): written when the editor is left.
            }
        }
    }
    if (!ok) reload();
    return ok;
}

void DataAware::editorLeft() {
    if (dirty_) guard([this] { flush(); });
}

// --- DbEdit ---

DbEdit::DbEdit(QWidget* parent) : QLineEdit(parent) {
    // textEdited comes from the operator's input and not from setText(), so showValue() does not
    // end up here. Capitals are made first, for userChanged() to write them.
    connect(this, &QLineEdit::textEdited, this, [this] {
        // A pasted code is stored in capitals, like a typed one.
        if (upper_) upperCaseInPlace(*this);
        userChanged();
    });
}

void DbEdit::setUpperCase(bool upper) {
    if (upper == upper_) return;
    upper_ = upper;
    if (upper) UpperCaseFilter::install(this);
    else UpperCaseFilter::remove(this);
}

void DbEdit::showValue() { setText(hasRow() ? query()->text(field()) : QString()); }

void DbEdit::writeValue() { writeFieldText(*query(), field(), text()); }

void DbEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    editorLeft();
}

DbButtonEdit::DbButtonEdit(QWidget* parent) : DbEdit(parent) {
    QAction* action = addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                QLineEdit::TrailingPosition);
    connect(action, &QAction::triggered, this, [this] { guard([this] { emit buttonClicked(); }); });
}

// --- DbMemo ---

DbMemo::DbMemo(QWidget* parent) : QPlainTextEdit(parent) {
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // Unlike textEdited of a line edit, textChanged also follows setPlainText(), so loading
        // has to be told apart from typing here.
        if (loading()) return;
        // A limit of 0 means none. With a limit of 5, pasting "abcdefg" into an empty memo leaves
        // "abcde" and the cursor at 5. The cut runs quietly, so the textChanged it causes returns
        // at once and the shortened text is written once, below.
        if (maxLength_ > 0 && toPlainText().size() > maxLength_) {
            quietly([this] {
                QTextCursor cursor = textCursor();
                setPlainText(toPlainText().left(maxLength_));
                cursor.setPosition(maxLength_);
                setTextCursor(cursor);
            });
        }
        userChanged();
    });
}

void DbMemo::showValue() { setPlainText(hasRow() ? query()->text(field()) : QString()); }

void DbMemo::writeValue() { writeFieldText(*query(), field(), toPlainText()); }

void DbMemo::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    editorLeft();
}

// --- DbCheckBox ---

DbCheckBox::DbCheckBox(QWidget* parent) : QCheckBox(parent) {}

DbCheckBox::DbCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {}

void DbCheckBox::showValue() { setChecked(hasRow() && query()->flag(field())); }

void DbCheckBox::writeValue() { query()->setFlag(field(), isChecked()); }

// Qt calls this for a click but not for setChecked(), so showValue() does not count as a change.
// Returning before the base call leaves a read-only box as it was without greying it.
void DbCheckBox::nextCheckState() {
    if (readOnly_) return;
    QCheckBox::nextCheckState();
    userChanged();
}

// --- DbComboBox ---

DbComboBox::DbComboBox(QWidget* parent) : QComboBox(parent) {
    connect(this, &QComboBox::activated, this, [this] { userChanged(); });
    connect(this, &QComboBox::editTextChanged, this, [this] {
        if (isEditable() && !loading()) userChanged();
    });
}

void DbComboBox::setItems(const QStringList& items) {
    // Clearing and filling the list moves the current index and may change the edit text, which
    // must not be written to the row. The reload() after it picks the field's value in the new
    // list.
    quietly([&] {
        clear();
        addItems(items);
    });
    reload();
}

void DbComboBox::setReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    setEnabled(!readOnly);
}

void DbComboBox::showValue() {
    const QString text = hasRow() ? query()->text(field()) : QString();
    if (isEditable()) {
        // MatchFixedString ignores case: a stored "abc" finds the item "ABC", and setEditText()
        // then puts the stored spelling back. A text not in the list gives index -1 and is shown
        // all the same.
        setCurrentIndex(findText(text, Qt::MatchFixedString));
        setEditText(text);
    } else {
        // A stored text that is not in the list shows as no choice; the field itself keeps it
        // until the operator picks an item.
        setCurrentIndex(text.isEmpty() ? -1 : findText(text, Qt::MatchFixedString));
    }
}

void DbComboBox::writeValue() { writeFieldText(*query(), field(), currentText()); }

void DbComboBox::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    editorLeft();
}

// --- DbDateEdit ---

DbDateEdit::DbDateEdit(QWidget* parent) : DateEdit(parent) {
    // The error box of the field (or of the post) says it: the field does not refuse alone.
    setRefusesItself(false);
    // Typing changes the row at once; a half-typed date is written once it is a whole one.
    connect(this, &QLineEdit::textEdited, this, [this] { userChanged(); });
    // A day chosen in the calendar.
    connect(this, &DateEdit::dateValueChanged, this, [this] {
        if (!loading()) userChanged();
    });
}

void DbDateEdit::showValue() {
    const QDate value = hasRow() && !query()->isNull(field()) ? query()->date(field()) : QDate();
    setDateValueQuietly(value);
    setText(pd::dateText(value));
}

void DbDateEdit::writeValue() {
    const TypedDate typed = parseTypedDate(text());
    switch (typed.kind) {
    case TypedDate::Kind::Date:
        query()->setDate(field(), typed.date);
        return;
    case TypedDate::Kind::Empty:
        query()->setNull(field());
        return;
    case TypedDate::Kind::NoDate:
        // Thrown before anything is set, so the row keeps its former value; from flush() the text
        // also stays pending.
        throw pd::ConversionError(notADateMessage(text()));
    }
}

void DbDateEdit::focusOutEvent(QFocusEvent* event) {
    DateEdit::focusOutEvent(event);
    // The calendar opening is not the clerk leaving the field.
    if (event->reason() != Qt::PopupFocusReason) editorLeft();
}

// --- DbMoneyEdit ---

DbMoneyEdit::DbMoneyEdit(QWidget* parent) : CurrencyEdit(parent) {
    connect(this, &QLineEdit::textEdited, this, [this] { userChanged(); });
}

void DbMoneyEdit::showValue() {
    // NULL shows as a blank field, not as a zero amount; writeValue() keeps the same distinction
    // on the way back.
    if (!hasRow() || query()->isNull(field())) {
        clearValue();
        return;
    }
    setValue(query()->money(field()));
}

void DbMoneyEdit::writeValue() {
    if (isBlank()) {
        query()->setNull(field());
        return;
    }
    auto amount = parsedValue();
    // Text that gives no amount ends here, before setMoney(), so the field keeps what it had.
    if (!amount) throw pd::ConversionError(notAnAmountMessage(text()));
    query()->setMoney(field(), *amount);
}

void DbMoneyEdit::focusOutEvent(QFocusEvent* event) {
    CurrencyEdit::focusOutEvent(event);
    editorLeft();
}

}  // namespace pd::ui

// Editing through the grid: the in-place editors by column kind, writing a cell into the query's
// row, insertion and deletion, and the grid's own keys (Insert, Ctrl+Delete, Down past the last
// row, Up from an untouched new row, Escape).
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include "data/DateText.h"
#include "ui/DbEdits.h"
#include "ui/DbGridImpl.h"
#include "ui/FieldText.h"
#include "ui/Interaction.h"
#include "ui/KeyFilters.h"

namespace pd::ui {

// ---------------------------------------------------------------- the in-place editors

// The in-place date editor: the date field of every window, its text written into the cell as
// typed (writeFieldText reads it by the same rule and refuses a date that does not exist).
class GridDateEditor : public DateEdit {
public:
    explicit GridDateEditor(QWidget* parent) : DateEdit(parent) {
        setFrame(false);
        setRefusesItself(false);
        setMinimumWidth(0);
    }
};

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                    const QModelIndex& index) const {
    const GridColumn& c = grid_->column(index.column());
    switch (c.kind) {
    case ColumnKind::Date:
        return new GridDateEditor(parent);
    case ColumnKind::PickList: {
        auto* combo = new QComboBox(parent);
        combo->addItems(c.pickItems);
        return combo;
    }
    default: {
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        if (c.maxLength > 0) edit->setMaxLength(c.maxLength);
        if (c.upperCase) UpperCaseFilter::install(edit);
        edit->setAlignment(c.alignment);
        return edit;
    }
    }
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const QString text = index.data(Qt::EditRole).toString();
    if (auto* date = dynamic_cast<GridDateEditor*>(editor)) {
        const TypedDate stored = parseTypedDate(text.left(10));
        date->setDateValueQuietly(stored.kind == TypedDate::Kind::Date ? stored.date : QDate());
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        combo->setCurrentIndex(combo->findText(text, Qt::MatchFixedString));
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(text);
    }
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                const QModelIndex& index) const {
    // Merely passing through a cell changes nothing: a value longer than the editor takes,
    // or not among the drop-down's items, is kept as stored.
    QString text;
    if (auto* date = dynamic_cast<GridDateEditor*>(editor)) {
        // As typed: a whole date is stored as such, one that does not exist is refused there.
        text = date->text().trimmed();
        const TypedDate typed = parseTypedDate(text);
        if (typed.kind == TypedDate::Kind::Date) text = pd::dateText(typed.date);
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        if (combo->currentIndex() < 0) return;
        text = combo->currentText();
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        if (!line->isModified()) return;
        text = line->text();
    }
    // Unchanged text leaves the row as it is (no edit state for merely passing through).
    if (text == index.data(Qt::EditRole).toString()) return;
    model->setData(index, text, Qt::EditRole);
}

// ---------------------------------------------------------------- writing a cell

bool DbGrid::Impl::cellEditable(int column) const {
    pd::Query* q = query;
    return !readOnly && column >= 0 && column < int(columns.size()) && !columns[column].readOnly &&
           q && q->isOpen() && q->canModify() && fieldIndexOf(column) >= 0;
}

bool DbGrid::Impl::writeCell(int shownRow, int column, const QVariant& value, int role) {
    pd::Query* q = query;
    if (!q || shownRow < 0 || shownRow >= int(rows.size()) || !cellEditable(column)) return false;
    const int qr = rows[shownRow];
    bool ok = false;
    guard([&] {
        if (q->currentRow() != qr) q->setCurrentRow(qr);
        if (q->currentRow() != qr) return;
        if (q->state() == pd::Query::State::Browse) q->edit();
        const QString& field = columns[column].field;
        if (role == Qt::CheckStateRole)
            q->setFlag(field, value.toInt() == Qt::Checked);
        else
            writeFieldText(*q, field, value.toString());
        ok = true;
    });
    model->rowChanged(shownRow);
    return ok;
}

// ---------------------------------------------------------------- insertion, deletion, keys

void DbGrid::insertRow() {
    pd::Query* q = d->query;
    if (!q || !q->isOpen() || !q->canModify()) return;
    guard([&] { q->insert(); });
}

QString DbGrid::deleteQuestion() { return QStringLiteral("删除记录吗?"); }

bool DbGrid::deleteCurrentRow() {
    pd::Query* q = d->query;
    if (!q || !q->isOpen() || !q->canModify() || q->currentRow() < 0) return false;
    if (!Interaction::instance().ask(MsgKind::Confirmation, deleteQuestion(), this)) return false;
    bool deleted = false;
    guard([&] {
        q->deleteRow();
        deleted = true;
    });
    return deleted;
}

bool DbGrid::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == d->main || watched == d->fixed)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (d->keyHook) {
            bool consumed = true;
            guard([&] { consumed = d->keyHook(*key); });
            if (consumed) return true;
        }
        key->setAccepted(false);
        guard([&] { emit keyPressed(key); });
        if (key->isAccepted()) return true;  // the window took it
        key->setAccepted(true);
        if (d->allowInsert && key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
            insertRow();
            return true;
        }
        if (d->allowDelete && key->key() == Qt::Key_Delete &&
            key->modifiers() == Qt::ControlModifier) {
            deleteCurrentRow();
            return true;
        }
        pd::Query* q = d->query;
        if (d->allowAppend && key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier &&
            q && q->isOpen() && q->canModify() && q->state() != pd::Query::State::Insert &&
            (rowCount() == 0 || currentRow() == rowCount() - 1)) {
            guard([&] {
                if (q->state() == pd::Query::State::Edit) flushEditors(*q);
                q->append();
            });
            return true;
        }
        // Up from a new row nothing was typed into drops it, as a data-aware grid does, instead
        // of storing an empty row.
        if ((d->allowAppend || d->allowInsert) && key->key() == Qt::Key_Up &&
            key->modifiers() == Qt::NoModifier && q && q->state() == pd::Query::State::Insert &&
            d->insertedUntouched) {
            const int shown = currentRow();
            guard([&] {
                flushEditors(*q);
                if (!d->insertedUntouched) return;  // an editor of the window held a value
                q->cancel();
                if (shown > 0) setCurrentRow(shown - 1);
            });
            return true;
        }
        if (key->key() == Qt::Key_Escape && q &&
            (q->state() == pd::Query::State::Edit || q->state() == pd::Query::State::Insert)) {
            guard([&] { q->cancel(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace pd::ui

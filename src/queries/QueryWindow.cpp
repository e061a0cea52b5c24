/*
 * Holds the steps that list windows over a dataset share: setting up and showing the window,
 * reloading its rows, finding one of them, and saving an unfinished edit. Both forms of reopen()
 * work under a ControlsSuspended, so the bound controls are released again even when opening
 * throws. locateShownRow() and postPendingEdit() work on the grid as it stands, the first on its
 * displayed rows, the second on its open cell editor and then on the dataset behind it.
 */
#include "queries/QueryWindow.h"

#include <QAbstractItemDelegate>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QTableView>

#include "data/Query.h"
#include "data/Search.h"
#include "ui/DbEdits.h"
#include "ui/DbGrid.h"
#include "ui/Interaction.h"

namespace pd::queries {

void initListWindow(QDialog& window, const QString& objectName, const QString& title, int width,
                    int height) {
    window.setObjectName(objectName);
    window.setWindowTitle(title);
    // This replaces the flags a dialog starts with, so Qt::Dialog has to be named again. It
    // belongs before the window is shown, because Qt hides a visible window whose flags change.
    window.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    window.setSizeGripEnabled(true);
    window.resize(width, height);
}

void showModal(QDialog& window, const std::function<void()>& formClose) {
    // The destructor runs formClose even when execModal() throws. formClose must keep its own
    // exceptions in, since one leaving a destructor ends the program.
    struct CloseWhenDone {
        const std::function<void()>& formClose;
        ~CloseWhenDone() {
            if (formClose) formClose();
        }
    } closeWhenDone{formClose};
    ui::Interaction::instance().execModal(window);
}

// Only the captions of code and name vary; the field names are fixed, so the grid's dataset has to
// supply sCode, sName and the others under these names.
std::vector<ui::GridColumn> jobLineColumns(const QString& codeCaption, const QString& nameCaption) {
    using ui::ColumnKind;
    using ui::GridColumn;
    return {
        GridColumn::make(QStringLiteral("流水号"), QStringLiteral("bBatchCode")).centred().serialNumber(),
        GridColumn::make(codeCaption, QStringLiteral("sCode")).centred(),
        GridColumn::make(nameCaption, QStringLiteral("sName")).withWidth(140),
        GridColumn::make(QStringLiteral("数量"), QStringLiteral("bNumber"), ColumnKind::Number)
            .centred(),
        GridColumn::make(QStringLiteral("单位"), QStringLiteral("sUnit")).centred(),
        GridColumn::make(QStringLiteral("单价"), QStringLiteral("bPrice"), ColumnKind::Mask)
            .right(),
        GridColumn::make(QStringLiteral("金额"), QStringLiteral("bMoney"), ColumnKind::Mask)
            .right(),
        GridColumn::make(QStringLiteral("加急"), QStringLiteral("bPress"), ColumnKind::Check)
            .centred(),
        GridColumn::make(QStringLiteral("备注"), QStringLiteral("bMemo"), ColumnKind::Memo)
            .withWidth(200),
    };
}

QLabel* addLabelled(QHBoxLayout& row, const QString& label, QWidget* field) {
    auto* caption = new QLabel(label, field->parentWidget());
    caption->setBuddy(field);
    row.addWidget(caption);
    row.addWidget(field);
    return caption;
}

ControlsSuspended::ControlsSuspended(pd::Query& query) : query_(query) { query_.disableControls(); }

ControlsSuspended::~ControlsSuspended() { query_.enableControls(); }

void reopen(pd::Query& query, const QString& sql, const std::function<void(pd::Query&)>& bind) {
    ControlsSuspended still(query);
    query.close();
    query.setSql(sql);
    // Binding comes after setSql(), because the parameters belong to the new statement, and before
    // open(), which runs it.
    if (bind) bind(query);
    query.open();
}

void reopen(pd::Query& query, const pd::search::Search& search) {
    ControlsSuspended still(query);
    search.applyTo(query);
    query.open();
}

bool locateShownRow(pd::ui::DbGrid& grid, const QString& field, const QString& text) {
    for (int row = 0; row < grid.rowCount(); ++row) {
        // The whole value has to match: "a12" finds "A12" but not "A123".
        if (grid.value(row, field).toString().compare(text, Qt::CaseInsensitive) == 0) {
            grid.setCurrentRow(row);
            // Asks the grid where it ended up, so a move it did not make is reported as false.
            return grid.currentRow() == row;
        }
    }
    return false;
}

// The cell editor goes first and the dataset second: committing the cell can change the row, and
// the state tested further down has to include that.
void postPendingEdit(pd::ui::DbGrid& grid) {
    for (QTableView* view : {grid.view(), grid.fixedView()}) {
        // The cell editor open in the current cell, if any (the grid opens no other kind).
        QWidget* editor = view ? view->indexWidget(view->currentIndex()) : nullptr;
        if (!editor) continue;
        // commitData and closeEditor are protected in the view, hence the calls by name. The
        // direct connection runs them before the next line, and the commit must precede the close
        // or the typed text would be lost.
        QMetaObject::invokeMethod(view, "commitData", Qt::DirectConnection,
                                  Q_ARG(QWidget*, editor));
        QMetaObject::invokeMethod(
            view, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget*, editor),
            Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
    }
    pd::Query* query = grid.query();
    if (!query || !query->isOpen()) return;
    if (query->state() != pd::Query::State::Edit && query->state() != pd::Query::State::Insert)
        return;
    ui::guard([query] {
        ui::flushEditors(*query);
        // A new row nothing was typed into is dropped, as leaving it upwards drops it.
        if (query->state() == pd::Query::State::Insert) {
            // One field with any text is enough to keep the row: the loop stops there and the row
            // is posted. With every field empty it is cancelled instead.
            bool blank = true;
            for (int c = 0; c < query->fieldCount() && blank; ++c)
                if (!query->text(query->fieldName(c)).isEmpty()) blank = false;
            if (blank) {
                query->cancel();
                return;
            }
        }
        query->post();
    });
}

}  // namespace pd::queries

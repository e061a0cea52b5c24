#pragma once
// What the query windows share: the frame of a resizable list window, the labelled field of a
// search row, a dataset reopened with its bound controls' screen updates suspended, and the
// locate of a typed key among the rows a grid shows.
#include <QString>
#include <functional>
#include <vector>

#include "ui/DbGrid.h"

class QDialog;
class QHBoxLayout;
class QLabel;
class QWidget;

namespace pd {
class Query;
namespace search {
struct Search;
}
}  // namespace pd

namespace pd::queries {

// Names the window, gives it its caption and the buttons of a window that can be resized and
// maximised (lists need the room), at a size that shows the columns.
void initListWindow(QDialog& window, const QString& objectName, const QString& title, int width,
                    int height);

// Shows the window modally (through Interaction) and runs `formClose` once it has closed,
// however it closed.
void showModal(QDialog& window, const std::function<void()>& formClose = {});

// A label ("流水号:") for a field, added with the field to a search row.
QLabel* addLabelled(QHBoxLayout& row, const QString& label, QWidget* field);

// The columns of a job's lines: serial number, item code and name (with the window's captions
// for these two), quantity, unit, unit price, amount, express and remark.
std::vector<pd::ui::GridColumn> jobLineColumns(const QString& codeCaption,
                                               const QString& nameCaption);

// The bound controls stay still while the dataset is closed, given its statement and reopened;
// they show the new rows once, when this goes.
class ControlsSuspended {
public:
    explicit ControlsSuspended(pd::Query& query);
    ~ControlsSuspended();
    ControlsSuspended(const ControlsSuspended&) = delete;
    ControlsSuspended& operator=(const ControlsSuspended&) = delete;

private:
    pd::Query& query_;
};

// Closes the dataset, gives it `sql`, lets `bind` bind its parameters and opens it, with the
// screen updates suspended.
void reopen(pd::Query& query, const QString& sql, const std::function<void(pd::Query&)>& bind = {});
// The same with a search of data/Search.h.
void reopen(pd::Query& query, const pd::search::Search& search);

// Makes the first row the grid shows (in its order, with its filters) whose `field` equals
// `text` (without regard to letter case) the current row. False, and nothing moves, when no row
// has it.
bool locateShownRow(pd::ui::DbGrid& grid, const QString& field, const QString& text);

// A window closing with a value still typed into the grid's cell editor, or a row still being
// edited, stores it rather than dropping it: the cell editor's text goes into the row, and the
// row is posted. Errors reach the general error box.
void postPendingEdit(pd::ui::DbGrid& grid);

}  // namespace pd::queries

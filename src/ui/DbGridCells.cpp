// What each cell of the grid shows, by its column's kind (money with its mask, flags, dates and
// times, memos on one line), the text an editor starts from, and the model the two views read
// all of it through: one model over the query's rows, no widget per row.
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QPainter>
#include <QTextLayout>

#include "ui/Colors.h"
#include "ui/DbGridImpl.h"
#include "data/DateText.h"
#include "ui/FieldText.h"

namespace pd::ui {

// ---------------------------------------------------------------- the cells' texts

QString DbGrid::Impl::textOf(int queryRow, int column) const {
    pd::Query* q = query;
    const int f = fieldIndexOf(column);
    // A column whose field index is negative, or a row outside the loaded ones, shows as empty
    // text; the query is not asked for a value at such a place.
    if (!q || f < 0 || queryRow < 0 || queryRow >= q->loadedRowCount()) return {};
    const GridColumn& c = columns[column];
    switch (c.kind) {
    case ColumnKind::Mask:
    case ColumnKind::Money: {
        const QVariant v = q->valueAt(queryRow, f);
        // Null money stays blank instead of showing a zero amount. A value moneyOf cannot read
        // falls through to the query's own text, so the cell still shows what is stored.
        if (v.isNull()) return {};
        auto amount = moneyOf(v);
        if (!amount) return q->textAt(queryRow, f);
        return c.kind == ColumnKind::Mask ? amount->toMask() : amount->toCurrency();
    }
    case ColumnKind::Check:
        return flagOf(queryRow, column) ? QStringLiteral("True") : QStringLiteral("False");
    case ColumnKind::Memo: {
        QString t = q->textAt(queryRow, f);
        // The pair has to go first: "a\r\nb" becomes "a b". Replacing the line feeds first would
        // leave the carriage return in the text.
        t.replace(QLatin1String("\r\n"), QLatin1String(" "));
        t.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return t;
    }
    case ColumnKind::Date: {
        const QVariant v = q->valueAt(queryRow, f);
        if (v.isNull()) return {};
        if (v.metaType().id() == QMetaType::QDate)
            return pd::dateText(v.toDate());
        if (v.metaType().id() == QMetaType::QDateTime)
            return pd::dateText(v.toDateTime().date());
        // A date held as text is cut to its first ten characters, so "2026-03-17 08:05:30" shows
        // "2026-03-17".
        return q->textAt(queryRow, f).left(10);
    }
    case ColumnKind::Time: {
        const QVariant v = q->valueAt(queryRow, f);
        if (v.isNull()) return {};
        if (v.metaType().id() == QMetaType::QDateTime)
            return timeText(v.toDateTime().time());
        if (v.metaType().id() == QMetaType::QTime)
            return timeText(v.toTime());
        // In "2026-03-17 08:05:30" the space sits at position 10 and positions 11 to 15 give
        // "08:05"; 16 characters is the least that holds them. A plain time text such as "08:05"
        // is shown as stored.
        const QString t = q->textAt(queryRow, f);
        // A date-time text "yyyy-MM-dd hh:nn:ss" shows its hours and minutes.
        if (t.size() >= 16 && t[10] == QLatin1Char(' ')) return t.mid(11, 5);
        return t;
    }
    case ColumnKind::DateTime: {
        const QVariant v = q->valueAt(queryRow, f);
        if (v.isNull()) return {};
        if (v.metaType().id() == QMetaType::QDateTime)
            return pd::dateTimeText(v.toDateTime());
        return q->textAt(queryRow, f);
    }
    default:
        return q->textAt(queryRow, f);
    }
}

// Null and a missing field count as not set. Text is set only when, trimmed, it is "1" or "true"
// in any case, because QVariant::toBool would take nearly every other non-empty text, "no"
// included, as true. Numbers go by toBool: zero is false, the rest true.
bool DbGrid::Impl::flagOf(int queryRow, int column) const {
    pd::Query* q = query;
    const int f = fieldIndexOf(column);
    if (!q || f < 0) return false;
    const QVariant v = q->valueAt(queryRow, f);
    if (v.isNull()) return false;
    if (v.metaType().id() == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        return t == QLatin1String("1") || t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    }
    return v.toBool();
}

// GridDelegate::setModelData compares the editor's text with this one to tell whether anything
// changed, so it must be the text the editor was filled with. Money therefore starts as the
// field's plain text, without the currency sign and separators of textOf.
QString DbGrid::Impl::editTextOf(int queryRow, int column) const {
    pd::Query* q = query;
    const int f = fieldIndexOf(column);
    if (!q || f < 0) return {};
    switch (columns[column].kind) {
    case ColumnKind::Mask:
    case ColumnKind::Money:
    case ColumnKind::Number:
        return q->textAt(queryRow, f);  // the plain number, "12.5"
    // Unlike textOf, this keeps the memo's line breaks.
    case ColumnKind::Memo:
        return q->textAt(queryRow, f);
    default:
        return textOf(queryRow, column);
    }
}

void DbGrid::Impl::resolveFields() {
    // Every column gets an entry, -1 while the query is closed. The indexes are a cache parallel
    // to columns, so they go stale when the columns or the query's fields change until this runs
    // again.
    fieldOf.assign(columns.size(), -1);
    pd::Query* q = query;
    if (!q || !q->isOpen()) return;
    for (int c = 0; c < int(columns.size()); ++c) fieldOf[c] = q->fieldIndex(columns[c].field);
}

// ---------------------------------------------------------------- the model

int GridModel::rowCount(const QModelIndex& parent) const {
    // A flat table: a valid parent has no children. The count is of the rows shown, which
    // filtering can make smaller than the query's.
    return parent.isValid() ? 0 : int(grid_->d->rows.size());
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(grid_->d->columns.size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    const auto& d = *grid_->d;
    if (!index.isValid() || index.row() >= int(d.rows.size())) return {};
    // The view's row is a position in rows, whose entry is the query's row: with rows {4, 0, 2},
    // the first line on screen reads query row 4.
    const int qr = d.rows[index.row()];
    const GridColumn& c = d.columns[index.column()];
    switch (role) {
    case Qt::DisplayRole:
        // The box alone shows the flag; returning the text would draw "True" or "False" beside it.
        if (c.kind == ColumnKind::Check) return {};
        return d.textOf(qr, index.column());
    case Qt::EditRole:
        return d.editTextOf(qr, index.column());
    case Qt::CheckStateRole:
        // An invalid value means no check box. GridDelegate::paint also relies on it to recognise
        // a plain cell.
        if (c.kind != ColumnKind::Check) return {};
        return d.flagOf(qr, index.column()) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(c.alignment);
    case Qt::BackgroundRole: {
        QColor colour;
        // The hook and the default colours take the shown row, not the query's, so the stripes
        // keep alternating after a sort or filter. The hook runs whenever a cell's background is
        // asked for, painting included, so it should be quick.
        if (d.rowColor) colour = d.rowColor(*grid_, index.row());
        if (!colour.isValid()) colour = alternatingRowColor(index.row());
        return colour;
    }
    case Qt::ToolTipRole:
        if (c.kind == ColumnKind::Memo) return d.textOf(qr, index.column());
        return {};
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    const auto& d = *grid_->d;
    if (orientation != Qt::Horizontal || section < 0 || section >= int(d.columns.size())) return {};
    if (role == Qt::DisplayRole) {
        QString caption = d.columns[section].caption;
        if (d.filtering) caption += QStringLiteral("    ");  // room for the drop-down button
        return caption;
    }
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const auto& d = *grid_->d;
    if (d.cellEditable(index.column())) {
        // A check column is toggled in place through CheckStateRole and opens no editor; the other
        // kinds get one from GridDelegate::createEditor.
        if (d.columns[index.column()].kind == ColumnKind::Check) f |= Qt::ItemIsUserCheckable;
        else f |= Qt::ItemIsEditable;
    }
    return f;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid()) return false;
    if (role != Qt::EditRole && role != Qt::CheckStateRole) return false;
    // writeCell moves the query to this row, starts the edit if needed and reports the changed row
    // to the model itself, so no change signal is sent here.
    return grid_->d->writeCell(index.row(), index.column(), value, role);
}

// ---------------------------------------------------------------- painting the cells

// A plain cell (a text on its row's colour, not selected, not current, not being edited) is
// drawn here as the style draws it, but with one layout of its text where the style lays it out
// three times to place, elide and draw it: a screen of the business query is several hundred
// such cells in two views. Everything else (check boxes, the selected row, the current cell's
// focus frame, an open editor, a text too long for its cell) goes through the style.
void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    constexpr auto notPlain = QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_Editing;
    const QWidget* widget = option.widget;
    if ((option.state & notPlain) || !widget || (option.features & QStyleOptionViewItem::WrapText) ||
        index.data(Qt::CheckStateRole).isValid() || index.data(Qt::DecorationRole).isValid() ||
        index.data(Qt::FontRole).isValid() || index.data(Qt::ForegroundRole).isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    // The same inset the common Qt style gives item text: a metric of 2 makes 3 pixels a side,
    // leaving 94 for text in a 100-pixel cell.
    const int margin = widget->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = option.rect.adjusted(margin, 0, -margin, 0);
    const QVariant aligned = index.data(Qt::TextAlignmentRole);
    const Qt::Alignment alignment = QStyle::visualAlignment(
        option.direction, aligned.isValid() ? aligned.value<Qt::Alignment>() : option.displayAlignment);

    QTextLayout layout(text, option.font);
    if (!text.isEmpty()) {
        QTextOption textOption;
        textOption.setWrapMode(QTextOption::ManualWrap);
        textOption.setTextDirection(option.direction);
        textOption.setAlignment(alignment);
        layout.setTextOption(textOption);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(textRect.width());
        line.setPosition(QPointF(0, 0));
        // With wrapping off, a second line exists only if the text itself contains a break. That,
        // or a line wider than the cell, means it does not fit.
        const bool fits = !layout.createLine().isValid() && line.naturalTextWidth() <= textRect.width();
        layout.endLayout();
        // Nothing has been painted yet, so the style can still draw the whole cell, background and
        // elided text included.
        if (!fits) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
    }

    const QVariant background = index.data(Qt::BackgroundRole);
    if (background.isValid()) {
        const QBrush brush = background.value<QBrush>();
        if (brush.style() != Qt::NoBrush) {
            const QPointF origin = painter->brushOrigin();
            // A patterned brush starts at the cell's own corner. The origin is put back because
            // the painter goes on to other cells.
            painter->setBrushOrigin(option.rect.topLeft());
            painter->fillRect(option.rect, brush);
            painter->setBrushOrigin(origin);
        }
    }
    // Only after the fill, so that an empty cell still carries its row's colour.
    if (text.isEmpty()) return;

    QPalette::ColorGroup group = widget->isEnabled() ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(option.state & QStyle::State_Active)) group = QPalette::Inactive;
    // Only the top of this rectangle is used. The layout already aligned the line sideways within
    // the width of textRect, so drawing at placed.x() would shift it twice. Text 16 pixels high,
    // centred in a 24-pixel cell, starts 4 pixels down.
    const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, alignment,
                                             layout.boundingRect().size().toSize(), textRect);
    const QPen pen = painter->pen();
    painter->setPen(option.palette.color(group, QPalette::Text));
    layout.draw(painter, QPointF(textRect.x(), placed.top()));
    painter->setPen(pen);
}

}  // namespace pd::ui

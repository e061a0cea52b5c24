/*
 * Describes the columns of the job grids and of a job's lines, and builds the grid widget that
 * shows jobs. Each job column names its band by number, which is a position in the list from
 * jobBands: 0 is fixed, 1 scrolls. The archived jobs and the business query share one run of
 * middle columns, so a change there reaches both.
 */
#include "accounts/JobColumns.h"

namespace pd::accounts {

using ui::ColumnKind;
using ui::GridColumn;

namespace {

// Captions are Chinese and decoded as UTF-8; field names are plain ASCII. The column is returned
// by value so that band, width and alignment can be chained on.
GridColumn column(const char* caption, const char* field, ColumnKind kind = ColumnKind::Text) {
    return GridColumn::make(QString::fromUtf8(caption), QString::fromLatin1(field), kind);
}

// "收件日期" to "A", in the scrolling band.
std::vector<GridColumn> pickedUpJobColumns() {
    // Two columns carry the caption 取件时间: bGetTime is shown as text and bGetTime_ as a date. Only
    // the field name tells them apart, so look columns up by field and not by caption.
    return {
        column("收件日期", "bAcceptDate", ColumnKind::Date).inBand(1).centred(),
        column("时间", "bAcceptTime", ColumnKind::Time).inBand(1).centred(),
        column("取件时间", "bGetTime").inBand(1),
        column("总金额", "bSumMoney", ColumnKind::Mask).inBand(1).right(),
        column("预付款", "bBeforePay", ColumnKind::Mask).inBand(1).right(),
        column("付款", "bPay", ColumnKind::Mask).inBand(1).right(),
        column("取件时间", "bGetTime_", ColumnKind::Date).inBand(1).centred(),
        column("收件操作员", "oCode").inBand(1).centred(),
        column("取件操作员", "oCode_").inBand(1).centred(),
        column("N", "bIfOpenNation", ColumnKind::Check).inBand(1),
        column("A", "bIfOpenArea", ColumnKind::Check).inBand(1),
    };
}

// The two vectors must be different objects, since inserting a vector's own range into itself is
// undefined.
void append(std::vector<GridColumn>& to, const std::vector<GridColumn>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

}  // namespace

// The order matters: swapping the entries would make the wrong columns stand still in every job
// list.
std::vector<ui::GridBand> jobBands() { return {{QString(), true}, {QString(), false}}; }

std::vector<GridColumn> archivedJobColumns() {
    std::vector<GridColumn> columns{
        column("流水号", "bBatchCode").inBand(0).withWidth(96).serialNumber(),
        column("会员号", "cCode").inBand(0),
        column("姓名", "cName").inBand(0),
        column("价格类型", "cPriceType").inBand(0),
    };
    // The shared columns go in before the memo so that the wide memo stays last: 4 fixed, 11
    // shared and 1 memo make 16.
    append(columns, pickedUpJobColumns());
    columns.push_back(column("备注", "bMemo", ColumnKind::Memo).inBand(1).withWidth(240));
    return columns;
}

// The hidden 月结 column is still part of the set, so it counts when columns are addressed by
// position: 5 fixed, 11 shared and 5 more make 21.
std::vector<GridColumn> businessQueryColumns() {
    std::vector<GridColumn> columns{
        column("流水号", "bBatchCode").inBand(0).withWidth(96).serialNumber(),
        column("会员号", "cCode").inBand(0),
        column("姓名", "cName").inBand(0),
        column("价格类型", "cPriceType").inBand(0),
        column("月结", "cIfChalkItUp", ColumnKind::Check).inBand(0).hidden(),
    };
    append(columns, pickedUpJobColumns());
    append(columns, {
                        column("冲卷", "cjname").inBand(1),
                        column("机房", "jfname").inBand(1),
                        column("电脑", "dnname").inBand(1),
                        column("摄影", "syname").inBand(1),
                        column("备注", "bMemo", ColumnKind::Memo).inBand(1).withWidth(240),
                    });
    return columns;
}

// The widths add up to 894, of which 248 are in the fixed band; widening one column means taking
// the same from another. Unlike in the other job lists, the price type stands in the scrolling
// band.
std::vector<GridColumn> openJobColumns() {
    // Narrow enough that every column fits the returns window, which scrolls only downwards.
    return {
        column("流水号", "bBatchCode").inBand(0).withWidth(96).serialNumber(),
        column("会员号", "cCode").inBand(0).withWidth(72),
        column("姓名", "cName").inBand(0).withWidth(80),
        column("价格类型", "cPriceType").inBand(1).withWidth(72),
        column("收件日期", "bAcceptDate", ColumnKind::Date).inBand(1).centred().withWidth(84),
        column("时间", "bAcceptTime", ColumnKind::Time).inBand(1).centred().withWidth(50),
        column("取件时间", "bGetTime").inBand(1).withWidth(72),
        column("总金额", "bSumMoney", ColumnKind::Mask).inBand(1).right().withWidth(76),
        column("预付款", "bBeforePay", ColumnKind::Mask).inBand(1).right().withWidth(76),
        column("操作员代号", "oCode").inBand(1).centred().withWidth(76),
        column("备注", "bMemo", ColumnKind::Memo).inBand(1).withWidth(140),
    };
}

// No band is named here, as these columns are not laid out for the two job bands. The serial
// number repeats on each line of a job, so it cannot serve as a unique key the way it does for
// jobs.
std::vector<GridColumn> jobLineColumns() {
    return {
        column("流水号", "bBatchCode").withWidth(96).serialNumber(),
        column("商品代号", "sCode"),
        column("商品名称", "sName").withWidth(160),
        column("数量", "bNumber", ColumnKind::Number),
        column("单位", "sUnit").centred(),
        column("单价", "bPrice", ColumnKind::Mask).right(),
        column("金额", "bMoney", ColumnKind::Mask).right(),
        column("加急", "bPress", ColumnKind::Check),
        column("备注", "bMemo", ColumnKind::Memo).withWidth(200),
    };
}

// Builds the grid from whichever job columns are passed in; these must place themselves in bands 0
// and 1. Qt's parent owns the grid and deletes it, so with a null parent the caller has to.
ui::DbGrid* makeJobGrid(QWidget* parent, const char* objectName,
                        const std::vector<ui::GridColumn>& columns) {
    auto* grid = new ui::DbGrid(parent);
    grid->setObjectName(QString::fromLatin1(objectName));
    // Rows are identified by serial number, so the data shown needs a bBatchCode field with one
    // row per job.
    grid->setKeyField(QStringLiteral("bBatchCode"));
    grid->setReadOnly(true);
    grid->setRowSelect(true);
    grid->setSortingEnabled(true);
    // Bands are set before the columns that refer to them by number. Their captions are empty,
    // hence the hidden band header.
    grid->setBands(jobBands());
    grid->setBandHeaderVisible(false);
    grid->setColumns(columns);
    return grid;
}

}  // namespace pd::accounts

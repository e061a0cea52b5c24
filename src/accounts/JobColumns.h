#pragma once
// The columns of the archived-job grids of the accounts windows, and of their lines.
#include <vector>

#include "ui/DbGrid.h"

namespace pd::accounts {

// The two bands: a fixed band that does not scroll sideways, and the rest.
std::vector<ui::GridBand> jobBands();

// The arrears grid's columns (the returns window's archived grid has the same): fixed
// "流水号", "会员号", "姓名", "价格类型"; then "收件日期", "时间", "取件时间", "总金额",
// "预付款", "付款", "取件时间" (bGetTime_), "收件操作员", "取件操作员", "N", "A", "备注".
std::vector<ui::GridColumn> archivedJobColumns();

// The business query's: the same with a hidden cIfChalkItUp in the fixed band and the four staff
// names before "备注".
std::vector<ui::GridColumn> businessQueryColumns();

// The open jobs of the returns window: fixed "流水号", "会员号", "姓名"; then "价格类型",
// "收件日期", "时间", "取件时间", "总金额", "预付款", "操作员代号", "备注".
std::vector<ui::GridColumn> openJobColumns();

// A read-only grid of jobs keyed by their serial number, a row selected whole, sorted by a click
// on a head, in the two bands.
ui::DbGrid* makeJobGrid(QWidget* parent, const char* objectName,
                        const std::vector<ui::GridColumn>& columns);

// A job's lines: "流水号", "商品代号", "商品名称", "数量", "单位", "单价", "金额", "加急",
// "备注".
std::vector<ui::GridColumn> jobLineColumns();

}  // namespace pd::accounts

// The libxlsxwriter functions the workbook exports call, loading libxlsxwriter (and the crypto
// and zip libraries behind it) when the first workbook is written, not at every start (see
// data/LazyLibrary.h). While it cannot be loaded, no workbook is made: workbook_new gives none,
// and the export says it could not make the file.
#include <xlsxwriter.h>

#include "data/LazyLibrary.h"

namespace {

// A function-local static is built on the first call, not at program start, and C++ guarantees
// that this happens once even with several threads. The name carries the library's ABI number, so
// it has to match the xlsxwriter.h this is compiled against.
pd::LazyLibrary& libxlsxwriter() {
    static pd::LazyLibrary library("libxlsxwriter.so.4",
                                   QStringLiteral("本机没有装 libxlsxwriter4,无法导出工作簿。"));
    return library;
}

// F is taken from the declaration in xlsxwriter.h through decltype, so the pointer has the right
// signature as long as the name passed is that of the same function. The compiler cannot check
// that string: a mistyped name compiles and shows only at run time.
template <class F>
F function(const char* name) {
    return reinterpret_cast<F>(libxlsxwriter().find(name));
}

// The library's error enum has no value for a missing library. What matters is that this one
// differs from LXW_NO_ERROR, so a caller that checks the result sees a failure.
constexpr lxw_error kNotLoaded = LXW_ERROR_MEMORY_MALLOC_FAILED;

}  // namespace

extern "C" {

// Defined under the library's own name with C linkage, so the export code calls it as usual and
// the linker needs no libxlsxwriter. The wrappers below follow the same pattern.
lxw_workbook* workbook_new(const char* filename) {
    // Looked up once, on the first call, and kept for the life of the process. A null result is
    // kept too, so a lookup that failed is not tried again.
    static const auto f = function<decltype(&workbook_new)>("workbook_new");
    return f ? f(filename) : nullptr;
}

lxw_workbook* workbook_new_opt(const char* filename, lxw_workbook_options* options) {
    static const auto f = function<decltype(&workbook_new_opt)>("workbook_new_opt");
    return f ? f(filename, options) : nullptr;
}

// Every call below has a workbook, a sheet or a format that only a loaded library gives.

lxw_worksheet* workbook_add_worksheet(lxw_workbook* workbook, const char* sheetname) {
    static const auto f = function<decltype(&workbook_add_worksheet)>("workbook_add_worksheet");
    return f ? f(workbook, sheetname) : nullptr;
}

lxw_format* workbook_add_format(lxw_workbook* workbook) {
    static const auto f = function<decltype(&workbook_add_format)>("workbook_add_format");
    return f ? f(workbook) : nullptr;
}

lxw_error workbook_close(lxw_workbook* workbook) {
    static const auto f = function<decltype(&workbook_close)>("workbook_close");
    // libxlsxwriter writes the file when the workbook is closed, so this result tells whether
    // there is a workbook on disk.
    return f ? f(workbook) : kNotLoaded;
}

char* lxw_strerror(lxw_error error_num) {
    static const auto f = function<decltype(&lxw_strerror)>("lxw_strerror");
    // An array and not a literal, because the function returns a non-const char*; static, so the
    // pointer stays valid after the return.
    static char notLoaded[] = "libxlsxwriter is not loaded";
    return f ? f(error_num) : notLoaded;
}

void format_set_align(lxw_format* format, uint8_t alignment) {
    static const auto f = function<decltype(&format_set_align)>("format_set_align");
    // A void function cannot report a failure, so without the library the call does nothing.
    if (f) f(format, alignment);
}

void format_set_bold(lxw_format* format) {
    static const auto f = function<decltype(&format_set_bold)>("format_set_bold");
    if (f) f(format);
}

void format_set_num_format(lxw_format* format, const char* num_format) {
    static const auto f = function<decltype(&format_set_num_format)>("format_set_num_format");
    if (f) f(format, num_format);
}

lxw_error worksheet_set_column(lxw_worksheet* worksheet, lxw_col_t first_col, lxw_col_t last_col,
                               double width, lxw_format* format) {
    static const auto f = function<decltype(&worksheet_set_column)>("worksheet_set_column");
    return f ? f(worksheet, first_col, last_col, width, format) : kNotLoaded;
}

lxw_error worksheet_merge_range(lxw_worksheet* worksheet, lxw_row_t first_row, lxw_col_t first_col,
                                lxw_row_t last_row, lxw_col_t last_col, const char* string,
                                lxw_format* format) {
    static const auto f = function<decltype(&worksheet_merge_range)>("worksheet_merge_range");
    // The arguments go through unchanged, rows before columns; the column type is narrower than
    // the row type, so swapping them would compile.
    return f ? f(worksheet, first_row, first_col, last_row, last_col, string, format) : kNotLoaded;
}

lxw_error worksheet_write_string(lxw_worksheet* worksheet, lxw_row_t row, lxw_col_t col,
                                 const char* string, lxw_format* format) {
    static const auto f = function<decltype(&worksheet_write_string)>("worksheet_write_string");
    return f ? f(worksheet, row, col, string, format) : kNotLoaded;
}

lxw_error worksheet_write_number(lxw_worksheet* worksheet, lxw_row_t row, lxw_col_t col,
                                 double number, lxw_format* format) {
    static const auto f = function<decltype(&worksheet_write_number)>("worksheet_write_number");
    return f ? f(worksheet, row, col, number, format) : kNotLoaded;
}

lxw_error worksheet_write_datetime(lxw_worksheet* worksheet, lxw_row_t row, lxw_col_t col,
                                   lxw_datetime* datetime, lxw_format* format) {
    static const auto f = function<decltype(&worksheet_write_datetime)>("worksheet_write_datetime");
    // The datetime pointer is handed on as it is, so the caller's struct must stay valid during
    // the call.
    return f ? f(worksheet, row, col, datetime, format) : kNotLoaded;
}

}  // extern "C"

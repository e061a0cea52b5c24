#pragma once
// Before a customer or an item is stored: its code (card number, item code) is the key every
// window finds it by, so it must be given and must not be another row's. The refusal names the
// field by its caption and the value ("卡号'A01'已经存在,不能重复!"), never the table or the
// engine's text, and leaves the row in edit state for correction.
#include <QString>

namespace pd {
class Query;
}

namespace pd::masterdata {

struct CodeRule {
    QString table;      // "Customer", "Service"
    QString codeField;  // "cCode", "sCode"
    QString caption;    // "卡号", "代号"
};

// Throws DbError with the message when the row being posted has an empty code or one another
// row already has (as the database compares text: without regard to letter case).
void refuseMissingOrTakenCode(pd::Query& row, const CodeRule& rule);

QString codeTakenMessage(const QString& caption,
                         const QString& code);       // "卡号'A01'已经存在,不能重复!"
QString codeMissingMessage(const QString& caption);  // "卡号不能为空,请输入卡号!"

}  // namespace pd::masterdata

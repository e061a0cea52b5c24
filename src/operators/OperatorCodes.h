#pragma once
// Before an operator is stored: his user name and his code are his alone. The code names the
// clerk on every slip, log line, reprint and day close; two clerks sharing "01" would each be
// taken for the other. The refusal names the value and, for a code, who has it ("代号'01'已经被
// 操作员'王五'使用,不能重复!"), never a column.
#include <QString>

namespace pd {
class Query;
}

namespace pd::operators {

// Throws DbError with the message when another operator row has the user name or the code of
// the row being posted (compared as the database compares text: without regard to case).
void refuseTakenUserNameOrCode(pd::Query& row);

QString userNameTakenMessage(const QString& userName);  // "用户名'admin'已经存在,不能重复!"
QString codeTakenMessage(const QString& code, const QString& holder);

}  // namespace pd::operators

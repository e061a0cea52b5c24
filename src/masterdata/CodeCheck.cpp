/*
 * Refuses a row whose code is blank or already belongs to another row, by throwing DbError with a
 * message for the operator. The lookup runs on the shared DM->Temp query, so whatever that query
 * held before is gone afterwards.
 */
#include "masterdata/CodeCheck.h"

#include "data/DataModule.h"
#include "data/DbError.h"
#include "data/Schema.h"

namespace pd::masterdata {

QString codeTakenMessage(const QString& caption, const QString& code) {
    return QStringLiteral("%1'%2'已经存在,不能重复!").arg(caption, code);
}

QString codeMissingMessage(const QString& caption) {
    return QStringLiteral("%1不能为空,请输入%1!").arg(caption);
}

void refuseMissingOrTakenCode(Query& row, const CodeRule& rule) {
    const QString code = row.text(rule.codeField);
    if (code.trimmed().isEmpty()) throw DbError(codeMissingMessage(rule.caption));

    // Only names of the schema reach the statement.
    const QString table = schema::tableName(rule.table);
    const QString column = schema::columnName(rule.table, rule.codeField);
    if (table.isEmpty() || column.isEmpty())
        throw DbError(QStringLiteral("数据库中没有列“%1”").arg(rule.codeField));

    const bool inserting = row.state() == Query::State::Insert;
    // A row being inserted has no stored _index yet, so any hit means the code is taken. An edited
    // row finds itself: with _index 7, a hit on 7 is ignored and a hit on 9 refuses.
    const QString ownIndex = inserting ? QString() : row.text(QStringLiteral("_index"));
    Query& temp = DM->Temp;
    temp.close();
    // For Customer and cCode this gives "Select _index From Customer Where cCode=:_cCode"; the
    // code itself is bound, not pasted in.
    temp.setSql(QStringLiteral("Select _index From %1 Where %2=:_%2").arg(table, column));
    temp.bindText(QStringLiteral("_") + column, code);
    temp.open();
    bool taken = false;
    for (temp.first(); !temp.eof(); temp.next())
        if (inserting || temp.text(QStringLiteral("_index")) != ownIndex) taken = true;
    temp.close();
    if (taken) throw DbError(codeTakenMessage(rule.caption, code));
}

}  // namespace pd::masterdata

/*
 * Refuses an operator row whose user name or code another row already holds.
 * refuseTakenUserNameOrCode asks otherOperatorWith about each column in turn and throws at the
 * first clash, so it must run before the row is posted. The lookups use the shared query DM->Temp,
 * whose previous result is lost.
 */
#include "operators/OperatorCodes.h"

#include <optional>

#include "data/DataModule.h"
#include "data/DbError.h"

namespace pd::operators {

QString userNameTakenMessage(const QString& userName) {
    return QStringLiteral("用户名'%1'已经存在,不能重复!").arg(userName);
}

QString codeTakenMessage(const QString& code, const QString& holder) {
    return QStringLiteral("代号'%1'已经被操作员'%2'使用,不能重复!").arg(code, holder);
}

namespace {

// The name of another operator whose `column` equals the row's; nullopt when there is none.
std::optional<QString> otherOperatorWith(Query& row, const QString& column) {
    // A row being inserted has no stored counterpart, so any match is another operator. An edited
    // row finds itself: if row 7 keeps its code, the match with _index 7 is passed over.
    const bool inserting = row.state() == Query::State::Insert;
    const QString ownIndex = inserting ? QString() : row.text(QStringLiteral("_index"));
    Query& temp = DM->Temp;
    temp.close();
    // Any column other than oCode is looked up as oUserName, so only these two may be passed.
    temp.setSql(column == QLatin1String("oCode")
                    ? QStringLiteral("Select _index, oName From Operation Where oCode=:_oCode")
                    : QStringLiteral("Select _index, oName From Operation Where oUserName=:_oUserName"));
    temp.bindText(QStringLiteral("_") + column, row.text(column));
    temp.open();
    std::optional<QString> holder;
    for (temp.first(); !temp.eof() && !holder; temp.next())
        if (inserting || temp.text(QStringLiteral("_index")) != ownIndex)
            holder = temp.text(QStringLiteral("oName"));
    temp.close();
    return holder;
}

}  // namespace

void refuseTakenUserNameOrCode(Query& row) {
    if (otherOperatorWith(row, QStringLiteral("oUserName")))
        throw DbError(userNameTakenMessage(row.text(QStringLiteral("oUserName"))));
    // Operators without a code share nothing.
    if (row.text(QStringLiteral("oCode")).isEmpty()) return;
    if (const auto holder = otherOperatorWith(row, QStringLiteral("oCode")))
        throw DbError(codeTakenMessage(row.text(QStringLiteral("oCode")), *holder));
}

}  // namespace pd::operators

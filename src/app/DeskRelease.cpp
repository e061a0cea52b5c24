/*
 * Removes another desk's registration and its uncommitted lines, and leaves an audit row saying
 * what was removed. The desk is looked up afresh inside the transaction, its lines are read into
 * text, and only then is it deleted. Deletion and audit row share the one transaction, so neither
 * is kept without the other. Refusals are thrown as DbError before anything is deleted.
 */
#include "app/DeskRelease.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>

#include "data/Audit.h"
#include "data/Clock.h"
#include "data/DataModule.h"
#include "data/Desk.h"
#include "data/Money.h"
#include "data/Query.h"

namespace pd::desks {
namespace {

// The C locale keeps the digits and layout the same on every computer, whatever its language
// settings; an invalid moment becomes a placeholder.
QString shownMoment(const QDateTime& moment) {
    return moment.isValid() ? QLocale::c().toString(moment, QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                            : QStringLiteral("(无)");
}

// The lines as the audit row keeps them: "T001 胶卷冲洗 ×2 ￥20.00", one per line.
QStringList linesOf(TDM& dm, const QString& key) {
    Query q(dm.DSDB, QStringLiteral("释放收银台"));
    q.setSql(QStringLiteral("Select bBatchCode, sCode, sName, bNumber, bMoney From BusinessSec_Temp "
                            "Where bDeskKey=:_bDeskKey Order By _index"));
    q.bindText(QStringLiteral("_bDeskKey"), key);
    q.open();
    QStringList lines;
    // All five values go in through one arg call, which substitutes them in a single pass, so a
    // product name containing "%4" is kept as typed.
    for (q.first(); !q.eof(); q.next())
        lines << QStringLiteral("%1 %2 %3 ×%4 %5")
                     .arg(q.text(QStringLiteral("bBatchCode")), q.text(QStringLiteral("sCode")),
                          q.text(QStringLiteral("sName")), q.text(QStringLiteral("bNumber")),
                          q.money(QStringLiteral("bMoney")).toMask());
    return lines;
}

}  // namespace

int releaseDesk(TDM& dm, const QString& key) {
    if (key == dm.deskKey())
        throw DbError(QStringLiteral("这是本收银台,不能释放。"));
    Database::Transaction transaction(dm.DSDB);
    // As it stands now, inside the write: a heartbeat that came since the window was filled
    // means the desk is back.
    const std::vector<DeskRow::Seen> desks = DeskRow::desksOn(dm.DSDB, clock::now());
    const auto desk = std::find_if(desks.begin(), desks.end(),
                                   [&](const DeskRow::Seen& d) { return d.key == key; });
    if (desk == desks.end())
        throw DbError(QStringLiteral("这个收银台已经退出或已被释放,不用再释放。"));
    if (desk->state == DeskRow::State::Running)
        throw DbError(QStringLiteral("电脑“%1”上的收银台又有了响应,它还在使用,不能释放。")
                          .arg(desk->host));

    // Must come before removeDesk: the text for the audit row and the returned count both come
    // from this copy.
    const QStringList lines = linesOf(dm, key);
    DeskRow::removeDesk(dm.DSDB, key);

    // Pending lines can outlive their desk row; then host, process and start time are unknown, and
    // the key added below is what identifies the desk.
    const QString who = desk->hasRow ? QStringLiteral("电脑 %1 上的收银台(进程 %2,开始于 %3)")
                                           .arg(desk->host)
                                           .arg(desk->process)
                                           .arg(shownMoment(desk->started))
                                     : QStringLiteral("没有登记的收银台");
    // The host is cut to 20 characters for its own field; the description beside it carries the
    // full name. The lines are substituted last, so a percent sign in them is not taken for a
    // placeholder.
    audit::record(dm, {audit::kind::kReleaseDesk, desk->hasRow ? desk->host.left(20) : QString(),
                       who + QStringLiteral(" ") + key,
                       QStringLiteral("最后心跳 %1;未提交的收件 %2 行%3")
                           .arg(desk->hasRow ? shownMoment(desk->heartbeat) : QStringLiteral("(无)"))
                           .arg(lines.size())
                           .arg(lines.isEmpty() ? QString()
                                                : QStringLiteral(": ") + lines.join(QStringLiteral("; "))),
                       QStringLiteral("已释放,%1 行未提交的收件已删除").arg(lines.size()),
                       QString()});
    transaction.commit();
    return int(lines.size());
}

}  // namespace pd::desks

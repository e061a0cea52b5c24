#pragma once
// What a login reads for the two pages: the open jobs, the four staff lists, the reminders, the
// means of payment.
#include <QString>
#include <QStringList>
#include <vector>

namespace pd::app {

struct OpenJob {
    QString batchCode;
    QString customerCode;
    QString customerName;
};

struct LoginLists {
    std::vector<OpenJob> openJobs;  // by serial number
    QStringList cj, jf, dn, sy;     // 冲卷, 机房, 电脑, 摄影, in the order the rows come
    QStringList reminders;          // lines of the reminder list, earliest pickup first
    QStringList means;              // 现金 first, then the shop's list (books/Payment.h)
};

// Reads everything through DM->Temp (left closed); DbError when the engine fails, in which case
// nothing has been put on screen yet.
LoginLists readLoginLists();

}  // namespace pd::app

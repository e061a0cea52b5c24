#pragma once
// Open jobs as the intake commit leaves them, for the pickup tests: taken in now by operator
// 01 at a discount of 10, to be picked up in an hour, their total the sum of their lines.
#include <QString>

#include "data/Clock.h"
#include "data/DataModule.h"
#include "support/Jobs.h"

namespace pd::test {

using JobLine = jobs::Line;
using jobs::moneyOf;
using jobs::totalOf;

struct OpenJob : jobs::Job {
    OpenJob() {
        getTime = QStringLiteral("一小时");
        oCode = QStringLiteral("01");
    }
};

inline void addOpenJob(const OpenJob& job) {
    jobs::Job stored = job;
    const QDateTime now = clock::now();
    stored.acceptedOn = now.date();
    stored.acceptTime = now.time().toString(QStringLiteral("HH:mm"));
    stored.total = totalOf(job);
    jobs::addOpenJob(DM->DSDB, stored);
}

}  // namespace pd::test

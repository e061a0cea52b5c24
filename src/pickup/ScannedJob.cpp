/*
 * Takes a scanned serial number to the pickup page as if the operator had chosen it there. The
 * number is looked for in the page's own list first and in the open jobs table only when the list
 * lacks it; the archive is read just to word the refusal. The page's own change and key handlers
 * then do the rest, so a scan and a manual choice follow one path.
 */
#include "pickup/ScannedJob.h"

#include <QComboBox>
#include <QKeyEvent>

#include "data/DataModule.h"
#include "data/Query.h"
#include "pickup/GetPage.h"
#include "ui/Interaction.h"

namespace pd::pickup {

namespace {

struct OpenJobNames {
    bool found = false;
    QString customerCode, customerName;
};

// The bool tells a missing job from a walk-in job, whose names may well be empty.
OpenJobNames openJob(const QString& batchCode) {
    Query q(DM->DSDB, QStringLiteral("ScannedJob"));
    q.setSql(QStringLiteral("Select cCode, cName From BusinessMain Where bBatchCode=:_bBatchCode"));
    q.bindText(QStringLiteral("_bBatchCode"), batchCode);
    q.open();
    OpenJobNames job;
    if (q.isEmpty()) return job;
    job.found = true;
    job.customerCode = q.text(QStringLiteral("cCode"));
    job.customerName = q.text(QStringLiteral("cName"));
    return job;
}

bool archived(const QString& batchCode) {
    Query q(DM->DSDB, QStringLiteral("ScannedJob"));
    q.setSql(QStringLiteral("Select bBatchCode From BusinessMainBAK Where bBatchCode=:_bBatchCode"));
    q.bindText(QStringLiteral("_bBatchCode"), batchCode);
    q.open();
    return !q.isEmpty();
}

}  // namespace

QString scannedJobNotOpenMessage(const QString& serialNumber, bool pickedUp) {
    return pickedUp ? QStringLiteral("流水号'%1'的单据已经取件,不能再取!").arg(serialNumber)
                    : QStringLiteral("没有找到流水号为'%1'的未取件单据!").arg(serialNumber);
}

// Both sides are compared trimmed, so padding in the list or in the scan makes no difference. The
// first match wins.
void showScannedJob(GetPage& page, const QString& serialNumber) {
    const QString code = serialNumber.trimmed();
    QComboBox* list = page.cbBatchCode;
    int index = -1;
    for (int i = 0; i < list->count() && index < 0; ++i)
        if (list->itemText(i).trimmed() == code) index = i;
    if (index < 0) {
        const OpenJobNames job = openJob(code);
        if (!job.found) {
            ui::Interaction::instance().information(scannedJobNotOpenMessage(code, archived(code)),
                                                    &page);
            list->setFocus();
            return;
        }
        // Taken in at another desk after this one logged in.
        page.appendOpenJob(code, job.customerCode, job.customerName);
        // Relies on appendOpenJob() putting the new job last in this list.
        index = list->count() - 1;
    }
    list->setFocus();
    list->setCurrentIndex(index);
    // QComboBox signals no change when the row is already current, so the handler is called
    // directly and a second scan of the same job runs it too.
    page.cbBatchCodeChange();
    // Returned meanwhile: the page has dropped it and said so.
    if (list->currentIndex() != index) return;
    // The key goes straight to the page's handler, not through the event queue, so it does not
    // depend on where the focus is.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    page.cbBatchCodeKeyPress(enter);
}

}  // namespace pd::pickup

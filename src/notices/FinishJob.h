#pragma once
// "完工登记": the lab has finished a job. The mark (a Finished row) and the ready notices to the
// customer's e-mail address and mobile number (Notice rows, queued for the sender) are written
// in one transaction, after checking inside it that the job is open and not marked yet. Nothing
// here waits for a mail server: the sender delivers later, off the window's thread.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

#include "data/Outbox.h"

namespace pd {
class TDM;
}

namespace pd::notices {

struct FinishMark {
    QString batchCode;  // as typed or scanned
    QString operatorCode;
    QString operatorName;
    QDateTime at;
};

enum class FinishOutcome {
    Marked,
    AlreadyFinished,  // marked before (finishedAt, finishedBy say when and by whom)
    PickedUp,         // the job is archived: collected already
    Returned,         // the job was returned
    Unknown,          // no job has the serial number
};

// What became of the notices of one mark (or of sending them again).
struct NoticePlan {
    std::vector<outbox::Channel> queued;  // one notice per channel queued
    // Why a notice the customer would have had was not queued: a malformed address, a channel
    // whose settings cannot work. The window shows these as a warning.
    QStringList refused;
    // Why no notice goes at all when nothing is wrong (a walk-in job, no addresses, no channel
    // set up): shown quietly beside the result.
    QString none;
};

struct FinishResult {
    FinishOutcome outcome = FinishOutcome::Unknown;
    QString customerCode;
    QString customerName;
    QDateTime finishedAt;  // AlreadyFinished
    QString finishedBy;
    NoticePlan notices;    // Marked
};

// DbError on an engine failure, nothing written.
FinishResult finishJob(TDM& dm, const FinishMark& mark);

enum class ResendOutcome {
    Queued,    // the notices not sent yet replaced by new ones, due now (plan says which)
    NotMarked, // the job has no mark
    NotOpen,   // picked up or returned since: nothing to tell
    Sending,   // a notice of the job is being sent this moment: nothing changed
};
struct ResendResult {
    ResendOutcome outcome = ResendOutcome::NotMarked;
    NoticePlan notices;
};

// "重发通知": new notices to the customer's addresses as the card holds them now (an address
// corrected after a refusal is used), the job's notices still waiting cancelled.
ResendResult resendNotices(TDM& dm, const QString& batchCode, const QDateTime& now);

enum class CancelOutcome { Cancelled, Sending, Ended };
// "取消通知": one notice still waiting is cancelled; one being sent or ended is left as it is.
CancelOutcome cancelNotice(TDM& dm, qint64 noticeId, const QString& operatorName);

}  // namespace pd::notices

#pragma once
// "补打单据": the slip of a job printed again, for a customer who lost it. The business query
// and the open-jobs query call reprintJobSlip() for the job selected in them.
//
// The slip is the one the customer holds by how the job stands now:
//   - an open job, or one paid at intake: the intake slip;
//   - a job handed out and paid, or on a credit customer's account: the pickup slip;
//   - a job handed out with its money still owed: the unpaid-balance slip.
// The money received and the change print empty (they are not stored), the operators are those
// stored with the job, the date and time are the job's own, and the slip is marked "补打" with
// the moment of the reprint. A reprint opens in the preview, even with a system printer set, so
// the clerk sees what the customer gets; a receipt printer spoken to directly (ESC/POS) prints
// it straight away, as it prints every slip.
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

#include "report/Document.h"

class QWidget;

namespace pd {
class TDM;
}

namespace pd::slips {

enum class ReprintKind { Intake, Pickup, Unpaid };

struct Reprint {
    ReprintKind kind = ReprintKind::Intake;
    report::Document slip;
};

// The reprint of the job's slip as of now; nullopt when the serial number is neither an open
// nor an archived job (returned jobs have no slip to give back).
std::optional<Reprint> reprintOf(TDM& dm, const QString& batchCode, const QDateTime& now);

// Every reprint made. The audit trail, when the shop has one, records reprints here: this is the
// one place they pass through.
struct ReprintRecord {
    QString batchCode;
    ReprintKind kind;
    QDateTime at;
    QString operatorCode;  // who asked for it
};
void setReprintRecorder(std::function<void(const ReprintRecord&)> recorder);

// The "补打单据" button: previews (or prints, see above) the reprint of the job's slip (through
// DM and the clock), or says why there is none.
void reprintJobSlip(const QString& batchCode, QWidget* parent = nullptr);

// The messages of reprintJobSlip.
QString reprintNothingChosenMessage();
QString reprintNoJobMessage(const QString& batchCode);

}  // namespace pd::slips

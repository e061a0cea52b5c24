#include "printer/ReceiptJob.h"

#include <algorithm>
#include <thread>

#include "printer/PrinterLink.h"

namespace pd::printer {

using namespace std::chrono;

QByteArray ReceiptJob::bytes() const { return escpos::slipJob(pages, drawer); }

milliseconds ReceiptJob::timeLimit() const {
    qsizetype size = 0;
    for (const QImage& page : pages) size += qsizetype(page.bytesPerLine()) * page.height();
    // A network or USB printer that prints takes its data at least this fast; a serial line
    // (which a device file may be, whatever its name) no faster than ten bits a byte.
    double bytesPerSecond = 10000;
    if (address.kind == PrinterAddress::Kind::Device && isSerialSpeed(address.baud))
        bytesPerSecond = std::min(bytesPerSecond, address.baud / 10.0 * 0.8);
    const auto sending = milliseconds(qint64(double(size) / bytesPerSecond * 1000)) + limits.stall;
    return limits.connect + limits.status + sending;
}

namespace {

QString notReadyReason(const escpos::PrinterStatus& s) {
    if (s.paperOut) return QStringLiteral("缺纸");
    if (s.coverOpen) return QStringLiteral("纸仓盖没有盖好");
    return QStringLiteral("出错停机(请检查切刀和打印头,关机再开)");
}

}  // namespace

JobOutcome runJob(const ReceiptJob& job) {
    JobOutcome outcome;
    const auto start = Clock::now();
    const auto deadline = start + job.timeLimit();
    PrinterLink link;
    try {
        link.open(job.address, std::min(deadline, start + job.limits.connect));

        // Answers left from before (another program's questions) are not ours.
        link.discardInput();
        const auto answer = [&](const QByteArray& request,
                                milliseconds wait) -> std::optional<char> {
            link.write(request, job.limits.stall, deadline);
            const QByteArray got = link.readUntil(
                [](const QByteArray& bytes) {
                    return std::any_of(bytes.begin(), bytes.end(), escpos::isStatusByte);
                },
                std::min(deadline, Clock::now() + wait));
            for (char c : got)
                if (escpos::isStatusByte(c)) return c;
            return std::nullopt;
        };
        const std::optional<char> cause = answer(escpos::offlineCauseRequest(), job.limits.status);
        if (!cause) {
            outcome.reason = QStringLiteral("没有应答(请检查打印机是否开机、连接是否正常)");
            return outcome;
        }
        // A printer that answered at once answers the second question at once too, unless it has
        // no paper sensor: then the first answer says whether it stopped for want of paper.
        const std::optional<char> paper =
            answer(escpos::paperSensorRequest(), std::min(job.limits.status, milliseconds(500)));
        const escpos::PrinterStatus status = escpos::statusOf(*cause, paper.value_or(char(0x12)));
        if (!status.ready()) {
            // The slip would wait in the printer and come out when the paper is changed, long
            // after the customer left; the drawer still opens for the cash in the clerk's hand.
            if (job.drawer) {
                link.write(escpos::realTimeDrawerPulse(*job.drawer), job.limits.stall, deadline);
                outcome.drawerOpened = true;
            }
            outcome.reason = notReadyReason(status);
            link.close();
            return outcome;
        }
        link.write(job.bytes(), job.limits.stall, deadline);
        link.close();
        outcome.printed = true;
        outcome.drawerOpened = job.drawer.has_value();
    } catch (const LinkError& e) {
        outcome.reason = e.reason;
    }
    return outcome;
}

std::shared_ptr<RunningJob> RunningJob::start(ReceiptJob job) {
    auto running = std::make_shared<RunningJob>();
    // The thread keeps the job alive on its own: a window that stopped waiting for it owes it
    // nothing.
    std::thread([running, job = std::move(job)] {
        JobOutcome outcome = runJob(job);
        {
            std::lock_guard lock(running->mutex_);
            running->outcome_ = std::move(outcome);
            running->done_ = true;
        }
        running->finished_.notify_all();
    }).detach();
    return running;
}

bool RunningJob::waitFor(milliseconds wait) {
    std::unique_lock lock(mutex_);
    return finished_.wait_for(lock, wait, [this] { return done_; });
}

JobOutcome RunningJob::outcome() {
    std::lock_guard lock(mutex_);
    return outcome_;
}

}  // namespace pd::printer

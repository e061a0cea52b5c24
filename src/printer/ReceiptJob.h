#pragma once
// One visit to the receipt printer: its status asked first (paper, cover, errors), then the slips
// of an operation, each cut off, and the drawer pulse when cash changed hands. It runs on a
// thread of its own, so neither the network nor the device ever holds up the window; the window
// waits for it with a time limit and may give up on it (the thread then ends by its own limits
// and its outcome is dropped).
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "printer/EscPos.h"
#include "printer/PrinterAddress.h"

namespace pd::printer {

// How long each step may take.
struct Limits {
    std::chrono::milliseconds connect{3000};  // reaching the printer
    std::chrono::milliseconds status{2000};   // its answer to the status questions
    std::chrono::milliseconds stall{5000};    // the printer taking no byte at all
};

struct ReceiptJob {
    PrinterAddress address;
    QList<QImage> pages;                      // each a slip's page as slipRaster() gives it
    std::optional<escpos::DrawerPin> drawer;  // pulse after the slips
    Limits limits;

    QByteArray bytes() const;  // what goes to the printer once it is ready
    // The longest the whole may take: reaching it, its status, and the bytes at the slowest
    // pace a working printer keeps (a serial line's speed, else 10 kB a second).
    std::chrono::milliseconds timeLimit() const;
};

struct JobOutcome {
    bool printed = false;       // every byte went to the printer
    bool drawerOpened = false;  // the pulse was sent (also when the slips could not be)
    QString reason;  // why not printed, in the shop's words ("缺纸", "没有应答" ...)
};

// Does the whole visit here and now (on the calling thread).
JobOutcome runJob(const ReceiptJob& job);

// A job on a thread of its own.
class RunningJob {
public:
    static std::shared_ptr<RunningJob> start(ReceiptJob job);

    // True once the job is done; waits at most `wait` for it.
    bool waitFor(std::chrono::milliseconds wait);
    JobOutcome outcome();  // once done

private:
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    JobOutcome outcome_;
};

}  // namespace pd::printer

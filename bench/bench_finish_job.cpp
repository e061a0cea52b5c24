// 完工登记 of an open job of a member with an e-mail address and a mobile number: the mark and its
// two notices, with the window's own function (notices::finishJob: the job checked open and not
// marked, the mark, the member's addresses checked, the text filled in, two notices queued, one
// transaction), against the same statements through the C API. Two variants: no sender at all,
// and this desk's sender running, stuck in an exchange with a mail server that takes the
// connection and never says a word: the clerk's mark must not notice it. Both with
// synchronous=OFF, so that the layer's own work shows. Each mark is checked afterwards: both
// sides leave the mark and two queued notices.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "data/Clock.h"
#include "data/DataModule.h"
#include "notices/FinishJob.h"
#include "notices/NoticeSender.h"
#include "support/Harness.h"
#include "support/Raw.h"

using namespace pd;
using namespace pd::bench;

namespace {

// A mail server that takes connections (the kernel does, into the backlog) and never answers.
class SilentServer {
public:
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(fd_, 64) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        port_ = ntohs(a.sin_port);
    }
    ~SilentServer() { ::close(fd_); }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// One writable copy of each shop, beside the cache, every member given an e-mail address and a
// mobile number.
QString writableShop(const QString& folder) {
    static std::map<QString, std::unique_ptr<QTemporaryDir>> copies;
    auto& copy = copies[folder];
    if (!copy) {
        copy = std::make_unique<QTemporaryDir>(
            QDir(cacheFolder()).filePath(QStringLiteral("finish-XXXXXX")));
        if (!copy->isValid() || !QFile::copy(QDir(folder).filePath(QStringLiteral("DSDB.mdb")),
                                             copy->filePath(QStringLiteral("DSDB.mdb"))))
            throw std::runtime_error("cannot copy the shop for the finish benchmark");
        raw::Connection db(copy->filePath(QStringLiteral("DSDB.mdb")));
        db.exec("UPDATE Customer SET cEMail = lower(cCode) || '@example.com', "
                "cTelephone = '138' || substr('00000000' || _index, -8)");
    }
    return copy->path();
}

// The open job of a member that each mark is made on; its mark and notices are taken away again
// before each run (untimed), so every run marks a job that is open and not marked.
std::string chosenJob(raw::Connection& db) {
    raw::Statement st(db, "SELECT bBatchCode FROM BusinessMain WHERE cCode <> '' ORDER BY bBatchCode LIMIT 1");
    if (!st.step()) throw std::runtime_error("the shop has no open job of a member");
    return reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
}

void unmark(raw::Connection& db, const std::string& job) {
    db.exec(("DELETE FROM Notice WHERE bBatchCode='" + job + "'").c_str());
    db.exec(("DELETE FROM Finished WHERE bBatchCode='" + job + "'").c_str());
}

void check(raw::Connection& db, const std::string& job, const char* side) {
    const std::string key = "'" + job + "'";
    if (db.number(("SELECT count(*) FROM Finished WHERE bBatchCode=" + key).c_str()) != 1 ||
        db.number(("SELECT count(*) FROM Notice WHERE nState='queued' AND bBatchCode=" + key).c_str()) != 2)
        fatal(QStringLiteral("%1: the mark of job %2 did not leave its mark and two notices")
                  .arg(QLatin1String(side), QString::fromStdString(job)));
}

NoticeSettings mailTo(int port) {
    NoticeSettings s;
    s.smtpServer = QStringLiteral("smtp://127.0.0.1:%1").arg(port);
    s.smtpFrom = QStringLiteral("shop@example.com");
    s.smsGateway = QStringLiteral("https://127.0.0.1:%1/send?to={phone}&msg={text}").arg(port);
    return s;
}

// This desk's sender, stuck in an exchange with the silent server before the runs begin.
struct StalledSender {
    SilentServer server;
    std::unique_ptr<notices::NoticeSender> sender;

    StalledSender(TDM& dm, raw::Connection& db, const std::string& job) {
        notices::NoticeSender::Config c;
        c.database = dm.DSDB.path();
        c.desk = QStringLiteral("bench-sender");
        c.settings = mailTo(server.port());
        sender = std::make_unique<notices::NoticeSender>(c);
        notices::finishJob(dm, {QString::fromStdString(job), QStringLiteral("01"),
                                QStringLiteral("店长"), clock::now()});
        sender->start();
        for (int waited = 0; db.number("SELECT count(*) FROM Notice WHERE nState='sending'") == 0;
             waited += 10) {
            if (waited > 30000) fatal(QStringLiteral("the sender did not take a notice"));
            QThread::msleep(10);
        }
    }
};

Body ours(const QString& folder, bool stalled) {
    auto dm = std::make_shared<TDM>(writableShop(folder));
    dm->DSDB.exec(QStringLiteral("PRAGMA synchronous=OFF"));
    dm->shop.name = QStringLiteral("光明冲印");
    dm->settings.notices = mailTo(9);
    auto db = std::make_shared<raw::Connection>(dm->DSDB.path());
    const std::string job = chosenJob(*db);
    std::shared_ptr<StalledSender> busy;
    if (stalled) {
        busy = std::make_shared<StalledSender>(*dm, *db, job);
        dm->settings.notices = mailTo(busy->server.port());
    }
    return [dm, db, job, busy](Probe& p) {
        unmark(*db, job);
        const notices::FinishMark mark{QString::fromStdString(job), QStringLiteral("01"),
                                       QStringLiteral("店长"), clock::now()};
        p.start();
        const notices::FinishResult r = notices::finishJob(*dm, mark);
        notices::NoticeSender::wakeRunning();
        p.stop();
        if (r.outcome != notices::FinishOutcome::Marked || r.notices.queued.size() != 2)
            fatal(QStringLiteral("ours: the job was not marked with two notices"));
        check(*db, job, "ours");
    };
}

// The mark's statements, prepared once: the job read, the mark looked for and written, the
// member's addresses read, the two notices written, in one transaction.
struct RawMark {
    raw::Statement begin, job, marked, mark, customer, notice, commit;
    explicit RawMark(raw::Connection& db)
        : begin(db, "BEGIN IMMEDIATE"),
          job(db, "SELECT cCode, cName FROM BusinessMain WHERE bBatchCode=?"),
          marked(db, "SELECT fTime, oName FROM Finished WHERE bBatchCode=?"),
          mark(db, "INSERT INTO Finished (bBatchCode, cCode, cName, fTime, oCode, oName) "
                   "VALUES (?, ?, ?, ?, '01', '店长')"),
          customer(db, "SELECT cName, cEMail, cTelephone FROM Customer WHERE cCode=?"),
          notice(db, "INSERT INTO Notice (fIndex, bBatchCode, cCode, cName, nChannel, nAddress, "
                     "nText, nState, nTries, nQueued, nNextTry, nDesk, nLastError, nAnswer) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, 'queued', 0, ?, ?, '', '', '')"),
          commit(db, "COMMIT") {}
};

std::string text(sqlite3_stmt* st, int column) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
    return t ? t : "";
}

Body reference(const QString& folder, bool stalled) {
    auto dm = std::make_shared<TDM>(writableShop(folder));
    dm->DSDB.exec(QStringLiteral("PRAGMA synchronous=OFF"));
    auto conn = std::make_shared<raw::Connection>(dm->DSDB.path(), dm->DSDB.handle());
    auto db = std::make_shared<raw::Connection>(dm->DSDB.path());
    const std::string job = chosenJob(*db);
    std::shared_ptr<StalledSender> busy;
    if (stalled) busy = std::make_shared<StalledSender>(*dm, *db, job);
    auto st = std::make_shared<RawMark>(*conn);
    return [dm, conn, db, job, busy, st](Probe& p) {
        unmark(*db, job);
        const std::string now =
            clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
        p.start();
        st->begin.run();
        st->job.bindText(1, job);
        if (!st->job.step()) fatal(QStringLiteral("reference: the job is not open"));
        const std::string cCode = text(st->job.get(), 0), cName = text(st->job.get(), 1);
        st->job.reset();
        st->marked.bindText(1, job);
        if (st->marked.step()) fatal(QStringLiteral("reference: the job is marked already"));
        st->marked.reset();
        st->mark.bindText(1, job);
        st->mark.bindText(2, cCode);
        st->mark.bindText(3, cName);
        st->mark.bindText(4, now);
        st->mark.run();
        const int64_t markId = sqlite3_last_insert_rowid(conn->get());
        st->customer.bindText(1, cCode);
        if (!st->customer.step()) fatal(QStringLiteral("reference: no such member"));
        const std::string name = text(st->customer.get(), 0), email = text(st->customer.get(), 1),
                          phone = text(st->customer.get(), 2);
        st->customer.reset();
        const std::string words = name + "您好，您在光明冲印冲印的照片已经完成（流水号 " + job +
                                  "），请凭取件单前来领取。";
        const std::string channels[2][2] = {{"mail", email}, {"sms", phone}};
        for (const auto& [channel, address] : channels) {
            st->notice.bindInt(1, markId);
            st->notice.bindText(2, job);
            st->notice.bindText(3, cCode);
            st->notice.bindText(4, name);
            st->notice.bindText(5, channel);
            st->notice.bindText(6, address);
            st->notice.bindText(7, words);
            st->notice.bindText(8, now);
            st->notice.bindText(9, now);
            st->notice.run();
        }
        st->commit.run();
        p.stop();
        check(*db, job, "reference");
    };
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Harness h(argc, argv, "完工登记: the mark and its notices");
    h.describe("finish_job", "a job marked finished with two notices (notices::finishJob), no sender",
               "raw sqlite3: the same reads and writes in one transaction");
    h.describe("finish_job_stalled_mail",
               "the same while this desk's sender is stuck on a mail server that never answers",
               "raw sqlite3, the same sender stuck beside it");
    for (int jobs : h.sizes())
        for (const bool stalled : {false, true}) {
            const std::string figure = stalled ? "finish_job_stalled_mail" : "finish_job";
            h.add({figure, "", jobs, Side::Ours, 20, false,
                   [&h, jobs, stalled] { return ours(h.shopFolder(jobs), stalled); }});
            h.add({figure, "", jobs, Side::Reference, 20, false,
                   [&h, jobs, stalled] { return reference(h.shopFolder(jobs), stalled); }});
        }
    return h.run();
}

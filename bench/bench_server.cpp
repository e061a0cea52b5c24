// The shop on a PostgreSQL server beside the same shop in its file: the intake commit of a job of
// five lines (the real pd::intake::commitIntake) and the business query's opening (the archive
// listed in serial order with its totals, as the window opens it). "ours" is the server, the
// "reference" the embedded file, so the ratio says what the server costs. And the business
// charts' figures on the server, against the raw libpq sums of the same figures there. The generated shop is
// copied onto the server (COPY) once per size. PHOTODESK_BENCH_SERVER names the server (a libpq
// URL of a database the benchmark may create databases from, as scripts/pg-server prints).
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <libpq-fe.h>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "accounts/BusinessQuery.h"
#include "accounts/ChartFigures.h"
#include "accounts/ListTotals.h"
#include "data/DataModule.h"
#include "data/Schema.h"
#include "data/engine/PgConnection.h"
#include "intake/IntakeCommit.h"
#include "intake/PendingLines.h"
#include "support/ChartSql.h"
#include "support/Harness.h"
#include "support/Raw.h"

using namespace pd;
using namespace pd::bench;

namespace {

QString serverUrl() { return qEnvironmentVariable("PHOTODESK_BENCH_SERVER"); }

QString urlOf(const QString& database) {
    const QString server = serverUrl();
    const qsizetype q = server.indexOf(u'?');
    return QStringLiteral("postgresql:///") + database + (q >= 0 ? server.mid(q) : QString());
}

// COPY's text form of one value.
void copyValue(std::string& out, sqlite3_stmt* st, int c) {
    // NULL needs its own mark: an empty text is written as nothing between two tabs and would
    // otherwise read the same.
    if (sqlite3_column_type(st, c) == SQLITE_NULL) {
        out += "\\N";
        return;
    }
    // SQLite turns numbers into decimal text here, so one path serves every column type. The loop
    // ends at the first zero byte.
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
    for (const char* p = t; *p; ++p) {
        // Tab and newline separate fields and rows in the stream, and a backslash starts an
        // escape. Left bare, one inside a memo would shift the columns or split the row.
        switch (*p) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += *p;
        }
    }
}

// The generated shop of `folder` in a new database on the server (made once per size): the
// tables by our schema, every row copied, the row keys counted on from the last.
QString shopOnServer(const QString& folder, int jobs) {
    // Lasts as long as the process, so the commit and the query benchmarks of one size share a
    // single database.
    static std::map<int, QString> made;
    auto it = made.find(jobs);
    if (it != made.end()) return it->second;
    // The process id keeps two runs on the same server apart: 200000 jobs in process 4321 give
    // pd_bench_200000_4321.
    const QString name = QStringLiteral("pd_bench_%1_%2").arg(jobs).arg(QCoreApplication::applicationPid());
    engine::PgConnection(serverUrl()).execScript(QStringLiteral("CREATE DATABASE %1").arg(name));
    const QString url = urlOf(name);
    {
        // The block ends this connection's object before the bulk copy starts on a plain libpq
        // connection.
        Database db;
        db.create(url);
        schema::create(db, QString());
        // Rows that the schema's creation put in Config would otherwise stand beside those copied
        // from the file, or clash with them.
        db.exec(QStringLiteral("DELETE FROM Config"));
    }
    PGconn* pg = PQconnectdb(url.toUtf8().constData());
    raw::Connection file(QDir(folder).filePath(QStringLiteral("DSDB.mdb")));
    for (const QString& table : schema::tableNames()) {
        QStringList columns = schema::columnNames(table);
        // removeAll returns how many names it took out, so this both drops _index from the list
        // and tells whether the table had it.
        const bool keyed = columns.removeAll(QStringLiteral("_index")) > 0;
        QStringList targets = columns;
        if (keyed) targets << QStringLiteral("rowid");  // _index follows the row key
        // The select must give its columns in the order of targets, since COPY matches them by
        // position. For columns _index, a, b it reads a, b, _index and the copy writes a, b,
        // rowid.
        const QString select = QStringLiteral("SELECT %1%2 FROM %3")
                                   .arg(columns.join(u','), keyed ? QStringLiteral(", _index") : QString(), table);
        raw::Statement st(file, select.toUtf8().constData());
        const QByteArray copy = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, targets.join(u',')).toUtf8();
        PQclear(PQexec(pg, copy.constData()));
        std::string chunk;
        while (st.step()) {
            for (int c = 0; c < int(targets.size()); ++c) {
                if (c) chunk += '\t';
                copyValue(chunk, st.get(), c);
            }
            chunk += '\n';
            // Bounds the memory used: the buffer goes out once it has passed 1 MiB, looked at
            // after each whole row, and starts again empty.
            if (chunk.size() > (1 << 20)) {
                PQputCopyData(pg, chunk.data(), int(chunk.size()));
                chunk.clear();
            }
        }
        if (!chunk.empty()) PQputCopyData(pg, chunk.data(), int(chunk.size()));
        // A null message ends the copy normally; a text here would make the server fail it.
        PQputCopyEnd(pg, nullptr);
        PGresult* r = PQgetResult(pg);
        // A COPY the server refused at the start is caught here too: PQgetResult then gives null,
        // which PQresultStatus reports as a fatal error.
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            throw std::runtime_error("COPY " + table.toStdString() + ": " + PQerrorMessage(pg));
        PQclear(r);
        while ((r = PQgetResult(pg))) PQclear(r);
        // Rows copied with their own rowid do not move the sequence, so the first later insert
        // would meet a key already taken. The false makes setval's number the next one handed out:
        // a highest rowid of 600000 gives 600001, an empty table gives 1.
        const QByteArray next = QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', 'rowid'), "
                                               "coalesce((SELECT max(rowid) FROM %1), 0) + 1, false)")
                                    .arg(table.toLower())
                                    .toUtf8();
        PQclear(PQexec(pg, next.constData()));
    }
    // Gives the planner statistics of the freshly loaded tables, so that the timed queries are not
    // planned on guesses.
    PQclear(PQexec(pg, "VACUUM ANALYZE"));
    PQfinish(pg);
    made[jobs] = url;
    return url;
}

// A working folder whose photodesk.ini names the database: the file's copy, or the server's.
QString workplace(const QString& location) {
    // One folder for each location, deleted with the map when the process ends. A second call with
    // the same location returns the same folder, with whatever earlier benchmarks have written to
    // its shop.
    static std::map<QString, std::unique_ptr<QTemporaryDir>> places;
    auto& place = places[location];
    if (!place) {
        place = std::make_unique<QTemporaryDir>(QDir(cacheFolder()).filePath(QStringLiteral("server-XXXXXX")));
        // A server location is a URL and needs only settings pointing to it. A file location is
        // the folder of a cached shop, whose database is copied so that the commits do not change
        // the cache.
        if (Database::isServer(location)) {
            QFile ini(place->filePath(QStringLiteral("photodesk.ini")));
            if (!ini.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the settings");
            ini.write("[General]\nDatabase=\"" + location.toUtf8() + "\"\n");
            ini.close();
            // The URL's parameters may include a password, so only the owner keeps access.
            QFile::setPermissions(ini.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        } else if (!QFile::copy(QDir(location).filePath(QStringLiteral("DSDB.mdb")),
                                place->filePath(QStringLiteral("DSDB.mdb")))) {
            throw std::runtime_error("cannot copy the shop");
        }
    }
    return place->path();
}

// The job on the intake page: a member's five lines, paid at intake (archive, money record,
// spending), read from the shop's own catalogue.
struct Page {
    intake::IntakeJob job;
    struct Line {
        QString code, name, unit;
        int quantity;
        Money price;
    };
    std::vector<Line> lines;
};

// Takes the first customer by code with the member price and no credit, then five catalogue items
// at their member price. The total is summed from price times quantity, as commit computes each
// line's amount, so the job's total and its lines agree.
Page pageOf(TDM& dm) {
    Page p;
    Query& t = dm.Temp;
    // Temp belongs to the data module and is reused for every lookup here, so it is closed before
    // each new statement.
    t.close();
    t.setSql(QStringLiteral("Select cCode, cName, cPriceType From Customer Where cIfChalkItUp=0 And "
                            "cPriceType='会员价' Order By cCode Limit 1"));
    t.open();
    p.job.customerCode = t.text(QStringLiteral("cCode"));
    p.job.customerName = t.text(QStringLiteral("cName"));
    p.job.priceType = t.text(QStringLiteral("cPriceType"));
    t.close();
    Money total = Money::zero();
    // Item codes with their quantities; each code must exist in the shop's catalogue. D0001 adds
    // 36 times its price to the total.
    const std::pair<const char*, int> picks[5] = {
        {"C0001", 2}, {"C0002", 1}, {"T0001", 1}, {"D0001", 36}, {"S0001", 1}};
    for (const auto& [code, quantity] : picks) {
        t.setSql(QStringLiteral("Select sName, sUnit, sMemberPrice From Service Where sCode=:_sCode"));
        t.bindText(QStringLiteral("_sCode"), QString::fromLatin1(code));
        t.open();
        const Money price = t.money(QStringLiteral("sMemberPrice"));
        p.lines.push_back({QString::fromLatin1(code), t.text(QStringLiteral("sName")),
                           t.text(QStringLiteral("sUnit")), quantity, price});
        total += price.timesInt(quantity);
        t.close();
    }
    intake::IntakeJob& j = p.job;
    j.pickupTime = QStringLiteral("明天上午");
    j.total = total;
    j.beforePay = Money::zero();
    j.collectNow = true;
    j.invoice = QStringLiteral("1");
    j.cjName = QStringLiteral("王冲");
    j.jfName = QStringLiteral("李机");
    j.operatorCode = QStringLiteral("02");
    return p;
}

Body commit(const QString& folder, const QDateTime& now) {
    auto dm = std::make_shared<TDM>(folder);
    if (!dm->DSDB.onServer()) dm->DSDB.exec(QStringLiteral("PRAGMA synchronous=OFF"));
    // A hundred commits and more take three pieces from the shelf each, and the commit refuses a
    // job the shelf cannot serve: the shop's copy holds enough for all of them.
    dm->DSDB.exec(QStringLiteral("UPDATE Service SET sNumber=1000000 WHERE sCode IN ('C0001','C0002')"));
    auto page = std::make_shared<Page>(pageOf(*dm));
    return [dm, page, now](Probe& p) {
        const QString code = dm->GetBatchCode();
        // As the intake page saves them: the desk's own pending lines.
        dm->BusinessSec_Temp.close();
        for (const Page::Line& l : page->lines) {
            intake::PendingLine line;
            line.batchCode = code;
            line.itemCode = l.code;
            line.itemName = l.name;
            line.quantityText = QString::number(l.quantity);
            line.unit = l.unit;
            line.price = l.price;
            line.amount = l.price.timesInt(l.quantity);
            intake::savePendingLine(*dm, line);
        }
        page->job.batchCode = code;
        // The shelf is filled again with what the last commit sold, so that the commit's stock
        // re-check never refuses a hundred jobs of the same goods.
        for (const Page::Line& l : page->lines)
            if (l.code.startsWith(u'C')) dm->UpdateServiceNumber(l.code, Decimal::whole(l.quantity));
        p.start();
        intake::commitIntake(*dm, page->job, now);
        p.stop();
        if (dm->GetFieldValue(QStringLiteral("BusinessMainBAK"), QStringLiteral("bBatchCode"), code,
                              QStringLiteral("bSumMoney")) != page->job.total.toPlainText())
            fatal(QStringLiteral("the commit of job %1 left no archived job").arg(code));
    };
}

Body businessQuery(const QString& folder) {
    auto dm = std::make_shared<TDM>(folder);
    return [dm](Probe& p) {
        p.start();
        Query& lines = dm->BusinessSecBAK;
        lines.close();
        // Only the statement of the lines is set here; it is not opened, so the time covers the
        // list of jobs and its totals.
        lines.setSql(QStringLiteral("Select * From BusinessSecBAK Where bBatchCode=:bBatchCode"));
        accounts::openAllJobs(dm->BusinessMainBAK);
        const accounts::ListTotals totals = accounts::account(dm->BusinessMainBAK);
        p.stop();
        // An empty list would give a meaningless time, so it stops the benchmark.
        if (totals.count <= 0) fatal(QStringLiteral("the business query listed nothing"));
        // Closed outside the timed part, so that the next run opens the list afresh.
        dm->BusinessMainBAK.close();
    };
}

// The business charts' figures as their window reads them on the server (a connection of the
// reader's own beside the desk's), checked against the raw sums.
int64_t chartTotal(const accounts::ChartFigures& f) {
    return f.countsJobs() ? f.totalCount() : f.total().units();
}

QDate dayOf(const std::string& text) {
    return QDate::fromString(QString::fromStdString(text), Qt::ISODate);
}

// The raw sums of a chart's figures with libpq on a connection of their own: each statement
// with its two days, every row's number added up.
int64_t rawChartTotal(PGconn* pg, accounts::ChartView view) {
    const ChartPeriod& period = chartPeriodOf(view);
    int64_t total = 0;
    for (const ChartStatement& st : chartStatements(view)) {
        const char* values[2] = {period.from.c_str(),
                                 st.untilNext ? period.next.c_str() : period.to.c_str()};
        PGresult* r = PQexecParams(pg, st.sql.c_str(), 2, nullptr, values, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK)
            throw std::runtime_error(std::string("raw chart sums: ") + PQerrorMessage(pg));
        for (int row = 0; row < PQntuples(r); ++row)
            total += st.sign * std::strtoll(PQgetvalue(r, row, 1), nullptr, 10);
        PQclear(r);
    }
    return total;
}

Body chartOurs(const QString& url, accounts::ChartView view) {
    auto db = std::make_shared<Database>();
    db->openAlongside(url);
    PGconn* pg = PQconnectdb(url.toUtf8().constData());
    const int64_t expected = rawChartTotal(pg, view);
    PQfinish(pg);
    const ChartPeriod& period = chartPeriodOf(view);
    return [db, view, expected, period](Probe& p) {
        p.start();
        const accounts::ChartFigures f =
            accounts::chartFigures(*db, view, dayOf(period.from), dayOf(period.to));
        p.stop();
        if (chartTotal(f) != expected)
            fatal(QStringLiteral("ours: the chart's total is %1 instead of %2")
                      .arg(chartTotal(f))
                      .arg(expected));
    };
}

Body chartRaw(const QString& url, accounts::ChartView view) {
    std::shared_ptr<PGconn> pg(PQconnectdb(url.toUtf8().constData()), PQfinish);
    const int64_t expected = rawChartTotal(pg.get(), view);
    return [pg, view, expected](Probe& p) {
        p.start();
        const int64_t total = rawChartTotal(pg.get(), view);
        p.stop();
        if (total != expected) fatal(QStringLiteral("reference: the chart's total changed"));
    };
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Harness h(argc, argv, "the shop on a PostgreSQL server beside its file");
    if (serverUrl().isEmpty()) {
        std::fprintf(stderr, "PHOTODESK_BENCH_SERVER names no server (scripts/pg-server start DIR prints one)\n");
        return 2;
    }
    const QDateTime now = h.recipe(0).now();
    h.describe("commit/paid", "intake commit of 5 lines, paid at intake, on the server (Unix socket)",
               "the same commit on the file, synchronous=OFF");
    h.describe("business_query/open", "business query opening with its totals, on the server",
               "the same opening on the file");
    h.describe("chart/days", "business charts' takings per day of 31 days, on the server",
               "raw libpq sums of the same figures on the server");
    h.describe("chart/months", "business charts' takings per month of 12 months, on the server",
               "raw libpq sums of the same figures on the server");
    for (int jobs : h.sizes()) {
        h.add({"commit", "paid", jobs, Side::Ours, 100, false, [&h, jobs, now] {
                   return commit(workplace(shopOnServer(h.shopFolder(jobs), jobs)), now);
               }});
        h.add({"commit", "paid", jobs, Side::Reference, 100, false, [&h, jobs, now] {
                   return commit(workplace(h.shopFolder(jobs)), now);
               }});
        h.add({"business_query", "open", jobs, Side::Ours, 5, false, [&h, jobs] {
                   return businessQuery(workplace(shopOnServer(h.shopFolder(jobs), jobs)));
               }});
        h.add({"business_query", "open", jobs, Side::Reference, 5, false, [&h, jobs] {
                   return businessQuery(workplace(h.shopFolder(jobs)));
               }});
        for (const auto& chart : {std::pair{"days", accounts::ChartView::DailyTakings},
                                  std::pair{"months", accounts::ChartView::MonthlyTakings}}) {
            const char* variant = chart.first;
            const accounts::ChartView view = chart.second;
            h.add({"chart", variant, jobs, Side::Ours, 10, false, [&h, jobs, view] {
                       return chartOurs(shopOnServer(h.shopFolder(jobs), jobs), view);
                   }});
            h.add({"chart", variant, jobs, Side::Reference, 10, false, [&h, jobs, view] {
                       return chartRaw(shopOnServer(h.shopFolder(jobs), jobs), view);
                   }});
        }
    }
    return h.run();
}

#pragma once
// The reference side of the window benchmarks: Qt's own SQL driver (QSQLITE) on the shop's file,
// set up as the engine's connection is (its page cache size, and the pages walked once when the
// engine's opening walked them), so that both sides start from the same cache.
#include <QSqlDatabase>
#include <QString>

namespace pd::bench {

class QtConnection {
public:
    explicit QtConnection(const QString& folder);
    ~QtConnection();
    QtConnection(const QtConnection&) = delete;
    QtConnection& operator=(const QtConnection&) = delete;

    QSqlDatabase database() const { return QSqlDatabase::database(name_); }

private:
    QString name_;
};

}  // namespace pd::bench

#pragma once
// The tables of the shop's database: the sixteen of the front desk, the audit trail with the
// money records returns removed, the day closes, the desks that run on it (Desk: one row per
// running program, whose key marks its pending lines in BusinessSec_Temp), the jobs marked
// finished (Finished) and the outbox of ready notices (Notice).
#include <QString>
#include <QStringList>

namespace pd {
class Database;

namespace schema {

QStringList tableNames();                       // every table
QStringList columnNames(const QString& table);  // in order; empty for an unknown table
bool isTable(const QString& name);              // without regard to case
bool isColumn(const QString& table, const QString& column);
// The schema's own spelling of a table or column name (given in any case); empty when unknown.
// Only these spellings are ever put into SQL text.
QString tableName(const QString& name);
QString columnName(const QString& table, const QString& column);

// The CREATE statements (tables, indexes, triggers) of a new database.
QString createScript();
// The same tables, triggers and indexes on a PostgreSQL server, marked with the current version.
QString serverCreateScript();
// The server's function that keeps a stock figure to a millionth (pd_quantity).
QString serverQuantityFunctionsScript();
// Its pieces, for the numbered steps on a server (schema/SchemaChange.h): one column and one
// table in the server's types, the server's form of a script of the file's CREATE INDEX
// statements, and the triggers that keep a serial number to one job.
QString serverColumnDefinition(const QString& table, const QString& column);
QString serverTableDefinition(const QString& table);
QString serverIndexScript(const QString& fileScript);
QString serverSerialNumberTriggerScript();
// the domain of a server's money columns (pd_money).
QString serverMoneyDomainScript();

// Pieces of it, for the numbered steps that bring an older file up to date (schema/):
// one column as the schema declares it now ("bSumMoney MONEY BLOB DEFAULT 0 CHECK (...)"), empty
// for a column the schema does not know;
QString columnDefinition(const QString& table, const QString& column);
// the type the schema gives a column ("MONEY", "TEXT(12)"), empty for one it does not know;
QString declaredType(const QString& table, const QString& column);
// the CREATE TABLE of one table, optionally under another name;
QString tableDefinition(const QString& table, const QString& createAs = QString());
// the indexes and the triggers that take a job's lines with its header;
QString indexAndLineTriggerScript();
// the triggers that keep a serial number to one job across open and archived jobs;
QString serialNumberTriggerScript();
// the indexes of the audit trail and those the day close reads a day by;
QString auditIndexScript();
// the index that finds a desk's pending lines;
QString pendingLinesByDeskScript();
// the indexes that serve the windows' filters and orders;
QString searchIndexScript();
// the triggers that take a job's finished mark with the job;
QString finishedMarkTriggerScript();
// the indexes of the finished marks and the notices' outbox.
QString noticeIndexScript();
// The CREATE TABLE of one table on a PostgreSQL server.
QString serverTableDefinition(const QString& table);
// One column as a server's table declares it ("aMethod citext DEFAULT ''"), for ADD COLUMN.
QString serverColumnDefinition(const QString& table, const QString& column);
// The server's form of finishedMarkTriggerScript (trigger functions and their triggers).
QString serverFinishedMarkTriggerScript();
// The CREATE INDEX statements of a script of the file, as the server takes them.
QString serverIndexScript(const QString& fileScript);
// The scripts that make every index of the schema (with other statements among them, which
// serverIndexScript leaves out), and on a server every index made again as it makes them now.
QString everyIndexScript();
QString serverIndexesWithRowKeyScript();
// the indexes and triggers of the customers' and items' search keys (SearchKeys.h), on the
// file and on a server.
QString searchKeysScript();
QString serverSearchKeysScript();
// the unique index that keeps an operator's code (oCode) his alone;
QString operatorCodeIndexScript();
// the indexes that list jobs in the order of their serial numbers as numbers.
QString serialNumberOrderIndexScript();
// the index the takings of a range of days are summed by (the day close, the business charts).
QString takingsIndexScript();

// The role the desks log in with on a server, unless the shop names another.
inline const QString kDeskRole = QStringLiteral("photodesk_desk");
// A role's name as the program takes it: a lower-case letter or '_', then up to 62 of them or
// digits (PostgreSQL's plain names, nothing to quote).
bool isRoleName(const QString& name);

// Writes the tables, triggers, the `_batchcode` row and the `_dbpassword` row (the hash of
// `databasePassword`, or an empty value for none) into a new database, marked with the current
// schema version (schema/SchemaSteps.h). On a server the tables are the connecting login's (the
// database's owner), and `deskRole` (made when the server has no such role, which takes the
// owner's right to make roles) gets the rights the desks use and no more: reading and writing
// rows, the row keys' sequences, the functions; no change of a table, no other database.
void create(Database& db, const QString& databasePassword,
            const QString& firstBatchCode = QStringLiteral("1"),
            const QString& deskRole = kDeskRole);
// The script of those rights (ServerSchema.cpp), for a role of isRoleName.
QString serverDeskRoleScript(const QString& deskRole);

}  // namespace schema
}  // namespace pd

// The tables on a PostgreSQL server: the same tables, columns and declared kinds as in the file,
// in the server's types, with the functions the translated statements call, the triggers as
// trigger functions, and the version in a table of its own (the file keeps it in its header).
#include <QRegularExpression>
#include <QStringList>

#include "data/Schema.h"
#include "data/schema/SchemaSteps.h"

namespace pd::schema {
namespace {

// Our functions: what SQLite's connection gets from JetDialect.cpp, in the server's SQL. Dates
// are texts "yyyy-MM-dd[ HH:mm:ss]" on both, amounts whole ten-thousandths. Each depends on its
// arguments alone and writes nothing: safe in the server's parallel plans, which a year of
// money records summed (the day close's statements, the business charts) is given only when
// every function of the statement says so.
const char* const kFunctions = R"SQL(
CREATE EXTENSION IF NOT EXISTS citext;
CREATE FUNCTION year(x text) RETURNS integer LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
  $$ SELECT CASE WHEN x ~ '^\d{4}-\d{2}-\d{2}' THEN substr(x, 1, 4)::integer END $$;
CREATE FUNCTION month(x text) RETURNS integer LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
  $$ SELECT CASE WHEN x ~ '^\d{4}-\d{2}-\d{2}' THEN substr(x, 6, 2)::integer END $$;
CREATE FUNCTION day(x text) RETURNS integer LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
  $$ SELECT CASE WHEN x ~ '^\d{4}-\d{2}-\d{2}' THEN substr(x, 9, 2)::integer END $$;
CREATE FUNCTION pd_half_even(x numeric) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
  $$ SELECT CASE WHEN x - floor(x) > 0.5 THEN floor(x) + 1
                 WHEN x - floor(x) < 0.5 THEN floor(x)
                 WHEN mod(floor(x), 2) = 0 THEN floor(x) ELSE floor(x) + 1 END $$;
CREATE FUNCTION pd_units(x numeric) RETURNS bigint LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
BEGIN
  IF x IS NULL THEN RETURN NULL; END IF;
  IF abs(x) > 9223372036854775807 THEN RAISE EXCEPTION '金额超出允许的范围'; END IF;
  RETURN pd_half_even(x)::bigint;
END $$;
CREATE FUNCTION pd_units(x double precision) RETURNS bigint LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
  $$ SELECT pd_units(x::numeric) $$;
CREATE FUNCTION pd_avg_units(s numeric, n bigint) RETURNS bigint LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
  $$ SELECT CASE WHEN n = 0 OR s IS NULL THEN NULL ELSE pd_units(s / n) END $$;
CREATE FUNCTION pd_money_round(x bigint) RETURNS bigint LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT x $$;
CREATE FUNCTION pd_money_round(x numeric) RETURNS bigint LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
  $$ SELECT pd_units(x) $$;
CREATE FUNCTION pd_money_round(x double precision) RETURNS bigint LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
  $$ SELECT pd_units(x::numeric) $$;
CREATE FUNCTION pd_money_text(x numeric) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
  $$ SELECT trim_scale(pd_half_even(x) / 10000)::text $$;
CREATE FUNCTION pd_money_text(x bigint) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
  $$ SELECT trim_scale(x::numeric / 10000)::text $$;
CREATE FUNCTION pd_money_text(x double precision) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
  $$ SELECT pd_money_text(x::numeric) $$;
CREATE FUNCTION pd_money_text(x text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT x $$;
CREATE FUNCTION pd_text(x bigint) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT x::text $$;
CREATE FUNCTION pd_text(x numeric) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT trim_scale(x)::text $$;
CREATE FUNCTION pd_text(x double precision) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT x::text $$;
CREATE FUNCTION pd_text(x text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT x $$;
-- To the fen, halves away from zero, in whole numbers (the division truncates): a year of
-- money records summed by the day close's statements, in parallel where the server would.
CREATE FUNCTION fen(x bigint) RETURNS bigint LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
  $$ SELECT CASE WHEN x >= 0 THEN (x + 50) / 100 * 100 ELSE (x - 50) / 100 * 100 END $$;
CREATE FUNCTION fen(x numeric) RETURNS bigint LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
  $$ SELECT fen(pd_units(x)) $$;
CREATE FUNCTION fen(x double precision) RETURNS bigint LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
  $$ SELECT fen(pd_units(x::numeric)) $$;
CREATE FUNCTION iif(c boolean, a anycompatible, b anycompatible) RETURNS anycompatible
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN c THEN a ELSE b END $$;
CREATE FUNCTION ifnull(a anycompatible, b anycompatible) RETURNS anycompatible
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT coalesce(a, b) $$;
CREATE FUNCTION instr(a text, b text) RETURNS integer LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
  $$ SELECT strpos(a, b) $$;
CREATE FUNCTION pd_concat_step(s text, x text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
  $$ SELECT CASE WHEN x IS NULL THEN s WHEN s IS NULL THEN x ELSE s || ',' || x END $$;
CREATE AGGREGATE group_concat(text) (SFUNC = pd_concat_step, STYPE = text);
CREATE FUNCTION pd_total_step(s double precision, x double precision) RETURNS double precision
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT s + coalesce(x, 0) $$;
CREATE AGGREGATE total(double precision) (SFUNC = pd_total_step, STYPE = double precision,
  INITCOND = '0');
)SQL";

// A stock figure after a decimal sale or stock-in, to a millionth (fnQuantity on the file).
const char* const kQuantityFunctions = R"SQL(
CREATE OR REPLACE FUNCTION pd_quantity(x double precision) RETURNS double precision LANGUAGE sql
  IMMUTABLE AS $$ SELECT round(x::numeric, 6)::double precision $$;
CREATE OR REPLACE FUNCTION pd_quantity(x bigint) RETURNS bigint LANGUAGE sql IMMUTABLE AS
  $$ SELECT x $$;
)SQL";

// Amounts, as the file's money columns hold them (MONEY BLOB CHECK typeof integer): whole
// ten-thousandths within 64 bits, and nothing else. A bigint column would take 12.5 or 12.0
// from a raw script by rounding it; a numeric of scale 0 refuses both, as the file does. Made
// once, by whichever comes first: a new database, or a step adding a table or column with
// amounts to an older one (the domain is part of what the schema declares now).
const char* const kMoneyDomain = R"SQL(
DO $$ BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_type WHERE typname = 'pd_money'
                 AND typnamespace = current_schema()::regnamespace) THEN
    CREATE DOMAIN pd_money AS numeric CHECK (scale(VALUE) = 0 AND VALUE BETWEEN
      -9223372036854775808 AND 9223372036854775807);
  END IF;
END $$;
)SQL";

QString serverType(const QString& declared, const QString& column) {
    if (column == QLatin1String("_index")) return QStringLiteral("bigint GENERATED ALWAYS AS (rowid) STORED UNIQUE");
    if (declared == QLatin1String("MONEY")) return QStringLiteral("pd_money DEFAULT 0");
    if (declared == QLatin1String("KEYS")) return QStringLiteral("text");
    if (declared == QLatin1String("MEMO") || declared == QLatin1String("TIMETEXT") ||
        declared.startsWith(QLatin1String("TEXT")))
        return QStringLiteral("citext DEFAULT ''");
    if (declared == QLatin1String("DATE") || declared == QLatin1String("DATETIME")) return QStringLiteral("text");
    if (declared == QLatin1String("DOUBLE")) return QStringLiteral("double precision DEFAULT 0");
    return QStringLiteral("bigint DEFAULT 0");  // INTEGER, BYTE, FLAG
}

// The extra of a column's definition on the file (UNIQUE, a CHECK), without SQLite's own words.
QString serverExtra(const QString& table, const QString& column) {
    const QString def = columnDefinition(table, column);
    QString extra;
    // _index already gets UNIQUE from serverType(); a second one here would repeat the constraint.
    if (def.contains(QLatin1String(" UNIQUE")) && column != QLatin1String("_index")) extra += QStringLiteral(" UNIQUE");
    // Only a range check is carried over: from `CHECK (x BETWEEN 0 AND 3)` the capture is `x
    // BETWEEN 0 AND 3`. It ends at the first closing parenthesis, so the bounds must be free of
    // parentheses. A CHECK in another form is left out of the server's table.
    static const QRegularExpression check(QStringLiteral("CHECK \\((\\w+ BETWEEN [^)]*)\\)"));
    const auto m = check.match(def);
    if (m.hasMatch()) extra += QStringLiteral(" CHECK (%1)").arg(m.captured(1));
    return extra;
}

// Builds the trigger that removes a job's lines once its last header row is gone. The NOT EXISTS
// matters when two headers share a bBatchCode: deleting the first leaves the lines for the second,
// and deleting the second removes them. It has to be an AFTER trigger, since before the delete the
// row itself would still be found and the lines would stay. The server ignores what an AFTER row
// trigger returns, hence RETURN NULL.
QString lineTrigger(const QString& header, const QString& lines) {
    return QStringLiteral(
               "CREATE FUNCTION %1_lines_go() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
               "DELETE FROM %2 WHERE bBatchCode = OLD.bBatchCode AND NOT EXISTS "
               "(SELECT 1 FROM %1 WHERE bBatchCode = OLD.bBatchCode); RETURN NULL; END $$;\n"
               "CREATE TRIGGER %1_lines_go_with_header AFTER DELETE ON %1 FOR EACH ROW "
               "EXECUTE FUNCTION %1_lines_go();\n")
        .arg(header, lines);
}

// Builds a pair of triggers that check the open and the archived jobs against each other. An
// insert into the archive passes if the open job with its number agrees in all four compared
// columns. IS NOT DISTINCT FROM counts two NULLs as equal and a NULL and a value as different;
// with = a NULL would make the test unknown, and a different job could pass. An UPDATE that sets
// an archived job's number has no such exception: an open job holding that number is enough to
// refuse it.
QString serialTriggers() {
    // In RAISE a percent sign in the text stands for an argument, so this message must contain
    // none. The %1 in the functions below is QString's placeholder, filled in before the server
    // sees the script.
    const QString refused =
        QStringLiteral("RAISE EXCEPTION '流水号已经用过: 同一个流水号不能同时属于未取件和已取件的业务'");
    QString sql;
    // RAISE aborts the statement, so RETURN NEW is reached only when no archived job has the
    // number. UPDATE OF fires whenever an UPDATE names bBatchCode in its SET list, even if the
    // value stays the same. A NULL number equals nothing and passes.
    sql += QStringLiteral(
               "CREATE FUNCTION businessmain_serial() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
               "IF EXISTS (SELECT 1 FROM BusinessMainBAK a WHERE a.bBatchCode = NEW.bBatchCode) THEN %1; "
               "END IF; RETURN NEW; END $$;\n"
               "CREATE TRIGGER BusinessMain_serial BEFORE INSERT OR UPDATE OF bBatchCode ON BusinessMain "
               "FOR EACH ROW EXECUTE FUNCTION businessmain_serial();\n")
               .arg(refused);
    // The pickup's copy of the open job (same number, intake moment and customer) is let through.
    sql += QStringLiteral(
               "CREATE FUNCTION businessmainbak_serial() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
               "IF TG_OP = 'INSERT' AND EXISTS (SELECT 1 FROM BusinessMain m WHERE m.bBatchCode = NEW.bBatchCode "
               "AND NOT (m.bAcceptDate IS NOT DISTINCT FROM NEW.bAcceptDate AND m.bAcceptTime IS NOT "
               "DISTINCT FROM NEW.bAcceptTime AND m.cCode IS NOT DISTINCT FROM NEW.cCode AND m.cName IS "
               "NOT DISTINCT FROM NEW.cName)) THEN %1; END IF; "
               "IF TG_OP = 'UPDATE' AND EXISTS (SELECT 1 FROM BusinessMain m WHERE m.bBatchCode = "
               "NEW.bBatchCode) THEN %1; END IF; RETURN NEW; END $$;\n"
               "CREATE TRIGGER BusinessMainBAK_serial BEFORE INSERT OR UPDATE OF bBatchCode ON "
               "BusinessMainBAK FOR EACH ROW EXECUTE FUNCTION businessmainbak_serial();\n")
               .arg(refused);
    return sql;
}

}  // namespace

QString serverQuantityFunctionsScript() { return QString::fromUtf8(kQuantityFunctions); }

QString serverFinishedMarkTriggerScript() {
    QString sql;
    for (const QString table : {QStringLiteral("BusinessMain"), QStringLiteral("BusinessMainBAK")})
        sql += QStringLiteral(
                   "CREATE OR REPLACE FUNCTION %1_mark_goes() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                   "DELETE FROM Finished WHERE bBatchCode = OLD.bBatchCode AND NOT EXISTS "
                   "(SELECT 1 FROM BusinessMain WHERE bBatchCode = OLD.bBatchCode) AND NOT EXISTS "
                   "(SELECT 1 FROM BusinessMainBAK WHERE bBatchCode = OLD.bBatchCode); RETURN NULL; END $$;\n"
                   "DROP TRIGGER IF EXISTS %1_mark_goes_with_job ON %1;\n"
                   "CREATE TRIGGER %1_mark_goes_with_job AFTER DELETE ON %1 FOR EACH ROW "
                   "EXECUTE FUNCTION %1_mark_goes();\n")
                   .arg(table);
    return sql;
}

QString serverSearchKeysScript() {
    // As on the file: the rows without a key found at once, and a key cleared when the name or
    // the telephone changes without it. A search scans the keys (the server has no use for the
    // file's covering index, and a long key could not be an index entry).
    const char* const rules[][3] = {{"Customer", "cKeys",
                                     "NEW.cName IS DISTINCT FROM OLD.cName OR NEW.cTelephone IS "
                                     "DISTINCT FROM OLD.cTelephone"},
                                    {"Service", "sKeys", "NEW.sName IS DISTINCT FROM OLD.sName"}};
    QString sql;
    for (const auto& r : rules)
        sql += QStringLiteral(
                   "CREATE INDEX IF NOT EXISTS %1_without_keys ON %1 (%2) WHERE %2 IS NULL;\n"
                   "CREATE OR REPLACE FUNCTION %1_keys_follow() RETURNS trigger LANGUAGE plpgsql AS "
                   "$$ BEGIN IF (%3) AND NEW.%2 IS NOT DISTINCT FROM OLD.%2 THEN NEW.%2 := NULL; "
                   "END IF; RETURN NEW; END $$;\n"
                   "DROP TRIGGER IF EXISTS %1_keys_follow ON %1;\n"
                   "CREATE TRIGGER %1_keys_follow BEFORE UPDATE ON %1 FOR EACH ROW EXECUTE "
                   "FUNCTION %1_keys_follow();\n")
                   .arg(QLatin1String(r[0]), QLatin1String(r[1]), QLatin1String(r[2]));
    return sql;
}

QString serverColumnDefinition(const QString& table, const QString& column) {
    const QString t = tableName(table);
    const QString c = columnName(t, column);
    if (c.isEmpty()) return QString();
    return QStringLiteral("%1 %2%3").arg(c, serverType(declaredType(t, c), c), serverExtra(t, c));
}

QString serverTableDefinition(const QString& table) {
    const QString t = tableName(table);
    if (t.isEmpty()) return QString();
    QStringList defs;
    for (const QString& column : columnNames(t)) defs << serverColumnDefinition(t, column);
    // The row key the program writes rows back by, kept out of the columns a `*` stands for.
    defs << QStringLiteral("rowid bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    return QStringLiteral("CREATE TABLE %1 (\n  %2\n);\n").arg(t, defs.join(QStringLiteral(",\n  ")));
}

QString serverIndexScript(const QString& fileScript) {
    // The file's indexes, texts compared without regard to case by their type (citext). Each
    // carries the row key besides, as the file's carry its rowid: a list read in an index's
    // order reads its rows' keys off the index alone (the business query's 200,000 archived
    // jobs in serial order) instead of visiting every row.
    QString sql;
    for (QString line : fileScript.split(u'\n')) {
        if (!line.startsWith(QLatin1String("CREATE INDEX")) &&
            !line.startsWith(QLatin1String("CREATE UNIQUE INDEX")))
            continue;
        line.remove(QStringLiteral(" COLLATE NOCASE"));
        const qsizetype where = line.indexOf(QLatin1String(" WHERE "));
        if (where >= 0) line.insert(where, QStringLiteral(" INCLUDE (rowid)"));
        else if (line.endsWith(u';')) line.insert(line.size() - 1, QStringLiteral(" INCLUDE (rowid)"));
        sql += line + u'\n';
    }
    return sql;
}

QString serverIndexesWithRowKeyScript() {
    // Every index of the schema made again, with the row key.
    const QString creates = serverIndexScript(everyIndexScript());
    QString sql;
    static const QRegularExpression name(
        QStringLiteral("^CREATE (?:UNIQUE )?INDEX (?:IF NOT EXISTS )?(\\w+) ON"));
    for (const QString& line : creates.split(u'\n', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = name.match(line);
        if (m.hasMatch()) sql += QStringLiteral("DROP INDEX IF EXISTS %1;\n").arg(m.captured(1));
    }
    return sql + creates;
}

QString serverSerialNumberTriggerScript() { return serialTriggers(); }

QString serverMoneyDomainScript() { return QString::fromLatin1(kMoneyDomain); }

QString serverDeskRoleScript(const QString& role) {
    // `role` is a plain name (isRoleName): written into the statements as it is. The role is
    // made when the server has none of that name (another shop's desks may have one already);
    // two desks' programs making shops at once both find it made.
    QString sql = QStringLiteral(
        "DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '%1') THEN "
        "CREATE ROLE %1 LOGIN; END IF; "
        "EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $$;\n"
        // The shop's database opens to its owner and the desks only.
        "DO $$ BEGIN EXECUTE format('REVOKE ALL ON DATABASE %I FROM PUBLIC', current_database()); "
        "EXECUTE format('GRANT CONNECT ON DATABASE %I TO %1', current_database()); END $$;\n"
        "REVOKE CREATE ON SCHEMA public FROM PUBLIC;\n"
        "GRANT USAGE ON SCHEMA public TO %1;\n"
        // Rows, the sequences of the row keys, the functions the statements call; the version
        // is only read (an upgrade is the owner's).
        "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO %1;\n"
        "REVOKE INSERT, UPDATE, DELETE ON pd_schema FROM %1;\n"
        "GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA public TO %1;\n"
        "GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA public TO %1;\n"
        // What the owner's upgrades make later is the desks' to use as well.
        "ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO %1;\n"
        "ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT USAGE, SELECT ON SEQUENCES TO %1;\n"
        "ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT EXECUTE ON FUNCTIONS TO %1;\n");
    return sql.arg(role);
}

QString serverCreateScript() {
    QString sql = QString::fromUtf8(kFunctions) + serverMoneyDomainScript() +
                  serverQuantityFunctionsScript();
    for (const QString& table : tableNames()) sql += serverTableDefinition(table);
    sql += lineTrigger(QStringLiteral("BusinessMain"), QStringLiteral("BusinessSec"));
    sql += lineTrigger(QStringLiteral("BusinessMainBAK"), QStringLiteral("BusinessSecBAK"));
    sql += lineTrigger(QStringLiteral("ReturnMain"), QStringLiteral("ReturnSec"));
    sql += serverSerialNumberTriggerScript();
    sql += serverFinishedMarkTriggerScript();
    sql += serverSearchKeysScript();
    sql += serverIndexScript(everyIndexScript());
    sql += QStringLiteral("CREATE TABLE pd_schema (version integer NOT NULL, rowid bigint GENERATED BY DEFAULT AS IDENTITY);\n"
                          "INSERT INTO pd_schema VALUES (%1);\n")
               .arg(currentVersion());
    return sql;
}

}  // namespace pd::schema

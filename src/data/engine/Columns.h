#pragma once
// What a statement's result columns are, as the data layer reads them: told once for each
// prepared statement and kept with the connection's translations.
#include <QHash>
#include <QString>
#include <vector>

#include "data/FieldKind.h"

namespace pd::engine {

struct Column {
    QString name;
    FieldKind kind = FieldKind::Unknown;
    int size = 0;
    QString originTable;
    QString originName;
    bool writable = false;
};

struct Description {
    std::vector<Column> columns;      // without the leading rowid
    QHash<QString, int> columnIndex;  // lower-case name -> column (the first of that name)
    bool hasRowid = false;            // the statement's first column is the table's rowid
    QString table;                    // set when every column can be written back
    QString rereadSql;                // one row of `table` by its rowid, in these columns
};

}  // namespace pd::engine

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
    QHash<QString, int> spelledIndex; // name as the statement gives it -> column (the first)
    bool hasRowid = false;            // the statement's first column is the table's rowid
    QString table;                    // set when every column can be written back
    QString rereadSql;                // one row of `table` by its rowid, in these columns

    // The column of a field, its name in any letter case; -1 when there is none. The name as
    // the statement spells it is found without making its lower-case form.
    int indexOf(const QString& field) const {
        if (const auto it = spelledIndex.constFind(field); it != spelledIndex.constEnd()) return *it;
        const auto it = columnIndex.constFind(field.toLower());
        return it == columnIndex.constEnd() ? -1 : *it;
    }
};

}  // namespace pd::engine

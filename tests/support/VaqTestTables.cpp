#include "VaqTestTables.h"

#include "table/Table.h"

namespace vaqtest {

QStringList tableRows(Table &table, const QString &fields)
{
    const QStringList names = fields.split(u';');
    QStringList rows;
    for (table.first(); !table.eof(); table.next()) {
        QStringList row;
        for (const QString &name : names)
            row << table.fieldByName(name)->asString();
        rows << row.join(u'/');
    }
    return rows;
}

} // namespace vaqtest

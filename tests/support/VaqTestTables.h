#pragma once

#include <QString>
#include <QStringList>

class Table;

namespace vaqtest {

// The table's rows from the first, one text each: the field's value, or with several fields
// ("a;b") their values joined by "/".
QStringList tableRows(Table &table, const QString &fields);

} // namespace vaqtest

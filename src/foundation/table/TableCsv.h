#pragma once

#include <QString>

class Table;

// CSV text of a table: a header row with the field names, then one record per visible row.
// Fields are separated by commas, records by CR LF; a field holding a comma, quote, line
// break or outer blank is quoted, with quotes doubled. NULL is an empty field, empty text
// an empty quoted field (""). Values are written as on the wire: "." decimals without
// grouping, ISO dates and times, "True"/"False", Base64 for Blob fields.
namespace TableCsv {

QString saveToString(Table &table);

// Replaces the table's rows with the records of the text; columns are matched to fields by
// name, columns the table lacks are skipped. A damaged text (open quote, stray characters
// after a quote, a record with more fields than the header, a value its field cannot hold)
// throws TableError and leaves the table as it was.
void loadFromString(Table &table, const QString &text);

} // namespace TableCsv

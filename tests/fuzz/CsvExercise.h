#pragma once

// Loads one text as CSV into a table with a field of every type and checks what must hold
// for any text. Shared by the libFuzzer target and the random-input test.

#include "foundation/table/Table.h"
#include "foundation/table/TableCsv.h"
#include "foundation/table/TableField.h"

#include <memory>

namespace csvfuzz {

// Fields named by their type; one row that a damaged text must leave in place.
inline std::unique_ptr<Table> makeTable()
{
    auto table = std::make_unique<Table>();
    const std::pair<const char *, FieldType> fields[] = {
        {"String", FieldType::String},     {"WideString", FieldType::WideString}, {"Memo", FieldType::Memo},
        {"Smallint", FieldType::Smallint}, {"Integer", FieldType::Integer},       {"Largeint", FieldType::Largeint},
        {"Float", FieldType::Float},       {"Currency", FieldType::Currency},     {"BCD", FieldType::BCD},
        {"Boolean", FieldType::Boolean},   {"Date", FieldType::Date},             {"Time", FieldType::Time},
        {"DateTime", FieldType::DateTime}, {"Blob", FieldType::Blob},
    };
    for (const auto &[name, type] : fields)
        table->addField(QString::fromLatin1(name), type, type == FieldType::String ? 20 : 0);
    table->open();
    table->append();
    table->field(QStringLiteral("String"))->setValue(QStringLiteral("Schraube"));
    table->field(QStringLiteral("Integer"))->setValue(7);
    table->post();
    return table;
}

// Empty when every rule holds, otherwise the first rule broken.
inline QString exercise(const QString &text)
{
    const std::unique_ptr<Table> table = makeTable();
    const QString before = TableCsv::saveToString(*table);
    try {
        TableCsv::loadFromString(*table, text);
    } catch (const TableError &) {
        return TableCsv::saveToString(*table) == before ? QString()
                                                        : QStringLiteral("a refused text changed the table");
    }
    // What was read is written and read again unchanged.
    const QString saved = TableCsv::saveToString(*table);
    const std::unique_ptr<Table> again = makeTable();
    try {
        TableCsv::loadFromString(*again, saved);
    } catch (const TableError &e) {
        return QStringLiteral("the saved text is refused: ") + e.message();
    }
    if (TableCsv::saveToString(*again) != saved)
        return QStringLiteral("the saved text reads back differently");
    return {};
}

} // namespace csvfuzz

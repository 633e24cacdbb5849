#pragma once

// Runs the answer check and the answer-table read on one answer text and checks what must
// hold for any answer. Shared by the libFuzzer target and the random-input test.

#include "foundation/appserver/TvaqAppServerHelper.h"
#include "foundation/table/Table.h"
#include "foundation/table/TableField.h"
#include "foundation/types/EvaqFehler.h"

namespace answerfuzz {

// Every row and field of the table can be read, and the cursor walks as many rows as the
// table counts.
inline QString walk(Table &table)
{
    if (!table.isActive())
        return {};
    int rows = 0;
    for (table.first(); !table.eof(); table.next()) {
        for (int f = 0; f < table.fieldCount(); ++f) {
            const TableField *field = table.fieldAt(f);
            if (field->value().isValid() == field->isNull())
                return QStringLiteral("table read: NULL and value disagree");
            (void)field->asString();
        }
        if (++rows > table.recordCount())
            break;
    }
    return rows == table.recordCount() ? QString() : QStringLiteral("table read: the cursor walks another count of rows");
}

// Empty when every rule holds, otherwise the first rule broken.
inline QString exercise(const QString &answer)
{
    using Helper = TvaqAppServerHelper;
    pugi::xml_document doc;
    const Helper::TvaqParseCommandResult check = Helper::ParseCommandResult(answer, doc);
    if (check.DataString != answer)
        return QStringLiteral("check: DataString is not the answer");
    if (check.Success && !check.ErrorCode.isEmpty())
        return QStringLiteral("check: success with an error code");
    pugi::xml_document xmlDoc;
    const bool xmlPassed = Helper::ParseXmlCommandResult(answer, xmlDoc).Success;

    for (const bool createFields : {true, false}) {
        Table table;
        if (!createFields) {
            table.addField(QStringLiteral("Nr"), FieldType::Integer);
            table.addField(QStringLiteral("Name"), FieldType::WideString, 40);
            table.addField(QStringLiteral("Menge"), FieldType::Float);
            table.addField(QStringLiteral("Datum"), FieldType::DateTime);
            table.addField(QStringLiteral("Fertig"), FieldType::Boolean);
            table.addField(QStringLiteral("Bild"), FieldType::Blob);
            table.open();
        }
        bool readOrFailed = true;
        try {
            readOrFailed = Helper::XMLToDataSet(answer, &table, createFields);
        } catch (const EvaqAppServerFehler &) {
        }
        if (readOrFailed && !xmlPassed)
            return QStringLiteral("table read: went past a failed answer check");
        const QString broken = walk(table);
        if (!broken.isEmpty())
            return broken;
    }
    return {};
}

} // namespace answerfuzz

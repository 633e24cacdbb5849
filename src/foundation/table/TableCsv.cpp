#include "TableCsv.h"

#include "Table.h"

#include <QLocale>

#include <vector>

namespace {

QString valueText(const QVariant &v, FieldType type)
{
    switch (type) {
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
    case FieldType::FMTBcd:
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case FieldType::Time:
        return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    case FieldType::DateTime:
    case FieldType::TimeStamp:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    case FieldType::Blob:
        return QString::fromLatin1(v.toByteArray().toBase64());
    default:
        return TableTypes::toText(v, type);
    }
}

void appendField(QString &out, const QVariant &v, FieldType type)
{
    if (!v.isValid())
        return; // NULL: nothing between the commas
    const QString text = valueText(v, type);
    const bool quote = text.isEmpty() || text.contains(QLatin1Char(','))
        || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n'))
        || text.contains(QLatin1Char('\r')) || text.front().isSpace() || text.back().isSpace();
    if (!quote) {
        out += text;
        return;
    }
    out += QLatin1Char('"');
    QString escaped = text;
    escaped.replace(QLatin1String("\""), QLatin1String("\"\""));
    out += escaped;
    out += QLatin1Char('"');
}

struct CsvField
{
    QString text;
    bool quoted = false;
};

[[noreturn]] void damaged(const QString &what, int record)
{
    throw TableError(QStringLiteral("CSV damaged in record %1: %2").arg(record).arg(what));
}

std::vector<std::vector<CsvField>> parse(const QString &text)
{
    std::vector<std::vector<CsvField>> records;
    std::vector<CsvField> record;
    CsvField field;
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool fieldStarted = false; // something of the current record has been read
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"')) {
            if (!field.text.isEmpty() || field.quoted)
                damaged(QStringLiteral("quote inside a field"), int(records.size()) + 1);
            field.quoted = true;
            fieldStarted = true;
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar q = text.at(i);
                if (q == QLatin1Char('"')) {
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                        field.text += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                field.text += q;
                ++i;
            }
            if (!closed)
                damaged(QStringLiteral("open quote"), int(records.size()) + 1);
            if (i < n && text.at(i) != QLatin1Char(',') && text.at(i) != QLatin1Char('\r')
                && text.at(i) != QLatin1Char('\n'))
                damaged(QStringLiteral("text after a closing quote"), int(records.size()) + 1);
            continue;
        }
        if (c == QLatin1Char(',')) {
            record.push_back(std::move(field));
            field = CsvField();
            fieldStarted = true;
            ++i;
            continue;
        }
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            record.push_back(std::move(field));
            field = CsvField();
            records.push_back(std::move(record));
            record.clear();
            fieldStarted = false;
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            ++i;
            continue;
        }
        if (field.quoted)
            damaged(QStringLiteral("text after a closing quote"), int(records.size()) + 1);
        field.text += c;
        fieldStarted = true;
        ++i;
    }
    if (fieldStarted) {
        record.push_back(std::move(field));
        records.push_back(std::move(record));
    }
    return records;
}

QVariant fieldValue(const CsvField &f, const TableField *field, int record)
{
    if (f.text.isEmpty() && !f.quoted)
        return QVariant();
    if (field->dataType() == FieldType::Blob) {
        const auto decoded = QByteArray::fromBase64Encoding(
            f.text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            damaged(QStringLiteral("bad Base64 in field '%1'").arg(field->fieldName()), record);
        return QVariant(*decoded);
    }
    try {
        return TableTypes::convert(QVariant(f.text), field->dataType(), field->size());
    } catch (const TableError &e) {
        damaged(e.message(), record);
    }
}

} // namespace

namespace TableCsv {

QString saveToString(Table &table)
{
    std::vector<int> columns;
    for (int i = 0; i < table.fieldCount(); ++i) {
        if (!table.fieldAt(i)->isCalculated())
            columns.push_back(i);
    }
    QString out;
    bool firstColumn = true;
    for (int c : columns) {
        if (!firstColumn)
            out += QLatin1Char(',');
        firstColumn = false;
        appendField(out, QVariant(table.fieldAt(c)->fieldName()), FieldType::String);
    }
    out += QLatin1String("\r\n");
    const int rows = table.recordCount();
    for (int r = 0; r < rows; ++r) {
        firstColumn = true;
        for (int c : columns) {
            if (!firstColumn)
                out += QLatin1Char(',');
            firstColumn = false;
            appendField(out, table.valueAt(r, c), table.fieldAt(c)->dataType());
        }
        out += QLatin1String("\r\n");
    }
    return out;
}

void loadFromString(Table &table, const QString &text)
{
    if (!table.isActive())
        table.open();
    const auto records = parse(text);
    if (records.empty())
        damaged(QStringLiteral("no header"), 1);
    const std::vector<CsvField> &header = records.front();

    // Fill a table of the same structure first, so a damaged text changes nothing.
    Table temp;
    temp.createTableAs(table);
    temp.open();
    std::vector<TableField *> targets;
    for (const CsvField &h : header) {
        TableField *f = temp.findField(h.text);
        targets.push_back(f && !f->isCalculated() ? f : nullptr);
    }
    temp.disableControls();
    for (size_t r = 1; r < records.size(); ++r) {
        const auto &record = records[r];
        if (record.size() != header.size())
            damaged(QStringLiteral("%1 fields, the header has %2")
                        .arg(record.size())
                        .arg(header.size()),
                    int(r) + 1);
        temp.append();
        for (size_t c = 0; c < record.size(); ++c) {
            if (targets[c])
                targets[c]->setValue(fieldValue(record[c], targets[c], int(r) + 1));
        }
        temp.post();
    }
    temp.enableControls();
    table.loadFromTable(temp);
}

} // namespace TableCsv

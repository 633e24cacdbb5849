#include "TableField.h"

#include "Table.h"

TableField::TableField(Table *table, const FieldDef &def, int index)
    : m_table(table)
    , m_def(def)
    , m_index(index)
    , m_column(index)
{
}

QVariant TableField::value() const
{
    return m_table->readValue(this);
}

void TableField::setValue(const QVariant &value)
{
    m_table->writeValue(this, value);
}

bool TableField::isNull() const
{
    return !value().isValid();
}

void TableField::clear()
{
    setValue(QVariant());
}

QString TableField::asString() const
{
    return TableTypes::toText(value(), m_def.type);
}

int TableField::asInteger() const
{
    return int(asLargeInt());
}

qint64 TableField::asLargeInt() const
{
    const QVariant v = value();
    if (!v.isValid())
        return 0;
    return TableTypes::convert(v, FieldType::Largeint).toLongLong();
}

double TableField::asFloat() const
{
    const QVariant v = value();
    if (!v.isValid())
        return 0.0;
    return TableTypes::convert(v, FieldType::Float).toDouble();
}

bool TableField::asBoolean() const
{
    const QVariant v = value();
    if (!v.isValid())
        return false;
    return TableTypes::convert(v, FieldType::Boolean).toBool();
}

QDate TableField::asDate() const
{
    const QVariant v = value();
    if (!v.isValid())
        return QDate();
    return TableTypes::convert(v, FieldType::Date).toDate();
}

QTime TableField::asTime() const
{
    const QVariant v = value();
    if (!v.isValid())
        return QTime();
    return TableTypes::convert(v, FieldType::Time).toTime();
}

QDateTime TableField::asDateTime() const
{
    const QVariant v = value();
    if (!v.isValid())
        return QDateTime();
    return TableTypes::convert(v, FieldType::DateTime).toDateTime();
}

QByteArray TableField::asBytes() const
{
    const QVariant v = value();
    if (!v.isValid())
        return QByteArray();
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return asString().toUtf8();
}

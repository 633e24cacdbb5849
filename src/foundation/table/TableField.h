#pragma once

#include "TableTypes.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

class Table;

// A field object of an open table: reads and writes the current row (or the row in
// edit or insert). Reads on an empty table give NULL; writes need edit or insert state.
class TableField
{
public:
    TableField(Table *table, const FieldDef &def, int index);

    Table *table() const { return m_table; }
    QString fieldName() const { return m_def.name; }
    FieldType dataType() const { return m_def.type; }
    int size() const { return m_def.size; }
    bool isRequired() const { return m_def.required; }
    FieldKind kind() const { return m_def.kind; }
    bool isCalculated() const { return m_def.kind == FieldKind::Calculated; }
    const FieldDef &def() const { return m_def; }
    int index() const { return m_index; } // position in the table's field list
    // The caption grids show for the field; the field name unless set.
    QString displayLabel() const { return m_displayLabel.isEmpty() ? m_def.name : m_displayLabel; }
    void setDisplayLabel(const QString &label) { m_displayLabel = label; }

    QVariant value() const;            // invalid QVariant = NULL
    void setValue(const QVariant &value);
    bool isNull() const;
    void clear();                      // sets NULL

    // NULL reads as "", 0, 0.0, false, an invalid date.
    QString asString() const;          // invariant text: "." decimals, ISO dates, "True"/"False"
    int asInteger() const;
    qint64 asLargeInt() const;
    double asFloat() const;
    bool asBoolean() const;
    QDate asDate() const;
    QTime asTime() const;
    QDateTime asDateTime() const;
    QByteArray asBytes() const;

    void setAsString(const QString &text) { setValue(QVariant(text)); }
    void setAsInteger(qint64 v) { setValue(QVariant(qlonglong(v))); }
    void setAsFloat(double v) { setValue(QVariant(v)); }
    void setAsBoolean(bool v) { setValue(QVariant(v)); }
    void setAsDate(const QDate &v) { setValue(QVariant(v)); }
    void setAsDateTime(const QDateTime &v) { setValue(QVariant(v)); }

private:
    friend class Table;
    Table *m_table;
    FieldDef m_def;
    int m_index;
    int m_column = -1; // column in the storage's rows
    QString m_displayLabel;
};

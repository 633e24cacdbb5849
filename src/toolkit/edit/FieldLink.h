#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>

class DataSource;
class TableField;

// Binds one edit to one field of a data source's current row: tells the edit when to
// load the value, says whether it may change it, and writes the value back.
class FieldLink : public QObject
{
    Q_OBJECT
public:
    explicit FieldLink(QObject *parent = nullptr);

    DataSource *dataSource() const { return m_source; }
    void setDataSource(DataSource *source);
    QString fieldName() const { return m_fieldName; }
    void setFieldName(const QString &name);
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool value);

    // The field of an open table; null when there is none.
    TableField *field() const;
    // The row is being edited or inserted.
    bool editing() const;
    // Not read-only, a data field, and the row is being edited or auto-edit may start it.
    bool canModify() const;
    // Puts the table into edit state where auto-edit allows it; true when the row can be written.
    bool edit();
    // Writes the value into the row being edited (auto-edit may start it); false when the row
    // is not being edited or the value does not fit the field (the row keeps its value).
    bool updateRecord(const QVariant &value);

Q_SIGNALS:
    // The edit should show the field's value again.
    void dataChanged();
    // canModify() may have changed.
    void stateChanged();

private:
    void sourceDataChanged();

    QPointer<DataSource> m_source;
    QString m_fieldName;
    bool m_readOnly = false;
    bool m_busy = false;
};

#pragma once

#include "table/Table.h"

#include <QObject>
#include <QPointer>
#include <QString>


// Ties a button edit to one field of a table: tells when the table opens or closes
// (activeChanged) and when the current row's values may have changed (dataChanged).
class VaqButtonEditDataLink : public QObject
{
    Q_OBJECT
public:
    explicit VaqButtonEditDataLink(QObject *parent = nullptr);

    Table *dataSource() const { return m_table.data(); }
    void setDataSource(Table *table);
    QString dataField() const { return m_fieldName; }
    void setDataField(const QString &name);
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool value) { m_readOnly = value; }

    bool active() const;
    // The bound field of an open table; null otherwise.
    TableField *field() const;
    bool isNumericField() const;
    // Open, bound, neither the link nor the field read-only.
    bool canModify() const;
    // Puts the table into edit state unless it already edits or inserts.
    void edit();

    // While blocked, dataChanged is not raised.
    void setDataChangeBlocked(bool blocked) { m_blocked = blocked; }
    bool dataChangeBlocked() const { return m_blocked; }

Q_SIGNALS:
    void activeChanged();
    void dataChanged();

private:
    void rowTouched(int index);
    void tableStateChanged();
    void notifyData();

    QPointer<Table> m_table;
    QString m_fieldName;
    bool m_readOnly = false;
    bool m_blocked = false;
    bool m_wasActive = false;
};

#pragma once

#include "table/TableTypes.h"

#include <QObject>
#include <QPointer>

class Table;

// Links a table to the data-bound edits. With autoEdit off an edit cannot put the table
// into edit state: it only changes a row the screen put into edit or insert state.
class DataSource : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool AutoEdit READ autoEdit WRITE setAutoEdit)
public:
    explicit DataSource(QObject *parent = nullptr);

    Table *dataSet() const;
    void setDataSet(Table *table);
    bool autoEdit() const { return m_autoEdit; }
    void setAutoEdit(bool value) { m_autoEdit = value; }
    TableState state() const;

Q_SIGNALS:
    // The current row, its values or the structure changed.
    void dataChanged();
    void stateChanged();

private:
    QPointer<Table> m_table;
    bool m_autoEdit = true;
};

// The data source class of the forms.
class TvaqDataSource : public DataSource
{
    Q_OBJECT
public:
    using DataSource::DataSource;
};

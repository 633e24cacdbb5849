#pragma once

#include "DataSource.h"
#include "FieldLink.h"
#include "TvaqcxCurrencyEdit.h"
#include "TvaqcxDateEdit.h"
#include "TvaqcxRichEdit.h"
#include "TvaqcxTextEdit.h"

// The data-bound edits: each shows the field DataField of its data source's current row,
// writes its value back into the row when it is left after a change, and is read-only
// while the row cannot be changed (read-only edit, calculated field, no table, or a row in
// browse state whose data source does not auto-edit).

class TvaqcxDBTextEdit : public TvaqcxTextEdit
{
    Q_OBJECT
    Q_PROPERTY(QObject *DataSource READ dataSourceObject)
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)
public:
    explicit TvaqcxDBTextEdit(QWidget *parent = nullptr);

    FieldLink *fieldLink() const { return m_link; }
    DataSource *dataSource() const { return m_link->dataSource(); }
    void setDataSource(DataSource *source) { m_link->setDataSource(source); }
    QObject *dataSourceObject() const { return m_link->dataSource(); }
    QString dataField() const { return m_link->fieldName(); }
    void setDataField(const QString &name) { m_link->setFieldName(name); }
    void setReadOnly(bool value) { m_link->setReadOnly(value); }

    void vaqPostEditValue() override;

private:
    void load();
    FieldLink *m_link;
};

class TvaqcxDBCurrencyEdit : public TvaqcxCurrencyEdit
{
    Q_OBJECT
    Q_PROPERTY(QObject *DataSource READ dataSourceObject)
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)
public:
    explicit TvaqcxDBCurrencyEdit(QWidget *parent = nullptr);

    FieldLink *fieldLink() const { return m_link; }
    DataSource *dataSource() const { return m_link->dataSource(); }
    void setDataSource(DataSource *source) { m_link->setDataSource(source); }
    QObject *dataSourceObject() const { return m_link->dataSource(); }
    QString dataField() const { return m_link->fieldName(); }
    void setDataField(const QString &name) { m_link->setFieldName(name); }
    void setReadOnly(bool value) { m_link->setReadOnly(value); }

    // 0 in design mode; while the validation handlers run the value being validated,
    // else the value.
    double vaqValidateValue() const;

    void vaqValidateChain(QVariant &displayValue, QString &errorText, bool &error) override;
    void vaqStoreValidateValue(double value) override { FvaqValidateValue = value; }
    void vaqPostEditValue() override;

private:
    void load();
    FieldLink *m_link;
    bool FbOnDoValidate = false;
    double FvaqValidateValue = 0;
};

class TvaqcxDBDateEdit : public TvaqcxDateEdit
{
    Q_OBJECT
    Q_PROPERTY(QObject *DataSource READ dataSourceObject)
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)
public:
    explicit TvaqcxDBDateEdit(QWidget *parent = nullptr);

    FieldLink *fieldLink() const { return m_link; }
    DataSource *dataSource() const { return m_link->dataSource(); }
    void setDataSource(DataSource *source) { m_link->setDataSource(source); }
    QObject *dataSourceObject() const { return m_link->dataSource(); }
    QString dataField() const { return m_link->fieldName(); }
    void setDataField(const QString &name) { m_link->setFieldName(name); }
    void setReadOnly(bool value) { m_link->setReadOnly(value); }

    // 0 in design mode; while the validation handlers run the date being validated,
    // else the date.
    TDateTime vaqValidateDate() const;

    void vaqValidateChain(QVariant &displayValue, QString &errorText, bool &error) override;
    void vaqStoreValidateDate(TDateTime value) override { FvaqValidateDate = value; }
    void vaqPostEditValue() override;

private:
    void load();
    FieldLink *m_link;
    bool FbOnDoValidate = false;
    TDateTime FvaqValidateDate = 0;
};

class TvaqcxDBRichEdit : public TvaqcxRichEdit
{
    Q_OBJECT
    Q_PROPERTY(QObject *DataSource READ dataSourceObject)
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)
public:
    explicit TvaqcxDBRichEdit(QWidget *parent = nullptr);

    FieldLink *fieldLink() const { return m_link; }
    DataSource *dataSource() const { return m_link->dataSource(); }
    void setDataSource(DataSource *source) { m_link->setDataSource(source); }
    QObject *dataSourceObject() const { return m_link->dataSource(); }
    QString dataField() const { return m_link->fieldName(); }
    void setDataField(const QString &name) { m_link->setFieldName(name); }
    void setReadOnly(bool value) { m_link->setReadOnly(value); }

    void vaqPostEditValue() override;

private:
    void load();
    FieldLink *m_link;
};

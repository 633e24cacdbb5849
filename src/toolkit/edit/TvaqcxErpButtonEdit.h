#pragma once

#include "TvaqErpButtonEditProperties.h"
#include "VaqButtonEdit.h"
#include "vaqEditConstTypes.h"

#include <functional>

class DataSource;
class FieldLink;

// An edit with up to two buttons whose functions its settings set (see
// TvaqErpButtonEditProperties), a display label to its right and a paired to-edit.
class TvaqcxErpButtonEdit : public VaqButtonEdit, public IvaqButtonEdit, public IvaqCustomEdit
{
    Q_OBJECT
public:
    explicit TvaqcxErpButtonEdit(QWidget *parent = nullptr);

    TvaqErpButtonEditProperties *vaqProperties() const
    {
        return static_cast<TvaqErpButtonEditProperties *>(vaqPropertiesObject());
    }
    // The end of loading the edit's settings: an invisible edit hides its labels too.
    void Loaded();

    std::function<void(QObject *)> vaqPropertiesEvents; // kept only

    bool EditCapability1() const override { return true; }
    bool EditCapability2() const override { return true; }
    bool EditCapability3() const override { return true; }
};

// The ERP button edit showing a field of a data source's current row and writing it back
// when it is left after a change.
class TvaqcxErpDBButtonEdit : public TvaqcxErpButtonEdit
{
    Q_OBJECT
    Q_PROPERTY(QObject *DataSource READ dataSourceObject)
    Q_PROPERTY(QString DataField READ DataField WRITE setDataField)
public:
    explicit TvaqcxErpDBButtonEdit(QWidget *parent = nullptr);

    FieldLink *fieldLink() const { return FDataLink; }
    ::DataSource *dataSource() const;
    void setDataSource(::DataSource *value);
    QObject *dataSourceObject() const;
    QString DataField() const;
    void setDataField(const QString &value);

    // The edit's text; empty in design mode.
    QString vaqText() const;
    // While the validate chain runs, the text under validation; otherwise vaqText.
    QString vaqValidateText() const;
    void vaqStoreValidateText(const QString &value) { FvaqValidateText = value; }

    void vaqValidateChain(QVariant &displayValue, QString &errorText, bool &error) override;
    void vaqPostEditValue() override;

private:
    void dataChange();

    bool FbOnDoValidate = false;
    QString FvaqValidateText;
    FieldLink *FDataLink;
};

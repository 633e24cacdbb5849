/*
 * Sets up the button edit with its settings and, in the data-bound variant, moves text between the
 * edit and a table field. Row changes arrive through the link's dataChanged signal and are loaded
 * by dataChange; edits go back through vaqPostEditValue. During validation, vaqValidateText
 * answers with the stored candidate instead of the visible text.
 */
#include "TvaqcxErpButtonEdit.h"

#include "DataSource.h"
#include "FieldLink.h"
#include "table/Table.h"

TvaqcxErpButtonEdit::TvaqcxErpButtonEdit(QWidget *parent) : VaqButtonEdit(parent)
{
    clearButtons();
    // The settings must be in place before the next line reaches them through vaqProperties().
    setvaqPropertiesObject(new TvaqErpButtonEditProperties);
    vaqProperties()->SetMasterControl(this);
}

void TvaqcxErpButtonEdit::Loaded()
{
    vaqProperties()->DoLoaded();
    if (isHidden())
        vaqProperties()->DoVisibleChanged(false);
}

TvaqcxErpDBButtonEdit::TvaqcxErpDBButtonEdit(QWidget *parent)
    : TvaqcxErpButtonEdit(parent), FDataLink(new FieldLink(this))
{
    connect(FDataLink, &FieldLink::dataChanged, this, &TvaqcxErpDBButtonEdit::dataChange);
}

DataSource *TvaqcxErpDBButtonEdit::dataSource() const
{
    return FDataLink->dataSource();
}

QObject *TvaqcxErpDBButtonEdit::dataSourceObject() const
{
    return FDataLink->dataSource();
}

void TvaqcxErpDBButtonEdit::setDataSource(DataSource *value)
{
    FDataLink->setDataSource(value);
}

QString TvaqcxErpDBButtonEdit::DataField() const
{
    return FDataLink->fieldName();
}

void TvaqcxErpDBButtonEdit::setDataField(const QString &value)
{
    FDataLink->setFieldName(value);
}

QString TvaqcxErpDBButtonEdit::vaqText() const
{
    return vaqProperties()->vaqDesignModus() ? QString() : text();
}

QString TvaqcxErpDBButtonEdit::vaqValidateText() const
{
    if (vaqProperties()->vaqDesignModus())
        return QString();
    return FbOnDoValidate ? FvaqValidateText : vaqText();
}

void TvaqcxErpDBButtonEdit::vaqValidateChain(QVariant &displayValue, QString &errorText, bool &error)
{
    // The flag goes back also when a handler throws.
    struct Flag
    {
        bool &flag;
        explicit Flag(bool &f) : flag(f) { flag = true; }
        ~Flag() { flag = false; }
    } inChain(FbOnDoValidate);
    TvaqcxErpButtonEdit::vaqValidateChain(displayValue, errorText, error);
}

void TvaqcxErpDBButtonEdit::dataChange()
{
    const TableField *field = FDataLink->field();
    const QString value = field ? field->asString() : QString();
    // Setting an equal text would still move the cursor and drop the undo history.
    if (value != text())
        setText(value);
    // Loaded text is the row's own value, so it must not count as a user change.
    vaqResetModified();
}

void TvaqcxErpDBButtonEdit::vaqPostEditValue()
{
    const TableField *field = FDataLink->field();
    if (!field || field->asString() == text())
        return;
    // When the row refuses the text, the field's current value is shown again.
    if (!FDataLink->updateRecord(text()))
        dataChange();
}

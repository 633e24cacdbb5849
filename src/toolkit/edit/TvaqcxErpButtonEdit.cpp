#include "TvaqcxErpButtonEdit.h"

#include "VaqButtonEditDataLink.h"
#include "table/Table.h"

TvaqcxErpButtonEdit::TvaqcxErpButtonEdit(QWidget *parent) : VaqButtonEdit(parent)
{
    clearButtons();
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
    : TvaqcxErpButtonEdit(parent), FDataLink(new VaqButtonEditDataLink(this))
{
    connect(FDataLink, &VaqButtonEditDataLink::dataChanged, this, &TvaqcxErpDBButtonEdit::dataChange);
}

Table *TvaqcxErpDBButtonEdit::DataSource() const
{
    return FDataLink->dataSource();
}

void TvaqcxErpDBButtonEdit::setDataSource(Table *value)
{
    FDataLink->setDataSource(value);
}

QString TvaqcxErpDBButtonEdit::DataField() const
{
    return FDataLink->dataField();
}

void TvaqcxErpDBButtonEdit::setDataField(const QString &value)
{
    FDataLink->setDataField(value);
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
    if (value != text())
        setText(value);
    vaqResetModified();
}

void TvaqcxErpDBButtonEdit::vaqPostEditValue()
{
    TableField *field = FDataLink->field();
    if (!field || !FDataLink->canModify() || field->asString() == text())
        return;
    FDataLink->setDataChangeBlocked(true);
    struct Unblock
    {
        VaqButtonEditDataLink *link;
        ~Unblock() { link->setDataChangeBlocked(false); }
    } unblock{FDataLink};
    FDataLink->edit();
    field->setAsString(text());
}

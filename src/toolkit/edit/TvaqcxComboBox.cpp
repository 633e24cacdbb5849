#include "TvaqcxComboBox.h"

#include "toolkit/os/TvaqGuiFunctions.h"

TvaqcxComboBox::TvaqcxComboBox(QWidget *parent) : VaqEdit<QComboBox>(parent)
{
    setvaqPropertiesObject(new TvaqVorLableEditProperties);
    vaqProperties()->SetMasterControl(this);
    TvaqGuiFunctions::SetTouchSize(this);
}

void TvaqcxComboBox::vaqSetDisplayValue(const QVariant &value)
{
    const QString text = value.toString();
    if (text == currentText())
        return;
    if (isEditable()) {
        setEditText(text);
        return;
    }
    const int index = findText(text);
    if (index >= 0)
        setCurrentIndex(index);
}

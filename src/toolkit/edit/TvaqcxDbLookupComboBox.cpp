/*
 * Selects a list entry by its text; a text that is not in the list leaves the current selection as
 * it was.
 */
#include "TvaqcxDbLookupComboBox.h"

TvaqcxDbLookupComboBox::TvaqcxDbLookupComboBox(QWidget *parent) : VaqEdit<QComboBox>(parent)
{
    setvaqPropertiesObject(new TvaqVorLableEditProperties);
    vaqProperties()->SetMasterControl(this);
}

void TvaqcxDbLookupComboBox::vaqSetDisplayValue(const QVariant &value)
{
    const int index = findText(value.toString());
    if (index >= 0 && index != currentIndex())
        setCurrentIndex(index);
}

/*
 * Binds a parentless text pane to its settings once it gets a parent, and lets those settings
 * validate and post its value on demand.
 */
#include "TvaqcxRichEdit.h"

#include <QEvent>

bool TvaqRichEditProperties::DoExitValidate()
{
    VaqEditControl *edit = masterEdit();
    if (!edit)
        return true;
    edit->vaqMarkModified();
    const bool valid = edit->vaqValidateEdit();
    if (valid)
        edit->vaqPostEditValue();
    return valid;
}

TvaqcxRichEdit::TvaqcxRichEdit(QWidget *parent) : VaqEdit<QTextEdit>(parent), m_placedOnForm(parent != nullptr)
{
    setvaqPropertiesObject(new TvaqRichEditProperties);
}

bool TvaqcxRichEdit::event(QEvent *event)
{
    const bool result = VaqEdit<QTextEdit>::event(event);
    // Losing a parent also raises ParentChange, hence the parentWidget check.
    if (event->type() == QEvent::ParentChange && parentWidget() && !m_placedOnForm)
        vaqProperties()->SetMasterControl(this);
    return result;
}

void TvaqcxRichEdit::vaqSetDisplayValue(const QVariant &value)
{
    const QString text = value.toString();
    // Setting equal text again would still reset the cursor and undo history.
    if (text != toPlainText())
        setPlainText(text);
}

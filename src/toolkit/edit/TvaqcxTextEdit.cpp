/*
 * Sets up a one-line edit with its settings bound at construction, and forces capitals through a
 * validator that rewrites input instead of rejecting it.
 */
#include "TvaqcxTextEdit.h"

#include <QValidator>

namespace {

class UpperCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

} // namespace

TvaqcxTextEdit::TvaqcxTextEdit(QWidget *parent) : VaqEdit<QLineEdit>(parent)
{
    setvaqPropertiesObject(new TvaqTextEditProperties);
    vaqProperties()->SetMasterControl(this);
}

void TvaqcxTextEdit::setUpperCase(bool value)
{
    if (m_upperCase == value)
        return;
    m_upperCase = value;
    setValidator(value ? new UpperCaseValidator(this) : nullptr);
    // The validator sees only later input, so text already present is converted here.
    if (value)
        setText(text().toUpper());
}

void TvaqcxTextEdit::vaqSetDisplayValue(const QVariant &value)
{
    const QString text = value.toString();
    // Resetting equal text would move the cursor.
    if (text != this->text())
        setText(text);
}

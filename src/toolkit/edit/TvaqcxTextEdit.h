/*
 * Declares a one-line edit that joins the common edit base to a settings object and hands its
 * plain text over as display value, edit text and revert target.
 */
#pragma once

#include "TvaqCustomVorLabelEditProperties.h"
#include "VaqEdit.h"
#include "vaqEditConstTypes.h"

#include <QLineEdit>

class TvaqTextEditProperties : public TvaqVorLableEditProperties
{
};

// The program's one-line text edit: login, search, filter and scan inputs.
class TvaqcxTextEdit : public VaqEdit<QLineEdit>, public IvaqCustomEdit
{
    Q_OBJECT
public:
    explicit TvaqcxTextEdit(QWidget *parent = nullptr);

    TvaqTextEditProperties *vaqProperties() const
    {
        // Relies on the constructor having installed a TvaqTextEditProperties; installing another
        // settings type would make this cast invalid.
        return static_cast<TvaqTextEditProperties *>(vaqPropertiesObject());
    }

    // Typed and pasted letters become capitals.
    bool upperCase() const { return m_upperCase; }
    // Switching on also converts the current text; switching off leaves it as it is.
    void setUpperCase(bool value);

    bool EditCapability1() const override { return true; }
    bool EditCapability2() const override { return true; }
    bool EditCapability3() const override { return true; }

    QVariant vaqDisplayValue() const override { return text(); }
    void vaqSetDisplayValue(const QVariant &value) override;
    void vaqRevertDisplay() override { setText(vaqEnterText()); }
    QString vaqEditText() const override { return text(); }

private:
    bool m_upperCase = false;
};

#pragma once

#include "TvaqCustomVorLabelEditProperties.h"
#include "VaqEdit.h"
#include "vaqEditConstTypes.h"

#include <QTextEdit>

// Enter stays in the edit's own key handling (ReturnAsTab off); no exit work of its own.
class TvaqRichEditProperties : public TvaqCustomVorLabelEditProperties
{
public:
    TvaqRichEditProperties() { FReturnAsTab = false; }
    void DoExit() override {}
    // Validates as if modified; a data-bound edit then writes its value. True when valid.
    virtual bool DoExitValidate();
};

// The program's multi-line text pane. One placed on a form (made with its parent) stays
// unbound: no caption label, no focus colour. One made without a parent is bound when it
// gets one.
class TvaqcxRichEdit : public VaqEdit<QTextEdit>, public IvaqCustomEdit
{
    Q_OBJECT
public:
    explicit TvaqcxRichEdit(QWidget *parent = nullptr);

    TvaqRichEditProperties *vaqProperties() const
    {
        return static_cast<TvaqRichEditProperties *>(vaqPropertiesObject());
    }

    bool EditCapability1() const override { return false; }
    bool EditCapability2() const override { return false; }
    bool EditCapability3() const override { return false; }

    bool vaqIsRichEdit() const override { return true; }
    QVariant vaqDisplayValue() const override { return toPlainText(); }
    void vaqSetDisplayValue(const QVariant &value) override;
    void vaqRevertDisplay() override { setPlainText(vaqEnterText()); }
    QString vaqEditText() const override { return toPlainText(); }

protected:
    bool event(QEvent *event) override;

private:
    bool m_placedOnForm;
};

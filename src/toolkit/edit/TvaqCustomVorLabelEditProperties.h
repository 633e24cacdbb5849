#pragma once

#include "TvaqCustomEditProperties.h"
#include "TvaqEditLabel.h"
#include "vaqEditConstTypes.h"

#include <QColor>
#include <QPalette>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <memory>

class QEvent;
class VaqEditControl;

// The behaviour all program edits share: the leading caption label, Enter as Tab,
// swallowed Enter and Escape characters, the diagnostics key (Ctrl+Alt+Space) and the
// focus colour. Binding (SetMasterControl) hooks the object into the edit's events.
class TvaqCustomVorLabelEditProperties : public TvaqCustomEditProperties
{
public:
    TvaqCustomVorLabelEditProperties();
    ~TvaqCustomVorLabelEditProperties() override;

    // The colour of a focused bound edit.
    static QColor focusColor() { return QColor(0xC0, 0xDC, 0xC0); }
    // Where the diagnostics text goes; a message box when none is set.
    static void setDiagnosticsSink(std::function<void(const QString &)> sink);
    // The diagnostics text of an edit (owner class, name, class, data source and field).
    static QString diagnosticsText(const QWidget *edit);

    void DoButtonClick(QObject *, int) override {}
    void DoDblClick() override {}
    void DoKey(int &, Qt::KeyboardModifiers) override {}
    void DoKeyDown(int &Key, Qt::KeyboardModifiers Shift) override;
    void DoOnValidate(QVariant &, QString &, bool &) override {}
    void DoReadOnlyChanged(bool) override {}
    void KeyPress(QChar &Key) override;
    void SetMasterControl(QWidget *AControl) override;

    virtual void PaintLabel();
    virtual void DoChanged() {}
    virtual void DoEnabledChanged(bool AEnabled);
    virtual void DoOnEnter();
    virtual void DoOnExit();
    virtual void DoVisibleChanged(bool AVisible);
    virtual bool vaqDoValidScript() { return true; }

    void ShowLabels() { PaintLabel(); }
    // The control that has the focus now (during an exit: the one that gets it).
    QWidget *GetNextControl() const;

    TvaqVorEditLabel *VorLabel() const { return FVorLabel.get(); }
    QWidget *MasterControl() const { return FMasterControl; }
    VaqEditControl *masterEdit() const;

    bool ReturnAsTab() const { return FReturnAsTab; }
    void setReturnAsTab(bool value) { FReturnAsTab = value; }
    QString FehlerInfo() const { return FFehlerInfo; }
    void setFehlerInfo(const QString &value) { FFehlerInfo = value; }
    bool vaqDesignModus() const { return FvaqDesignModus; }
    void setvaqDesignModus(bool value) { FvaqDesignModus = value; }
    bool vaqFilterModus() const { return FvaqFilterModus; }
    void setvaqFilterModus(bool value) { FvaqFilterModus = value; }
    bool Visible() const { return FVisible; }
    void setVisible(bool value) { FVisible = value; }
    TvaqEditStyleTyp EditStyleTyp() const { return FEditStyleTyp; }

    bool CargoBoolean = false;
    QString CargoString;
    double CargoDouble = 0;
    int CargoInteger = 0;
    QVariant Cargo;

    // The edit's event hook: keeps the label in step and colours the focused edit.
    virtual void EditWndProc(QEvent *event);

protected:
    bool FScript_OnEnter = false;
    bool FScript_OnExit = false;
    bool FScript_Valid = false;
    QString FFehlerInfo;
    bool FvaqDesignModus = false;
    bool FvaqFilterModus = false;
    bool FReturnAsTab = true;
    bool FVisible = true;
    TvaqEditStyleTyp FEditStyleTyp = estNone;

private:
    void setFocusColour(bool focused);

    std::unique_ptr<TvaqVorEditLabel> FVorLabel;
    std::unique_ptr<QObject> pOldEdProc; // the installed event hook
    QPointer<QWidget> FMasterControl;
    bool m_coloured = false;
    bool m_hadOwnPalette = false;
    QPalette m_savedPalette;
};

// The edit-properties class of most program edits.
class TvaqVorLableEditProperties : public TvaqCustomVorLabelEditProperties
{
public:
    void DoExit() override {}
    // Validates the edit as if it had been modified since it was entered; true when valid.
    virtual bool DoExitValidate();
};

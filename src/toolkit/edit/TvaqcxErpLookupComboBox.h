#pragma once

#include "IvaqMasterControl.h"
#include "TvaqCustomVorLabelEditProperties.h"
#include "VaqButtonEdit.h"
#include "types/EvaqFehler.h"
#include "vaqButtonEditConstTypes.h"
#include "vaqEditConstTypes.h"
#include "vaqErpEditConstTypes.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class DataSource;
class FieldLink;
class Table;
class TvaqcxErpLookupComboBoxProperties;

// A scripting component the lookup settings can refer to; it has nothing of its own.
class TvaqScripter : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
};

// Raised when lookup settings are bound to a control that is no edit.
class ELookupComboBoxError : public EvaqFehler
{
public:
    using EvaqFehler::EvaqFehler;
    QString className() const override { return QStringLiteral("ELookupComboBoxError"); }
};

using TvaqLookupComboBoxClickEvent = std::function<void(TvaqcxErpLookupComboBoxProperties *Sender, int AButtonIndex)>;
using TvaqLookupComboBoxFunctionEvent =
    std::function<void(TvaqcxErpLookupComboBoxProperties *Sender, Table *ADataset, bool &ADone)>;

// Settings of a lookup combo box: what its button looks up, how the button looks and
// which key clicks it. The look-up itself is empty: a click only logs and raises
// OnAfterButtonClick.
class TvaqcxErpLookupComboBoxProperties : public TvaqVorLableEditProperties
{
public:
    TvaqcxErpLookupComboBoxProperties();
    ~TvaqcxErpLookupComboBoxProperties() override;

    TvaqScripter *Scripter() const { return FScripter; }
    void setScripter(TvaqScripter *value) { FScripter = value; }
    TvaqErpLookupComboBoxFunctionKind ButtonFunction() const { return FButtonFunction; }
    void SetButtonFunction(TvaqErpLookupComboBoxFunctionKind Value);
    TvaqLookupComboBoxGlyphKind ButtonGlyph() const { return FButtonGlyphKind; }
    void SetButtonGlyph(TvaqLookupComboBoxGlyphKind Value);
    TvaqButtonEditInF2 ButtonInF2() const { return FButtonInF2; }
    void setButtonInF2(TvaqButtonEditInF2 value) { FButtonInF2 = value; }
    TShortCut ButtonShortCut() const { return FButtonShortCut; }
    void setButtonShortCut(TShortCut value) { FButtonShortCut = value; }
    VaqButtonEdit *ButtonUseLookupComboBox() const { return FButtonUseLookupComboBox; }
    void setButtonUseLookupComboBox(VaqButtonEdit *value) { FButtonUseLookupComboBox = value; }
    QString F2Restriction() const { return FF2Restriction; }
    void setF2Restriction(const QString &value) { FF2Restriction = value; }

    // The or-list: "id=value" lines.
    QStringList Oderliste() const { return FslOderliste; }
    void OderlisteAdd(int AId, const QString &AValue);
    void OderlisteClear() { FslOderliste.clear(); }

    TvaqLookupComboBoxClickEvent OnAfterButtonClick;
    TvaqLookupComboBoxFunctionEvent OnAfterButtonFunction; // kept only

    // Throws ELookupComboBoxError for a control that is no edit.
    void SetMasterControl(QWidget *AControl) override;
    void DoKeyDown(int &Key, Qt::KeyboardModifiers Shift) override;
    void DoButtonClick(QObject *Sender, int AButtonIndex) override;
    void DoOnValidate(QVariant &ADisplayValue, QString &AErrorText, bool &AError) override;
    virtual void DoLoaded();

    // The messages of the bound edit the lookup settings react to.
    enum TvaqLookupMessage { lmPaint, lmVisibleChanged, lmEnabledChanged, lmEnter, lmExit, lmChanged };
    void LookupWndProc(TvaqLookupMessage AMessage);
    // Replaces the common edit hook while bound.
    void EditWndProc(QEvent *event) override;

    virtual void MessageChanged();
    virtual void MessageEnabledChanged(bool AEnabled);
    virtual void MessageOnEnter();
    virtual void MessageOnExit();
    virtual void MessageVisibleChanged(bool AVisible);

private:
    VaqButtonEdit *buttonEdit() const;
    void applyGlyph();

    QPointer<TvaqScripter> FScripter;
    TvaqErpLookupComboBoxFunctionKind FButtonFunction = lfkNone;
    TvaqLookupComboBoxGlyphKind FButtonGlyphKind = lgkStandard;
    TvaqButtonEditInF2 FButtonInF2 = if2None;
    TShortCut FButtonShortCut = scNone;
    QPointer<VaqButtonEdit> FButtonUseLookupComboBox;
    QString FF2Restriction;
    QStringList FslOderliste;
    QMetaObject::Connection FChangedConnection;
};

// A button edit holding an integer key (ValueID) and showing the text looked up for it;
// the look-up yields no text, so the text shown for a key is empty.
class TvaqcxErpLookupComboBox : public VaqButtonEdit, public IvaqCustomEdit, public IvaqMasterControl
{
    Q_OBJECT
public:
    explicit TvaqcxErpLookupComboBox(QWidget *parent = nullptr);
    ~TvaqcxErpLookupComboBox() override;

    TvaqcxErpLookupComboBoxProperties *vaqProperties() const
    {
        return static_cast<TvaqcxErpLookupComboBoxProperties *>(vaqPropertiesObject());
    }

    int ValueID() const { return FValueID; }
    // Shows the key's text silently; raises OnChange only when the key changed.
    void SetValueID(int Value) override;
    QString TextToShow() const { return text(); }
    void setTextToShow(const QString &value) { setText(value); }
    // The end of loading the edit's settings.
    void Loaded();
    bool isDestroying() const { return m_destroying; }

    bool EditCapability1() const override { return true; }
    bool EditCapability2() const override { return true; }
    bool EditCapability3() const override { return true; }

    bool CanFocusControl() const override;
    QWidget *GetWinControl() override { return this; }
    bool HasFocus() const override { return hasFocus(); }
    QString GetTextToShow() const override { return TextToShow(); }
    int GetValueID() const override { return ValueID(); }
    void SetModifiedAfterEnter() override { vaqMarkModified(); }
    void SetTextToShow(const QString &AText) override { setTextToShow(AText); }
    void DoEnter() override;
    void ForceFocus() override;
    bool IsOwnerFormVisible() override;
    bool GetReadOnly() const override { return isReadOnly(); }
    void SelectAll() override { selectAll(); }
    void SetFocus() override { setFocus(Qt::OtherFocusReason); }
    void SetTextToShowSilent(const QString &AText) override;

Q_SIGNALS:
    // The settings' change event: the key changed, or the text changed by other means
    // than showing a key's text.
    void OnChange();

protected:
    // The edit-value change step; runs on every text change.
    virtual void DoChange();
    // The text looked up for a key (none: the look-up is empty).
    virtual QString LookupText(int) const { return QString(); }
    void focusOutEvent(QFocusEvent *event) override;
    static bool isExit(const QFocusEvent *event);

private:
    int FValueID = 0;
    bool FbSilentOnce = false;
    bool m_destroying = false;
};

// A lookup combo box whose key is bound to a numeric field of a data source; enabled only
// while it can change that field.
class TvaqcxErpDbLookupComboBox : public TvaqcxErpLookupComboBox
{
    Q_OBJECT
    Q_PROPERTY(QObject *DataSource READ dataSourceObject)
    Q_PROPERTY(QString DataField READ DataField WRITE setDataField)
public:
    explicit TvaqcxErpDbLookupComboBox(QWidget *parent = nullptr);

    FieldLink *fieldLink() const { return FDataLink; }
    ::DataSource *dataSource() const;
    void setDataSource(::DataSource *value);
    QObject *dataSourceObject() const;
    QString DataField() const;
    void setDataField(const QString &value);
    bool ReadOnly() const;
    void setReadOnly(bool value);

    // The field is numeric and the link may change it.
    bool CanModify() const;
    void SetValueID(int Value) override;

protected:
    void DoChange() override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void activeChange();
    void dataChange();
    // Puts a new key into the row; false when that failed.
    bool writeBack();

    FieldLink *FDataLink;
};

// The lookup combo box under its second name; nothing added.
class TvaqcxLookupComboBox : public TvaqcxErpLookupComboBox
{
    Q_OBJECT
public:
    using TvaqcxErpLookupComboBox::TvaqcxErpLookupComboBox;
};

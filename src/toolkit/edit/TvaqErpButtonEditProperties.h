#pragma once

#include "TvaqCustomVorLabelEditProperties.h"
#include "TvaqEditLabel.h"
#include "vaqButtonEditConstTypes.h"
#include "vaqErpEditConstTypes.h"

#include <QIcon>
#include <QMenu>
#include <QMetaObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>


class VaqButtonEdit;
class TvaqErpAnzEditLabel;
class TvaqErpButtonEditProperties;

// Pictures of the button edits, by resource name ("TBUTTONGLYPHPHONE", ...).
QIcon vaqButtonEditGlyph(const QString &AResourceName);

using TvaqButtonEditClickEvent = std::function<void(TvaqErpButtonEditProperties *Sender, int AButtonIndex)>;
using TButtonFunctionEvent =
    std::function<void(TvaqErpButtonEditProperties *Sender, const QString &AMultiResultValues, bool &ADone)>;
using TButtonFunctionCustomEvent = std::function<void(TvaqErpButtonEditProperties *Sender, QString &AMultiResultValues,
                                                      QString &AResult, bool &ADone)>;
using TvaqButtonEditBeforeValidate = std::function<void(QVariant &ADisplayValue)>;
using TvaqErpAnzLabelTypEvent = std::function<void(TvaqErpAnzEditLabel *Sender)>;
using TOldOnGetF2SuchBegriff = std::function<void(TvaqErpButtonEditProperties *Sender, QString &SuchBegriff)>;
using TvaqGetAnzDaten = std::function<void(TvaqCustomVorLabelEditProperties *Sender, TvaqErpButtonEditAnzLabelTyp AnzTyp,
                                           const QVariant &AWert, QString &AResult)>;
using TvaqButtonEditGetSearchValueEvent = std::function<void(TvaqErpButtonEditProperties *Sender, QString &ASearchValue)>;

// The process-wide extension point a button click calls: answering true puts AResult into
// the edit as its text. Unassigned unless a program sets it.
using TErpButtonFunctionHook =
    std::function<bool(TvaqErpButtonEditProperties *AProperties, int AButtonIndex, QVariant &AResult)>;
TErpButtonFunctionHook &ErpButtonFunctionHook();

// The display label to the right of an ERP button edit, for a looked-up description (blue).
class TvaqErpAnzEditLabel : public TvaqCustomEditLabel
{
public:
    TvaqErpAnzEditLabel();

    TvaqErpButtonEditAnzLabelTyp AnzType() const { return FAnzType; }
    // Any type but altNone shows the label; altNone hides it and clears its text.
    void setAnzType(TvaqErpButtonEditAnzLabelTyp Value);
    int TimerInterval() const { return FTimerInterval; }
    void setTimerInterval(int value) { FTimerInterval = value; }
    // Places the label; its text shows ampersands as they are.
    void PaintLabel() override;

    TvaqErpAnzLabelTypEvent OnAnzLabelType;

private:
    TvaqErpButtonEditAnzLabelTyp FAnzType = altNone;
    int FTimerInterval = 500;
};

// Settings of the ERP button edits: the function of each button sets its look, its short
// cut, the edit's mask, character case and double-click type. A click re-validates
// (fEditPruefung), raises OnAfterButtonClick and calls the extension point; a to-edit
// (BisButtonEdit) never sorts before this edit once it is left.
class TvaqErpButtonEditProperties : public TvaqVorLableEditProperties
{
public:
    // The mask of the business-case numbers: two letters, a hyphen, seven digits or blanks.
    static QString gefallMask();

    TvaqErpButtonEditProperties();
    ~TvaqErpButtonEditProperties() override;

    TvaqErpButtonEditFunction Button1Function() const { return FButton1Function; }
    void SetButton1Function(TvaqErpButtonEditFunction Value);
    TvaqErpButtonEditFunction Button2Function() const { return FButton2Function; }
    void SetButton2Function(TvaqErpButtonEditFunction Value);
    TShortCut Button1ShortCut() const { return FButton1ShortCut; }
    void setButton1ShortCut(TShortCut value) { FButton1ShortCut = value; }
    TShortCut Button2ShortCut() const { return FButton2ShortCut; }
    void setButton2ShortCut(TShortCut value) { FButton2ShortCut = value; }
    TvaqButtonEditGlyph Button1Glyph() const { return FButton1Glyph; }
    void SetButton1Glyph(TvaqButtonEditGlyph Value);
    TvaqButtonEditInF2 Button1InF2() const { return FButton1InF2; }
    void setButton1InF2(TvaqButtonEditInF2 value) { FButton1InF2 = value; }
    TvaqButtonEditDblClickType DblClickType() const { return FDblClickType; }
    void setDblClickType(TvaqButtonEditDblClickType value) { FDblClickType = value; }
    VaqButtonEdit *BisButtonEdit() const { return FBisButtonEdit; }
    void setBisButtonEdit(VaqButtonEdit *value) { FBisButtonEdit = value; }
    QString Button1BereichCustomTabelle() const { return FButton1BereichCustomTabelle; }
    void setButton1BereichCustomTabelle(const QString &value) { FButton1BereichCustomTabelle = value; }
    TvaqErpAnzEditLabel *AnzLabel() const { return FAnzLabel.get(); }
    QStringList Auswahl() const { return FAuswahl; }
    void setAuswahl(const QStringList &value) { FAuswahl = value; }
    // Created on first use.
    QStringList *AuswahlData();
    QMenu *ButtonPopupMenu() const { return FButtonPopupMenu; }
    // Keeps a popup menu; anything else is kept as none.
    void setButtonPopupMenu(QObject *value);

    TvaqButtonEditClickEvent OnAfterButtonClick;

    // Stored settings without behaviour here.
    QChar AuswahlStringsDelimiter;
    int AuswahlStringsSize = 0;
    QPointer<VaqButtonEdit> Button1UseButtonEdit1;
    QPointer<VaqButtonEdit> Button1UseButtonEdit2;
    QPointer<VaqButtonEdit> Button2UseButtonEdit1;
    QPointer<VaqButtonEdit> Button2UseButtonEdit2;
    TvaqButtonEditPruefung Pruefung = pNone;
    QString F2Restriction;
    QString vaqAddF2Query;
    QString GehoertDazu1Makro;
    QString GehoertDazu2Makro;
    QString Picture;
    bool GehoertDazu1SeekVorn = false;
    bool Required = false;
    bool vaqAutomatischeSuche = false;
    bool ShowButton = false;
    bool Modified = false;
    int BtnBild = 1; // TOldBtnBild, bF2
    TButtonFunctionEvent OnAfterButton1Function;
    TvaqButtonEditBeforeValidate OnBeforeValidate;
    TButtonFunctionCustomEvent OnButtonClickCustomFunction;
    TvaqButtonEditGetSearchValueEvent OnGetButton1SearchValue;
    TButtonFunctionEvent OnF2Validate;
    TOldOnGetF2SuchBegriff vaqOnGetF2Suchbegriff;
    TvaqGetAnzDaten OnGetAnzDaten;
    QString Button1UseValue;
    QString Button1AddF2Query;
    QString DefaultValue;

    void SetMasterControl(QWidget *AControl) override;
    void DoKeyDown(int &Key, Qt::KeyboardModifiers Shift) override;
    void DoButtonClick(QObject *Sender, int AButtonIndex) override;
    void DoExit() override;
    void DoOnValidate(QVariant &ADisplayValue, QString &AErrorText, bool &AError) override;
    void DoDblClick() override {}
    void PaintLabel() override;
    void DoChanged() override;
    void DoEnabledChanged(bool AEnabled) override;
    void DoOnExit() override;
    void DoVisibleChanged(bool AVisible) override;
    virtual void DoLoaded() {}
    virtual void FuellText() {}
    virtual QString GetValueForAnzType() { return QString(); }

private:
    VaqButtonEdit *buttonEdit() const;
    void applyButton1Glyph();
    void anzLabelTypeChanged(TvaqErpAnzEditLabel *ALabel);
    void refreshAnzLabel() {} // the display texts have no source

    TvaqErpButtonEditFunction FButton1Function = fNone;
    TvaqErpButtonEditFunction FButton2Function = fNone;
    TShortCut FButton1ShortCut = scNone;
    TShortCut FButton2ShortCut = scNone;
    TvaqButtonEditGlyph FButton1Glyph = gStandard;
    TvaqButtonEditInF2 FButton1InF2 = if2None;
    TvaqButtonEditDblClickType FDblClickType = dctNone;
    QPointer<VaqButtonEdit> FBisButtonEdit;
    QString FButton1BereichCustomTabelle;
    std::unique_ptr<TvaqErpAnzEditLabel> FAnzLabel;
    QStringList FAuswahl;
    std::unique_ptr<QStringList> FAuswahlData;
    QPointer<QMenu> FButtonPopupMenu;
    QMetaObject::Connection FChangedConnection;
};

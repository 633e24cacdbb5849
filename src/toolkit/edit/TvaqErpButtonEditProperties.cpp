/*
 * Turns the settings of a button edit into its mask, buttons, short cuts and a second label beside
 * it. SetButton1Function() derives most of this from one function value, DoKeyDown() maps a short
 * cut back to a button click, and DoButtonClick() passes clicks on to a callback and the
 * program-wide hook. SetMasterControl() connects text changes to DoChanged(), which refreshes the
 * display label. Bind the edit before setting the functions: widget changes are skipped without a
 * VaqButtonEdit, and setting the same function again returns early.
 */
#include "TvaqErpButtonEditProperties.h"

#include "TvaqcxErpButtonEdit.h"
#include "VaqButtonEdit.h"
#include "log/VaqLog.h"
#include "util/TvaqVariantFunctions.h"

#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

// Q_INIT_RESOURCE cannot be used inside a namespace, so it sits in a global function. Resources
// linked from a static library are not registered without it.
static void initGlyphResources()
{
    Q_INIT_RESOURCE(vaqButtonGlyphs);
}

QIcon vaqButtonEditGlyph(const QString &AResourceName)
{
    // The static runs the registration once, before the first lookup of a ":/" path.
    static const bool initialised = (initGlyphResources(), true);
    Q_UNUSED(initialised);
    QSvgRenderer renderer(QStringLiteral(":/vaq/edit/") + AResourceName);
    if (!renderer.isValid())
        return QIcon();
    QIcon icon;
    // Each size is rendered from the vector picture, so the icon has a sharp pixmap at hand
    // instead of scaling one up.
    for (const int size : {16, 24, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        // Painting has to finish before the pixmap is copied into the icon.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

TErpButtonFunctionHook &ErpButtonFunctionHook()
{
    static TErpButtonFunctionHook hook;
    return hook;
}

// ---- display label

TvaqErpAnzEditLabel::TvaqErpAnzEditLabel()
{
    // This makes FillLabel() use the blue text colour.
    IsVorLabel = false;
    FPosition = lpRight;
}

void TvaqErpAnzEditLabel::setAnzType(TvaqErpButtonEditAnzLabelTyp Value)
{
    if (Value == FAnzType)
        return;
    FAnzType = Value;
    if (Value != altNone) {
        setVisible(true);
    } else {
        // Hiding comes first and frees the label, so clearing the text afterwards touches no
        // widget.
        setVisible(false);
        setText(QString());
    }
    // Called last, so the receiver sees the new type and visibility already in place.
    if (OnAnzLabelType)
        OnAnzLabelType(this);
}

void TvaqErpAnzEditLabel::PaintLabel()
{
    TvaqCustomEditLabel::PaintLabel();
    // Without a buddy the label takes no accelerator: "&" shows as it is.
    if (oLabel)
        oLabel->setBuddy(nullptr);
}

// ---- settings

QString TvaqErpButtonEditProperties::gefallMask()
{
    // Two letters, a dash and seven places for a digit or a blank, for example AB-1234567.
    return QStringLiteral("[a-zA-Z][a-zA-Z]-[0-9' '][0-9' '][0-9' '][0-9' '][0-9' '][0-9' '][0-9' ']");
}

TvaqErpButtonEditProperties::TvaqErpButtonEditProperties() : FAnzLabel(std::make_unique<TvaqErpAnzEditLabel>())
{
    FAnzLabel->OnAnzLabelType = [this](TvaqErpAnzEditLabel *label) { anzLabelTypeChanged(label); };
}

TvaqErpButtonEditProperties::~TvaqErpButtonEditProperties()
{
    // Unbinding here runs this class's override, which drops the textChanged connection. The
    // lambda holds this object's pointer, and an edit that outlives the object would otherwise
    // call into it after destruction.
    SetMasterControl(nullptr);
    FAnzLabel.reset();
}

VaqButtonEdit *TvaqErpButtonEditProperties::buttonEdit() const
{
    return qobject_cast<VaqButtonEdit *>(MasterControl());
}

QStringList *TvaqErpButtonEditProperties::AuswahlData()
{
    // The list is created on first request and stays owned by this object, so callers must not
    // delete it.
    if (!FAuswahlData)
        FAuswahlData = std::make_unique<QStringList>();
    return FAuswahlData.get();
}

void TvaqErpButtonEditProperties::setButtonPopupMenu(QObject *value)
{
    FButtonPopupMenu = qobject_cast<QMenu *>(value);
}

void TvaqErpButtonEditProperties::SetMasterControl(QWidget *AControl)
{
    if (AControl && AControl == MasterControl())
        return;
    // Drops the former edit's connection; on the first binding the handle is empty and this does
    // nothing.
    QObject::disconnect(FChangedConnection);
    TvaqVorLableEditProperties::SetMasterControl(AControl);
    FAnzLabel->setMaster(AControl);
    // The base call above must come first, since buttonEdit() reads the newly bound control. With
    // the edit as context, the connection also ends when the edit is destroyed.
    if (auto *edit = buttonEdit())
        FChangedConnection = QObject::connect(edit, &QLineEdit::textChanged, edit, [this] { DoChanged(); });
}

// Sets up button 0 and all that depends on its function. The upper-case rule compares Value with
// fUndStrings by order, so where a new function is placed in the enumeration decides whether it
// gets upper case.
void TvaqErpButtonEditProperties::SetButton1Function(TvaqErpButtonEditFunction Value)
{
    if (Value == FButton1Function)
        return;
    FButton1Function = Value;
    VaqButtonEdit *edit = buttonEdit();
    if (Value == fNone) {
        // The button is hidden, not removed, because buttons are addressed by index and removing
        // this one would shift the second to 0.
        if (edit && edit->buttonCount() > 0)
            edit->setButtonVisible(0, false);
        FButton1ShortCut = scNone;
        SetButton1Glyph(gStandard);
    } else {
        const bool gefall = Value == fGefall || Value == fGefallProKunde || Value == fGefallRkreisKunde;
        // Mask
        if (edit && !gefall) {
            // Clears a mask that an earlier function may have left, for example when changing from
            // fGefall to fArtikel.
            edit->setMaskKind(VaqEditMaskKind::Standard);
            edit->setEditMask(QString());
        }
        // Character case
        if (edit && Value > fUndStrings && Value != fPlzOrt)
            edit->setUpperCase(true);
        // Double-click type
        const TvaqErpButtonEditAnzLabelTyp anz = FAnzLabel->AnzType();
        // The display label's type counts as well as the function, and the first match wins:
        // fNamen with an altArtBez1 label gives dctArtikel, not dctNamen.
        if (Value == fArtikel || Value == fArtikelMulitAuswahl || anz == altArtBez1 || anz == altArtBez1ArtBez2) {
            FDblClickType = dctArtikel;
        } else if (Value == fNamen || anz == altName || anz == altAdresseKurz || anz == altAdresseLang) {
            FDblClickType = dctNamen;
            FButton1InF2 = if2ExactAndAlsoEmpty;
        } else if (Value == fF2Fertitungsauftrag) {
            FDblClickType = dctFertitungsauftrag;
        } else {
            FDblClickType = dctNone;
            if (edit && gefall) {
                edit->setMaskKind(VaqEditMaskKind::RegExprExtended);
                edit->setEditMask(gefallMask());
            }
        }
        // Short cut
        const TShortCut shortCut = Value == fPopUpButton ? scAltF2 : scF2;
        FButton1ShortCut = shortCut;
        // One short cut must not stand for both buttons, and the first takes precedence. If button
        // 2 holds scAltF2 and this one becomes fPopUpButton, button 2 loses it.
        if (FButton2ShortCut == shortCut)
            FButton2ShortCut = scNone;
        // Button 0
        if (edit) {
            // Button 0 can exist already, hidden by an earlier fNone or added by
            // SetButton2Function().
            if (edit->buttonCount() == 0)
                edit->addButton();
            edit->setButtonVisible(0, true);
        }
        // Look; applied even when the glyph setting stays, the button may be new.
        switch (Value) {
        case fPhone:
            FButton1Glyph = gPhone;
            break;
        case fSkype:
            FButton1Glyph = gSkype;
            break;
        case fMail:
            FButton1Glyph = gMail;
            break;
        case fWeb:
            FButton1Glyph = gWeb;
            break;
        case fGeoPointMap:
            FButton1Glyph = gGeoPointMap;
            break;
        case fPopUpButton:
            FButton1Glyph = gDown;
            break;
        default:
            FButton1Glyph = gF2;
            break;
        }
        applyButton1Glyph();
    }
    if (Value != fCustomTabellen)
        FButton1BereichCustomTabelle.clear();
}

void TvaqErpButtonEditProperties::SetButton1Glyph(TvaqButtonEditGlyph Value)
{
    if (Value == FButton1Glyph)
        return;
    FButton1Glyph = Value;
    applyButton1Glyph();
}

void TvaqErpButtonEditProperties::applyButton1Glyph()
{
    VaqButtonEdit *edit = buttonEdit();
    if (!edit || edit->buttonCount() == 0)
        return;
    // The standard, F2 and arrow looks return from the switch; the others choose a picture
    // resource. A new glyph value needs a case here, or no picture is named.
    const char *picture = nullptr;
    switch (FButton1Glyph) {
    case gStandard:
        edit->setButtonKind(0, VaqEditButtonKind::Ellipsis);
        return;
    case gF2:
        edit->setButtonKind(0, VaqEditButtonKind::Text, QStringLiteral("F2"));
        return;
    case gDown:
        edit->setButtonKind(0, VaqEditButtonKind::DownArrow);
        return;
    case gGeoPointMap:
        picture = "TBUTTONGLYPHGEOPOINTMAP";
        break;
    case gPhone:
        picture = "TBUTTONGLYPHPHONE";
        break;
    case gMail:
        picture = "TBUTTONGLYPHMAIL";
        break;
    case gSkype:
        picture = "TBUTTONGLYPHSKYPE";
        break;
    case gWeb:
        picture = "TBUTTONGLYPHWEB";
        break;
    }
    edit->setButtonKind(0, VaqEditButtonKind::Glyph, QString(), vaqButtonEditGlyph(QString::fromLatin1(picture)));
}

void TvaqErpButtonEditProperties::SetButton2Function(TvaqErpButtonEditFunction Value)
{
    if (Value == FButton2Function)
        return;
    FButton2Function = Value;
    VaqButtonEdit *edit = buttonEdit();
    if (Value == fNone) {
        if (edit && edit->buttonCount() > 1)
            edit->setButtonVisible(1, false);
        FButton2ShortCut = scNone;
        return;
    }
    if (edit) {
        // The second button has index 1, so an edit without buttons gets two added here.
        while (edit->buttonCount() < 2)
            edit->addButton();
        edit->setButtonVisible(1, true);
        edit->setButtonKind(1, Value == fPopUpButton ? VaqEditButtonKind::DownArrow : VaqEditButtonKind::Ellipsis);
    }
    if (Value == fPopUpButton)
        FButton2ShortCut = scAltF2;
}

void TvaqErpButtonEditProperties::DoKeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    // The base goes first: when it takes Enter as Tab it zeroes Key, and the short cut below is
    // built from what is left.
    TvaqVorLableEditProperties::DoKeyDown(Key, Shift);
    const TShortCut shortCut = vaqShortCut(Key, Shift);
    VaqButtonEdit *edit = buttonEdit();
    if (shortCut == scNone || !edit)
        return;
    // A hidden button does not react to its short cut, and the key then stays available to the
    // edit.
    if (shortCut == FButton1ShortCut && edit->isButtonVisible(0)) {
        edit->clickButton(0);
        Key = 0;
    } else if (shortCut == FButton2ShortCut && edit->isButtonVisible(1)) {
        edit->clickButton(1);
        Key = 0;
    }
}

void TvaqErpButtonEditProperties::DoButtonClick(QObject *, int AButtonIndex)
{
    if (vaqDesignModus())
        return;
    VaqButtonEdit *edit = buttonEdit();
    const TvaqErpButtonEditFunction function =
        AButtonIndex == 0 ? FButton1Function : (AButtonIndex == 1 ? FButton2Function : fNone);
    // This function checks the text on click: DoOnValidate() gets it as a variant and may change
    // it, and the outcome is written back to the edit.
    if (function == fEditPruefung && edit) {
        QVariant value = edit->text();
        QString errorText;
        bool error = false;
        DoOnValidate(value, errorText, error);
        edit->setText(TvaqVariantFunctions::vaqVarToStrDef(value, QString()));
    }
    if (OnAfterButtonClick)
        OnAfterButtonClick(this, AButtonIndex);
    if (const TErpButtonFunctionHook &hook = ErpButtonFunctionHook()) {
        QVariant result;
        // The hook runs after the callback. When it returns true its result replaces the text,
        // which is then selected so that typing overwrites it.
        if (hook(this, AButtonIndex, result) && edit) {
            edit->setText(TvaqVariantFunctions::vaqVarToStrDef(result, QString()));
            edit->selectAll();
        }
    }
}

// Raises the paired edit's text to this one's when it sorts lower; an empty one is thus filled.
// Texts are compared, not numbers: "10" sorts below "9", so 9 here replaces 10 there.
void TvaqErpButtonEditProperties::DoExit()
{
    if (vaqDesignModus())
        return;
    VaqButtonEdit *edit = buttonEdit();
    VaqButtonEdit *to = FBisButtonEdit;
    if (!edit || !to)
        return;
    const QWidget *next = GetNextControl();
    // Acts only when the focus goes to the paired edit or to no widget at all; a move to any other
    // control leaves the pair alone.
    if (next && next != to)
        return;
    // Ordinal, case-sensitive comparison of the texts
    if (QString::compare(to->text(), edit->text(), Qt::CaseSensitive) < 0)
        to->setText(edit->text());
}

void TvaqErpButtonEditProperties::DoOnValidate(QVariant &ADisplayValue, QString &, bool &)
{
    if (vaqDesignModus())
        return;
    // Only the data-bound edit class receives the text; for other controls validation changes
    // nothing here.
    if (auto *bound = qobject_cast<TvaqcxErpDBButtonEdit *>(MasterControl()))
        bound->vaqStoreValidateText(TvaqVariantFunctions::vaqVarToStrDef(ADisplayValue, QString()));
}

void TvaqErpButtonEditProperties::PaintLabel()
{
    TvaqVorLableEditProperties::PaintLabel();
    FAnzLabel->PaintLabel();
}

void TvaqErpButtonEditProperties::DoChanged()
{
    auto track = siMain().trackMethod(QStringLiteral("DoChanged"));
    refreshAnzLabel();
}

void TvaqErpButtonEditProperties::DoEnabledChanged(bool AEnabled)
{
    TvaqVorLableEditProperties::DoEnabledChanged(AEnabled);
    FAnzLabel->DoEnabled(AEnabled);
}

void TvaqErpButtonEditProperties::DoOnExit()
{
    TvaqVorLableEditProperties::DoOnExit();
    // Refreshes the display label on leaving even if no textChanged signal came.
    DoChanged();
}

void TvaqErpButtonEditProperties::DoVisibleChanged(bool AVisible)
{
    TvaqVorLableEditProperties::DoVisibleChanged(AVisible);
    FAnzLabel->DoVisibleChanged(AVisible);
}

void TvaqErpButtonEditProperties::anzLabelTypeChanged(TvaqErpAnzEditLabel *ALabel)
{
    // No refresh timer is ever started, so there is none to stop.
    if (ALabel->AnzType() == altNone || vaqDesignModus())
        return;
    // A custom label keeps the text it was given. altNone has already returned above, as
    // setAnzType() empties that text itself.
    if (ALabel->AnzType() != altCustom)
        refreshAnzLabel();
}

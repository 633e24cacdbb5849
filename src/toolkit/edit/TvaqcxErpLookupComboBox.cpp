/*
 * Provides a button edit that stands for an integer key and shows a text for it, plus a variant
 * bound to a numeric table field. Qt events pass through EditWndProc, which translates them into
 * lookup messages, and LookupWndProc hands these to the Message handlers. SetValueID stores the
 * key and shows its text silently, then reports a changed key once through OnChange. In the bound
 * variant dataChange feeds the row's key into SetValueID, and writeBack carries a differing key to
 * the row.
 */
#include "TvaqcxErpLookupComboBox.h"

#include "DataSource.h"
#include "FieldLink.h"
#include "log/VaqLog.h"
#include "table/Table.h"
#include "toolkit/os/TvaqGuiFunctions.h"

#include <QEvent>
#include <QFocusEvent>

// ---- settings

TvaqcxErpLookupComboBoxProperties::TvaqcxErpLookupComboBoxProperties() = default;

TvaqcxErpLookupComboBoxProperties::~TvaqcxErpLookupComboBoxProperties()
{
    // Detaching drops the textChanged connection, whose lambda holds this object's pointer.
    SetMasterControl(nullptr);
}

VaqButtonEdit *TvaqcxErpLookupComboBoxProperties::buttonEdit() const
{
    return qobject_cast<VaqButtonEdit *>(MasterControl());
}

void TvaqcxErpLookupComboBoxProperties::OderlisteAdd(int AId, const QString &AValue)
{
    // Entries have the form id=text: 7 with "Halle" is stored as "7=Halle".
    FslOderliste << QString::number(AId) + QLatin1Char('=') + AValue;
}

void TvaqcxErpLookupComboBoxProperties::SetMasterControl(QWidget *AControl)
{
    if (AControl == MasterControl())
        return;
    // Checked before anything is changed, so a refused control leaves the old one attached.
    if (AControl && !dynamic_cast<VaqEditControl *>(AControl))
        throw ELookupComboBoxError(QLatin1Char('<') + AControl->objectName() + QStringLiteral("> is not a TWinControl"));
    // The former edit's text changes must no longer reach these settings once another edit is
    // attached.
    QObject::disconnect(FChangedConnection);
    TvaqVorLableEditProperties::SetMasterControl(AControl);
    if (auto *edit = buttonEdit()) {
        FChangedConnection =
            QObject::connect(edit, &QLineEdit::textChanged, edit, [this] { LookupWndProc(lmChanged); });
    }
}

// Without an edit only the function kind is stored. With one, the shortcut and look are reset
// first, so nothing of the earlier function remains active.
void TvaqcxErpLookupComboBoxProperties::SetButtonFunction(TvaqErpLookupComboBoxFunctionKind Value)
{
    if (Value == FButtonFunction)
        return;
    FButtonFunction = Value;
    VaqButtonEdit *edit = buttonEdit();
    if (!edit)
        return;
    FButtonShortCut = scNone;
    FButtonGlyphKind = lgkStandard;
    if (Value == lfkNone) {
        // The button is hidden rather than removed, and a later function shows the same button 0
        // again.
        if (edit->buttonCount() > 0)
            edit->setButtonVisible(0, false);
        return;
    }
    // Text that belonged to the earlier function is discarded when a new one is chosen.
    edit->clear();
    if (edit->buttonCount() == 0)
        edit->addButton();
    edit->setButtonVisible(0, true);
    // The look is applied even when the kind stays lgkStandard: the button may still show
    // the look of an earlier function.
    FButtonGlyphKind = Value == lfkCustom ? lgkStandard : lgkF2;
    applyGlyph();
    switch (Value) {
    case lfkUser:
    case lfkLagerorte:
    case lfkLagerplaetze:
    case lfkLagerOrtePlaetze:
    case lfkProjekte:
        FButtonInF2 = if2ExactAndAlsoEmpty;
        break;
    default:
        break;
    }
    FButtonShortCut = scF2;
}

void TvaqcxErpLookupComboBoxProperties::SetButtonGlyph(TvaqLookupComboBoxGlyphKind Value)
{
    if (Value == FButtonGlyphKind)
        return;
    FButtonGlyphKind = Value;
    applyGlyph();
}

void TvaqcxErpLookupComboBoxProperties::applyGlyph()
{
    VaqButtonEdit *edit = buttonEdit();
    if (!edit || edit->buttonCount() == 0)
        return;
    switch (FButtonGlyphKind) {
    case lgkF2:
        edit->setButtonKind(0, VaqEditButtonKind::Text, QStringLiteral("F2"));
        break;
    case lgkDown:
        edit->setButtonKind(0, VaqEditButtonKind::DownArrow);
        break;
    case lgkStandard:
        edit->setButtonKind(0, VaqEditButtonKind::Ellipsis);
        break;
    }
}

void TvaqcxErpLookupComboBoxProperties::DoKeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    // The base class goes first and may take the key; the shortcut is built from what it leaves.
    TvaqVorLableEditProperties::DoKeyDown(Key, Shift);
    const TShortCut shortCut = vaqShortCut(Key, Shift);
    // Without the scNone test, a key that yields no shortcut would match a combo whose button has
    // none either.
    if (shortCut == scNone || shortCut != FButtonShortCut)
        return;
    VaqButtonEdit *edit = buttonEdit();
    if (!edit || !edit->isButtonVisible(0))
        return;
    edit->clickButton(0);
    // Marks the key as handled for the caller.
    Key = 0;
}

void TvaqcxErpLookupComboBoxProperties::DoButtonClick(QObject *, int AButtonIndex)
{
    const QString title = QStringLiteral("TvaqcxErpLookupComboBoxProperties.DoButtonClick");
    siMain().logMessage(title);
    // Returning here, before the guard below exists, means design mode does not raise
    // OnAfterButtonClick.
    if (vaqDesignModus())
        return;
    // The event is raised also when the steps before it fail.
    struct AfterClick
    {
        TvaqcxErpLookupComboBoxProperties *self;
        int index;
        ~AfterClick()
        {
            if (self->OnAfterButtonClick)
                self->OnAfterButtonClick(self, index);
        }
    } after{this, AButtonIndex};
    siMain().logMessage(title);
    // The look-up would work through this interface; it has nothing to look up.
    [[maybe_unused]] auto *master = dynamic_cast<IvaqMasterControl *>(MasterControl());
}

void TvaqcxErpLookupComboBoxProperties::DoOnValidate(QVariant &, QString &, bool &)
{
    siMain().logMessage(QStringLiteral("TvaqcxErpLookupComboBoxProperties.DoOnValidate"));
}

void TvaqcxErpLookupComboBoxProperties::DoLoaded()
{
    siMain().logMessage(QStringLiteral("TvaqcxErpLookupComboBoxProperties.DoLoaded"));
}

// Focus changes caused by a popup or by switching windows are not an entry or exit: the user is
// still working in this edit.
void TvaqcxErpLookupComboBoxProperties::EditWndProc(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Paint:
        LookupWndProc(lmPaint);
        break;
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        LookupWndProc(lmVisibleChanged);
        break;
    case QEvent::EnabledChange:
        LookupWndProc(lmEnabledChanged);
        break;
    case QEvent::FocusIn: {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            LookupWndProc(lmEnter);
        break;
    }
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            LookupWndProc(lmExit);
        break;
    }
    default:
        break;
    }
}

void TvaqcxErpLookupComboBoxProperties::LookupWndProc(TvaqLookupMessage AMessage)
{
    // The edit's own processing runs in any case: Qt hands the event on after this hook.
    QWidget *edit = MasterControl();
    if (!edit)
        return;
    if (const auto *combo = qobject_cast<TvaqcxErpLookupComboBox *>(edit); combo && combo->isDestroying())
        return;
    // In design mode only painting goes on, so the labels stay visible while the other messages
    // are dropped.
    if (vaqDesignModus() && AMessage != lmPaint)
        return;
    switch (AMessage) {
    case lmPaint:
        ShowLabels();
        break;
    case lmVisibleChanged:
        // Asks for visibility relative to the parent, so an edit on a form that is not shown yet
        // still counts as visible unless it is hidden itself.
        MessageVisibleChanged(edit->isVisibleTo(edit->parentWidget() ? edit->parentWidget() : edit));
        break;
    case lmEnabledChanged:
        MessageEnabledChanged(edit->isEnabled());
        break;
    case lmEnter:
        MessageOnEnter();
        break;
    case lmExit:
        MessageOnExit();
        break;
    case lmChanged:
        MessageChanged();
        break;
    }
}

void TvaqcxErpLookupComboBoxProperties::MessageChanged()
{
    auto track = siMain().trackMethod(QStringLiteral("TvaqcxErpLookupComboBoxProperties.MessageChanged"));
}

void TvaqcxErpLookupComboBoxProperties::MessageEnabledChanged(bool) {}

void TvaqcxErpLookupComboBoxProperties::MessageOnEnter()
{
    siMain().logMessage(QStringLiteral("TvaqcxErpLookupComboBoxProperties.MessageOnEnter"));
}

void TvaqcxErpLookupComboBoxProperties::MessageOnExit()
{
    siMain().logMessage(QStringLiteral("TvaqcxErpLookupComboBoxProperties.MessageOnExit"));
}

void TvaqcxErpLookupComboBoxProperties::MessageVisibleChanged(bool AVisible)
{
    DoVisibleChanged(AVisible);
}

// ---- the combo

TvaqcxErpLookupComboBox::TvaqcxErpLookupComboBox(QWidget *parent) : VaqButtonEdit(parent)
{
    siMain().logMessage(QStringLiteral("TvaqcxErpLookupComboBox.Create"));
    setvaqPropertiesObject(new TvaqcxErpLookupComboBoxProperties);
    siMain().logMessage(QStringLiteral("TvaqcxErpLookupComboBox.Init"));
    clearButtons();
    // Needs the settings installed above. It also connects textChanged first, so MessageChanged
    // runs before the DoChange connected below.
    vaqProperties()->SetMasterControl(this);
    vaqProperties()->SetButtonFunction(lfkNone);
    // DoChange is called virtually, so the data-bound combo's override runs as well.
    connect(this, &QLineEdit::textChanged, this, [this] { DoChange(); });
}

TvaqcxErpLookupComboBox::~TvaqcxErpLookupComboBox()
{
    siMain().logMessage(QStringLiteral("TvaqcxErpLookupComboBox.Destroy (") + objectName() + QLatin1Char(')'));
    // Change and lookup messages arriving from here on are ignored.
    m_destroying = true;
}

void TvaqcxErpLookupComboBox::Loaded()
{
    siMain().logMessage(QStringLiteral("TvaqcxErpLookupComboBox.Loaded"));
    vaqProperties()->DoLoaded();
}

void TvaqcxErpLookupComboBox::DoChange()
{
    // No form streaming here: the edit is never loading.
    if (m_destroying)
        return;
    siMain().logMessage(QStringLiteral("TvaqcxErpLookupComboBox.DoChange (") + objectName() + QLatin1Char(')'));
    // The silent flag holds back only the signal; an overriding DoChange still does its own work.
    if (!FbSilentOnce)
        Q_EMIT OnChange();
}

bool TvaqcxErpLookupComboBox::isExit(const QFocusEvent *event)
{
    return event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason;
}

void TvaqcxErpLookupComboBox::focusOutEvent(QFocusEvent *event)
{
    if (!isExit(event)) {
        VaqButtonEdit::focusOutEvent(event);
        return;
    }
    // The tracker lives to the end of the method and so spans the whole base processing.
    auto track = siMain().trackMethod(QStringLiteral("TvaqcxErpLookupComboBox.DoExit (") + objectName() + QLatin1Char(')'));
    VaqButtonEdit::focusOutEvent(event);
}

bool TvaqcxErpLookupComboBox::CanFocusControl() const
{
    return isEnabled() && isVisible() && focusPolicy() != Qt::NoFocus;
}

void TvaqcxErpLookupComboBox::DoEnter()
{
    // Runs the entry handling without moving the focus. OtherFocusReason is used because
    // EditWndProc would ignore a popup or window reason.
    QFocusEvent event(QEvent::FocusIn, Qt::OtherFocusReason);
    vaqFocusInEvent(&event);
}

void TvaqcxErpLookupComboBox::ForceFocus()
{
    siMain().logMessage(QStringLiteral("TvaqcxErpLookupComboBox.ForceFocus"));
    // Taken before the focus moves, because entry handling may change the text; a non-empty text
    // is then restored.
    const QString shown = TextToShow();
    if (hasFocus() || !CanFocusControl() || !IsOwnerFormVisible())
        return;
    setFocus(Qt::OtherFocusReason);
    if (TextToShow() != shown && !shown.isEmpty())
        setTextToShow(shown);
}

bool TvaqcxErpLookupComboBox::IsOwnerFormVisible()
{
    siMain().logMessage(QStringLiteral("TvaqcxErpLookupComboBox.IsOwnerFormVisible"));
    return TvaqGuiFunctions::IsOwnerFormVisible(this);
}

void TvaqcxErpLookupComboBox::SetTextToShowSilent(const QString &AText)
{
    FbSilentOnce = true;
    setTextToShow(AText);
    FbSilentOnce = false;
}

// Going from key 5 to 7 emits OnChange once, after the text is set. Setting 7 again refreshes the
// text without a signal.
void TvaqcxErpLookupComboBox::SetValueID(int Value)
{
    const bool changed = Value != FValueID;
    // Stored before the text is shown, since a text change can run DoChange, and the bound combo
    // writes ValueID() back there.
    FValueID = Value;
    QString shown;
    // While being destroyed or in design mode no lookup is made and the text becomes empty.
    if (!m_destroying && !vaqProperties()->vaqDesignModus())
        shown = LookupText(Value);
    SetTextToShowSilent(shown);
    if (changed)
        Q_EMIT OnChange();
}

// ---- the data-bound combo

namespace {

// The key is read with asInteger, so only number types qualify; a missing field does not.
bool isNumeric(const TableField *field)
{
    if (!field)
        return false;
    switch (field->dataType()) {
    case FieldType::Smallint:
    case FieldType::Integer:
    case FieldType::Largeint:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
    case FieldType::FMTBcd:
        return true;
    default:
        return false;
    }
}

} // namespace

TvaqcxErpDbLookupComboBox::TvaqcxErpDbLookupComboBox(QWidget *parent)
    : TvaqcxErpLookupComboBox(parent), FDataLink(new FieldLink(this))
{
    connect(FDataLink, &FieldLink::stateChanged, this, &TvaqcxErpDbLookupComboBox::activeChange);
    connect(FDataLink, &FieldLink::dataChanged, this, &TvaqcxErpDbLookupComboBox::dataChange);
}

DataSource *TvaqcxErpDbLookupComboBox::dataSource() const
{
    return FDataLink->dataSource();
}

QObject *TvaqcxErpDbLookupComboBox::dataSourceObject() const
{
    return FDataLink->dataSource();
}

void TvaqcxErpDbLookupComboBox::setDataSource(DataSource *value)
{
    FDataLink->setDataSource(value);
    // The new source may have another field or none, so whether the combo can be used is worked
    // out again.
    setEnabled(CanModify());
}

QString TvaqcxErpDbLookupComboBox::DataField() const
{
    return FDataLink->fieldName();
}

void TvaqcxErpDbLookupComboBox::setDataField(const QString &value)
{
    FDataLink->setFieldName(value);
    setEnabled(CanModify());
}

bool TvaqcxErpDbLookupComboBox::ReadOnly() const
{
    return FDataLink->readOnly();
}

void TvaqcxErpDbLookupComboBox::setReadOnly(bool value)
{
    FDataLink->setReadOnly(value);
    // Both sides are needed: the link governs writing to the row, the line edit governs typing.
    // The qualified name avoids calling this method again.
    QLineEdit::setReadOnly(value);
}

bool TvaqcxErpDbLookupComboBox::CanModify() const
{
    return isNumeric(FDataLink->field()) && FDataLink->canModify();
}

void TvaqcxErpDbLookupComboBox::activeChange()
{
    setEnabled(CanModify());
}

void TvaqcxErpDbLookupComboBox::dataChange()
{
    const TableField *field = FDataLink->field();
    // A missing or non-numeric field gives key 0. For a row holding 12, SetValueID stores 12 and
    // writeBack then finds both sides equal, so loading a row does not write to it.
    SetValueID(isNumeric(field) ? field->asInteger() : 0);
}

// True means the row accepted the key or there was nothing to write; false means the row refused
// it.
bool TvaqcxErpDbLookupComboBox::writeBack()
{
    // CanModify must come first: it is false without a field, so field() is not null in the
    // comparison.
    if (!CanModify() || FDataLink->field()->asInteger() == ValueID())
        return true;
    return FDataLink->updateRecord(ValueID());
}

void TvaqcxErpDbLookupComboBox::SetValueID(int Value)
{
    TvaqcxErpLookupComboBox::SetValueID(Value);
    writeBack();
}

void TvaqcxErpDbLookupComboBox::DoChange()
{
    // OnChange handlers run before the write, so a key they set is the one that reaches the row.
    TvaqcxErpLookupComboBox::DoChange();
    if (!isDestroying())
        writeBack();
}

// Popup and window switches skip the write. The base processing follows even when the focus is
// called back.
void TvaqcxErpDbLookupComboBox::focusOutEvent(QFocusEvent *event)
{
    // A key the row does not take keeps the focus here.
    if (isExit(event) && CanModify() && !writeBack())
        setFocus(Qt::OtherFocusReason);
    TvaqcxErpLookupComboBox::focusOutEvent(event);
}

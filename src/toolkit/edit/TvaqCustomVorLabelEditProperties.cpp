/*
 * Ties an edit-properties object to a widget through an event filter and turns the widget's events
 * into label updates and a focus colour. SetMasterControl() installs the hook, which hands events
 * to EditWndProc() before the widget sees them. Keys take a separate path, through DoKeyDown() and
 * KeyPress(). Everything works on FMasterControl, a QPointer that turns null when the widget is
 * destroyed, so methods check it before use.
 */
#include "TvaqCustomVorLabelEditProperties.h"

#include "VaqEdit.h"
#include "log/VaqLog.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QMessageBox>
#include <QMetaObject>
#include <QMetaProperty>

namespace {

// One sink serves all edits; an empty function selects the message box in DoKeyDown().
std::function<void(const QString &)> &diagnosticsSink()
{
    static std::function<void(const QString &)> sink;
    return sink;
}

// Forwards the bound edit's events to its edit-properties object.
class EditHook : public QObject
{
public:
    explicit EditHook(TvaqCustomVorLabelEditProperties *owner) : m_owner(owner) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        m_owner->EditWndProc(event);
        // False lets the widget process the event as usual; the hook only observes.
        return false;
    }

private:
    TvaqCustomVorLabelEditProperties *m_owner;
};

// The component that owns an edit: the nearest enclosing widget of the program's own
// classes (form, frame, view), else the window.
const QWidget *ownerOf(const QWidget *edit)
{
    for (const QWidget *w = edit->parentWidget(); w; w = w->parentWidget()) {
        const QString name = QString::fromLatin1(w->metaObject()->className());
        // Plain Qt classes and the two named containers are passed over. An edit in a TvaqPanel
        // inside a QFrame on a form yields the form. A window ends the walk whatever its class is
        // called.
        if (w->isWindow() || (!name.startsWith(QLatin1Char('Q')) && name != QLatin1String("TvaqPanel")
                              && name != QLatin1String("TvaqcxGroupBox")))
            return w;
    }
    return nullptr;
}

} // namespace

TvaqCustomVorLabelEditProperties::TvaqCustomVorLabelEditProperties()
    : FVorLabel(std::make_unique<TvaqVorEditLabel>())
{
}

TvaqCustomVorLabelEditProperties::~TvaqCustomVorLabelEditProperties()
{
    // Inside a destructor this call runs this class's version, not an override. A derived class
    // that adds connections when binding has to unbind in its own destructor.
    SetMasterControl(nullptr);
    FVorLabel.reset();
}

void TvaqCustomVorLabelEditProperties::setDiagnosticsSink(std::function<void(const QString &)> sink)
{
    diagnosticsSink() = std::move(sink);
}

VaqEditControl *TvaqCustomVorLabelEditProperties::masterEdit() const
{
    // Null for a missing widget and equally for a widget that is not a VaqEditControl.
    return dynamic_cast<VaqEditControl *>(FMasterControl.data());
}

void TvaqCustomVorLabelEditProperties::SetMasterControl(QWidget *AControl)
{
    if (AControl) {
        if (AControl == FMasterControl)
            return;
        // Releases the former widget and its hook first, so one object never listens to two
        // widgets.
        SetMasterControl(nullptr);
        pOldEdProc = std::make_unique<EditHook>(this);
        AControl->installEventFilter(pOldEdProc.get());
        FMasterControl = AControl;
        FVorLabel->setMaster(AControl);
        // A rich edit leaves FEditStyleTyp as it was, estNone from the start, and with that value
        // setFocusColour() does nothing.
        const auto *edit = dynamic_cast<VaqEditControl *>(AControl);
        if (!(edit && edit->vaqIsRichEdit()))
            FEditStyleTyp = estStandard;
        return;
    }
    if (FMasterControl && pOldEdProc)
        FMasterControl->removeEventFilter(pOldEdProc.get());
    pOldEdProc.reset();
    FMasterControl = nullptr;
}

QWidget *TvaqCustomVorLabelEditProperties::GetNextControl() const
{
    return QApplication::focusWidget();
}

void TvaqCustomVorLabelEditProperties::PaintLabel()
{
    FVorLabel->PaintLabel();
}

void TvaqCustomVorLabelEditProperties::DoEnabledChanged(bool AEnabled)
{
    siMain().logBoolean(QStringLiteral("DoEnabledChanged: "), AEnabled);
    FVorLabel->DoEnabled(AEnabled);
}

void TvaqCustomVorLabelEditProperties::DoVisibleChanged(bool AVisible)
{
    siMain().logBoolean(QStringLiteral("DoVisibleChanged: "), AVisible);
    FVorLabel->DoVisibleChanged(AVisible);
}

void TvaqCustomVorLabelEditProperties::DoOnEnter()
{
    FVorLabel->vaqDoEnter();
}

void TvaqCustomVorLabelEditProperties::DoOnExit()
{
    FVorLabel->vaqDoExit();
}

void TvaqCustomVorLabelEditProperties::EditWndProc(QEvent *event)
{
    QWidget *edit = FMasterControl;
    if (!edit)
        return;
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::ParentChange:
    case QEvent::FontChange:
    case QEvent::Polish:
        ShowLabels();
        break;
    // This event and HideToParent report the edit's own visibility, so the label follows even
    // while the form around it is hidden.
    case QEvent::ShowToParent:
        DoVisibleChanged(true);
        ShowLabels();
        break;
    case QEvent::HideToParent:
        DoVisibleChanged(false);
        break;
    case QEvent::EnabledChange:
        DoEnabledChanged(edit->isEnabled());
        break;
    case QEvent::FocusIn: {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Return from a popup is ignored, like the loss of focus to it. Window activation still
        // colours the edit, because a form's first focus can arrive with that reason, but it does
        // not count as entering.
        if (reason != Qt::PopupFocusReason)
            setFocusColour(true);
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            DoOnEnter();
        break;
    }
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // The edit stays the form's focus widget while a popup or another window is in front, so
        // it keeps its colour and is not treated as left.
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            break;
        setFocusColour(false);
        DoOnExit();
        break;
    }
    default:
        break;
    }
}

void TvaqCustomVorLabelEditProperties::setFocusColour(bool focused)
{
    QWidget *edit = FMasterControl;
    // The m_coloured test also protects m_savedPalette: a second focus-in would otherwise save the
    // coloured palette as the original.
    if (!edit || FEditStyleTyp != estStandard || focused == m_coloured)
        return;
    m_coloured = focused;
    if (focused) {
        // Remembers whether the edit had a palette of its own. If not, leaving sets an empty
        // QPalette, so the edit inherits from its parent again instead of being pinned to a copy.
        m_hadOwnPalette = edit->testAttribute(Qt::WA_SetPalette);
        m_savedPalette = edit->palette();
        QPalette palette = m_savedPalette;
        const auto *combo = qobject_cast<QComboBox *>(edit);
        // A combo box that is not editable is drawn like a button, so the Base role would not
        // colour it.
        palette.setColor(combo && !combo->isEditable() ? QPalette::Button : QPalette::Base, focusColor());
        edit->setPalette(palette);
    } else {
        edit->setPalette(m_hadOwnPalette ? m_savedPalette : QPalette());
    }
}

void TvaqCustomVorLabelEditProperties::DoKeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && FReturnAsTab) {
        // Zero tells the caller, and a derived DoKeyDown() that continues after this one, that the
        // key is used up.
        Key = 0;
        if (VaqEditControl *edit = masterEdit())
            edit->vaqFocusNext();
        return;
    }
    if (Key == Qt::Key_Space && (Shift & Qt::AltModifier) && (Shift & Qt::ControlModifier) && FMasterControl) {
        const QString text = diagnosticsText(FMasterControl);
        if (diagnosticsSink()) {
            diagnosticsSink()(text);
        } else {
            QMessageBox box(QMessageBox::NoIcon, QString(), QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")),
                            QMessageBox::Ok);
            box.exec();
        }
    }
}

QString TvaqCustomVorLabelEditProperties::diagnosticsText(const QWidget *edit)
{
    const QString nl = QStringLiteral("\r\n");
    const QWidget *owner = ownerOf(edit);
    QString text = QStringLiteral("Owner.ClassName:") + nl
                   + (owner ? QString::fromLatin1(owner->metaObject()->className()) : QString()) + nl + nl
                   + QStringLiteral("Name:") + nl + edit->objectName() + nl + nl + QStringLiteral("ClassName:") + nl
                   + QString::fromLatin1(edit->metaObject()->className());
    const QMetaObject *meta = edit->metaObject();
    const int sourceIndex = meta->indexOfProperty("DataSource");
    const int fieldIndex = meta->indexOfProperty("DataField");
    // With just one of the two properties present both headings are still written, and the missing
    // one stays blank. A property that holds no source gives "nil".
    if (sourceIndex < 0 && fieldIndex < 0)
        return text;
    text += nl + nl + QStringLiteral("DataSource:") + nl;
    if (sourceIndex >= 0) {
        const auto *source = meta->property(sourceIndex).read(edit).value<QObject *>();
        text += source ? source->objectName() : QStringLiteral("nil");
    }
    text += nl + nl + QStringLiteral("DataField:") + nl;
    if (fieldIndex >= 0)
        text += meta->property(fieldIndex).read(edit).toString();
    return text;
}

void TvaqCustomVorLabelEditProperties::KeyPress(QChar &Key)
{
    if (Key == QChar(0x0d) || Key == QChar(0x1b))
        Key = QChar();
}

bool TvaqVorLableEditProperties::DoExitValidate()
{
    VaqEditControl *edit = masterEdit();
    // Without a program edit there is nothing to validate, which counts as valid.
    if (!edit)
        return true;
    edit->vaqMarkModified();
    return edit->vaqValidateEdit();
}

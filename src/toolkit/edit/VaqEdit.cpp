#include "VaqEdit.h"

#include <QMetaMethod>

bool VaqEditSignals::hasDblClickHandler() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&VaqEditSignals::OnDblClick));
}

bool VaqEditSignals::hasValidateHandler() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&VaqEditSignals::OnValidate));
}

VaqEditControl::~VaqEditControl()
{
    vaqReleaseProperties();
}

void VaqEditControl::setvaqPropertiesObject(TvaqCustomEditProperties *properties)
{
    if (properties == m_properties.get())
        return;
    vaqReleaseProperties();
    m_properties.reset(properties);
}

void VaqEditControl::vaqReleaseProperties()
{
    std::unique_ptr<TvaqCustomEditProperties> old = std::move(m_properties);
    old.reset();
}

namespace {

// The character a key gives, as the edit's character step sees it.
QChar characterOf(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return (event->modifiers() & Qt::ControlModifier) ? QChar(0x0a) : QChar(0x0d);
    case Qt::Key_Escape:
        return QChar(0x1b);
    default:
        break;
    }
    const QString text = event->text();
    return text.size() == 1 ? text.at(0) : QChar();
}

} // namespace

void VaqEditControl::vaqKeyPressEvent(QKeyEvent *event, const std::function<void(QKeyEvent *)> &base)
{
    TvaqCustomEditProperties *properties = m_properties.get();
    int key = event->key();
    const Qt::KeyboardModifiers shift = event->modifiers();

    // Key down: the hook, the screen's handler, then the edit's own step.
    if (properties) {
        properties->DoReadOnlyChanged(vaqIsReadOnly());
        properties->DoKeyDown(key, shift);
    }
    Q_EMIT m_signals.OnKeyDown(key, shift);
    if (key == 0) {
        event->accept();
        return;
    }
    if (vaqEditKey(event)) {
        event->accept();
        return;
    }

    // Character: the hook, then the screen's handler; a swallowed character goes nowhere.
    const QChar original = characterOf(event);
    if (original.isNull()) {
        base(event);
        return;
    }
    QChar ch = original;
    if (properties)
        properties->KeyPress(ch);
    if (!ch.isNull())
        Q_EMIT m_signals.OnKeyPress(ch);
    if (ch.isNull()) {
        event->accept();
        return;
    }
    if (ch == original) {
        base(event);
        return;
    }
    QKeyEvent changed(event->type(), event->key(), event->modifiers(), QString(ch), event->isAutoRepeat(),
                      ushort(event->count()));
    base(&changed);
    event->setAccepted(changed.isAccepted());
}

void VaqEditControl::vaqFocusInEvent(QFocusEvent *)
{
    // Coming back from a popup or another window is no new entry.
    if (m_entered)
        return;
    m_entered = true;
    vaqResetModified();
}

void VaqEditControl::vaqFocusOutEvent(QFocusEvent *event)
{
    // A popup of the edit (calendar, list) or another window taking over is no exit.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    m_entered = false;
    vaqExit();
}

void VaqEditControl::vaqExit()
{
    if (vaqModifiedSinceEnter() && vaqValidateEdit())
        vaqPostEditValue();
    vaqResetModified();
    Q_EMIT m_signals.OnExit();
    if (TvaqCustomEditProperties *properties = m_properties.get())
        properties->DoExit();
}

void VaqEditControl::vaqValidateChain(QVariant &displayValue, QString &errorText, bool &error)
{
    TvaqCustomEditProperties *properties = m_properties.get();
    if (!properties && !m_signals.hasValidateHandler())
        return;
    if (properties)
        properties->DoOnValidate(displayValue, errorText, error);
    if (error)
        return;
    Q_EMIT m_signals.OnValidate(displayValue, errorText, error);
}

bool VaqEditControl::vaqValidateEdit()
{
    const QVariant before = vaqDisplayValue();
    QVariant value = before;
    QString errorText;
    bool error = false;
    vaqValidateChain(value, errorText, error);
    if (error) {
        vaqRevertDisplay();
        return false;
    }
    vaqSetDisplayValue(value);
    return true;
}

bool VaqEditControl::vaqModifiedSinceEnter() const
{
    return m_forceModified || vaqEditText() != m_enterText;
}

void VaqEditControl::vaqResetModified()
{
    m_forceModified = false;
    m_enterText = vaqEditText();
    vaqRememberValue();
}

void VaqEditControl::vaqButtonClick(int index)
{
    Q_EMIT m_signals.OnButtonClick(index);
    if (TvaqCustomEditProperties *properties = m_properties.get())
        properties->DoButtonClick(vaqWidget(), index);
}

void VaqEditControl::vaqDoubleClick(const QPoint &pos)
{
    const int button = vaqButtonAt(pos);
    if (button >= 0) {
        vaqButtonClick(button);
        return;
    }
    if (m_signals.hasDblClickHandler()) {
        Q_EMIT m_signals.OnDblClick();
        return;
    }
    if (TvaqCustomEditProperties *properties = m_properties.get())
        properties->DoDblClick();
}

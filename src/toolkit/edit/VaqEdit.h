#pragma once

#include "TvaqCustomEditProperties.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QObject>
#include <QTextEdit>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

// The events a program edit raises for its screen. Connect directly: the handlers get
// their arguments by reference and may change them, as the edit's own hooks do.
class VaqEditSignals : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    bool hasDblClickHandler() const;
    bool hasValidateHandler() const;

Q_SIGNALS:
    // Sees the key as the edit's behaviour object left it (0 when it swallowed the key);
    // setting it to 0 swallows it for the edit.
    void OnKeyDown(int &key, Qt::KeyboardModifiers shift);
    // The character as the behaviour object left it; QChar() swallows it.
    void OnKeyPress(QChar &key);
    void OnDblClick();
    void OnExit();
    // A handler that sets error stops the value from being taken; it may change the value.
    void OnValidate(QVariant &displayValue, QString &errorText, bool &error);
    void OnButtonClick(int buttonIndex);
};

// What the behaviour objects and the screens see of a program edit, whatever Qt widget it
// is built on. The steps of the key, exit, double-click and validation processing are here;
// VaqEdit<Base> calls them from the widget's event handlers.
class VaqEditControl
{
public:
    VaqEditControl() = default;
    virtual ~VaqEditControl();
    VaqEditControl(const VaqEditControl &) = delete;
    VaqEditControl &operator=(const VaqEditControl &) = delete;

    // The edit's behaviour object; null for none. The edit owns it.
    TvaqCustomEditProperties *vaqPropertiesObject() const { return m_properties.get(); }
    // Takes ownership; an object held before is freed.
    void setvaqPropertiesObject(TvaqCustomEditProperties *properties);
    VaqEditSignals *vaqSignals() { return &m_signals; }

    virtual QWidget *vaqWidget() = 0;
    virtual bool vaqFocusNext() = 0;
    virtual bool vaqIsRichEdit() const { return false; }
    virtual bool vaqIsReadOnly() const = 0;

    // The content as validation sees it, and taking a validated value back.
    virtual QVariant vaqDisplayValue() const = 0;
    virtual void vaqSetDisplayValue(const QVariant &value) = 0;
    // Shows the value the edit was entered with again, dropping what was typed.
    virtual void vaqRevertDisplay() {}
    // Remembers the value the edit was entered with.
    virtual void vaqRememberValue() {}
    // The text compared to tell whether the edit was modified since it was entered.
    virtual QString vaqEditText() const = 0;

    // Runs the validate-handler chain: the behaviour object first; the screen's handlers
    // only when it did not set the error. Skipped without either.
    virtual void vaqValidateChain(QVariant &displayValue, QString &errorText, bool &error);
    // Validates a modified content and takes the value; a failed validation reverts the
    // display. Answers whether the content is valid.
    bool vaqValidateEdit();
    bool vaqModifiedSinceEnter() const;
    void vaqMarkModified() { m_forceModified = true; }
    // Forgets modifications: the current content counts as the one entered with.
    void vaqResetModified();
    // The edit's exit processing: validation, posting, OnExit, then the hook.
    void vaqExit();
    // A click of the edit's button number index.
    void vaqButtonClick(int index);

    // Where a data-bound edit writes its value; nothing for the plain ones.
    virtual void vaqPostEditValue() {}

protected:
    QString vaqEnterText() const { return m_enterText; }
    // The edit-specific step of a key after the hooks; true when it used the key.
    virtual bool vaqEditKey(QKeyEvent *) { return false; }
    // Index of the edit's button under the point, -1 for none.
    virtual int vaqButtonAt(const QPoint &) const { return -1; }

    void vaqKeyPressEvent(QKeyEvent *event, const std::function<void(QKeyEvent *)> &base);
    void vaqFocusInEvent(QFocusEvent *event);
    void vaqFocusOutEvent(QFocusEvent *event);
    // A button under the point takes it as a click; else the screen's handler, else the hook.
    void vaqDoubleClick(const QPoint &pos);
    // Frees the behaviour object (field cleared first); run by the edit's destructor.
    void vaqReleaseProperties();

private:
    std::unique_ptr<TvaqCustomEditProperties> m_properties;
    VaqEditSignals m_signals;
    QString m_enterText;
    bool m_forceModified = false;
    bool m_entered = false;
};

// A Qt edit widget with the program's hook points. Base is QLineEdit, an
// QAbstractSpinBox, QComboBox or QTextEdit. Concrete edits derive from it, declare
// Q_OBJECT and fill in the display value.
template <class Base>
class VaqEdit : public Base, public VaqEditControl
{
public:
    explicit VaqEdit(QWidget *parent = nullptr) : Base(parent) {}
    ~VaqEdit() override { vaqReleaseProperties(); }

    QWidget *vaqWidget() override { return this; }
    bool vaqFocusNext() override { return this->focusNextPrevChild(true); }
    bool vaqIsReadOnly() const override
    {
        if constexpr (requires(const Base &b) { b.isReadOnly(); })
            return Base::isReadOnly();
        else
            return false;
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        vaqKeyPressEvent(event, [this](QKeyEvent *e) { Base::keyPressEvent(e); });
    }
    void focusInEvent(QFocusEvent *event) override
    {
        Base::focusInEvent(event);
        vaqFocusInEvent(event);
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        Base::focusOutEvent(event);
        vaqFocusOutEvent(event);
    }
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        Base::mouseDoubleClickEvent(event);
        vaqDoubleClick(event->position().toPoint());
    }
    // Double clicks on an inner widget (the line edit of a spin box) count as the edit's.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick && watched != this && watched->isWidgetType()) {
            auto *inner = static_cast<QWidget *>(watched);
            vaqDoubleClick(inner->mapTo(this, static_cast<QMouseEvent *>(event)->position().toPoint()));
        }
        return Base::eventFilter(watched, event);
    }
};

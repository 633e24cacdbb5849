#pragma once

#include "VaqEdit.h"

#include <QIcon>
#include <QLineEdit>
#include <QString>

#include <vector>

class QToolButton;

// Looks of a button inside a button edit.
enum class VaqEditButtonKind {
    Ellipsis,  // "…"
    Text,      // a caption ("F2")
    Glyph,     // a picture
    DownArrow, // a drop-down arrow
};

// How the edit checks what is typed.
enum class VaqEditMaskKind {
    Standard,      // no mask
    RegExprExtended, // the edit mask is a regular expression; text in quotes is literal
};

// A line edit with buttons at its right end (the platform's button edit). A click on a
// button, by mouse or through clickButton, goes through the edit's button-click path.
// Typed text can be forced to capitals and checked against a regular-expression mask.
class VaqButtonEdit : public VaqEdit<QLineEdit>
{
    Q_OBJECT
public:
    explicit VaqButtonEdit(QWidget *parent = nullptr);
    ~VaqButtonEdit() override;

    int buttonCount() const { return int(m_buttons.size()); }
    // Appends a visible ellipsis button; answers its index.
    int addButton();
    void clearButtons();
    QToolButton *button(int index) const;

    VaqEditButtonKind buttonKind(int index) const;
    QString buttonCaption(int index) const;
    bool buttonHasGlyph(int index) const;
    // Sets the look; caption and glyph are dropped unless the kind uses them.
    void setButtonKind(int index, VaqEditButtonKind kind, const QString &caption = QString(),
                       const QIcon &glyph = QIcon());
    // The button's own visible flag (it shows when the edit shows).
    bool isButtonVisible(int index) const;
    void setButtonVisible(int index, bool visible);
    void clickButton(int index) { vaqButtonClick(index); }

    bool upperCase() const { return m_upperCase; }
    void setUpperCase(bool value);
    VaqEditMaskKind maskKind() const { return m_maskKind; }
    void setMaskKind(VaqEditMaskKind value);
    QString editMask() const { return m_editMask; }
    void setEditMask(const QString &value);
    // The Qt pattern of a regular-expression mask (quoted text made literal).
    static QString maskPattern(const QString &mask);

    QVariant vaqDisplayValue() const override { return text(); }
    void vaqSetDisplayValue(const QVariant &value) override;
    void vaqRevertDisplay() override { setText(vaqEnterText()); }
    QString vaqEditText() const override { return text(); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Button
    {
        QToolButton *widget = nullptr;
        VaqEditButtonKind kind = VaqEditButtonKind::Ellipsis;
        bool visible = true;
    };
    const Button *at(int index) const;
    void layoutButtons();
    void updateValidator();

    std::vector<Button> m_buttons;
    bool m_upperCase = false;
    VaqEditMaskKind m_maskKind = VaqEditMaskKind::Standard;
    QString m_editMask;
};

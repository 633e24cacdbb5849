#pragma once

#include <QCheckBox>

// The program's check box: transparent, sizes itself; with FocusedBold it refits its width
// when it gains or loses the focus. A finger's size: a larger box, the box with its label
// cTouchHoeheCheckBox high, and a tap anywhere on it hits.
class TvaqcxCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit TvaqcxCheckBox(QWidget *parent = nullptr);
    explicit TvaqcxCheckBox(const QString &text, QWidget *parent = nullptr);

    bool FocusedBold() const { return FFocusBold; }
    // Also shows the text bold while the box has the focus (or not, for false).
    void SetFocusedBold(bool Value);

protected:
    bool hitButton(const QPoint &pos) const override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void applyFocusFont(bool focused);
    void fitWidth();

    bool FFocusBold = true;
    bool m_focusedStyleBold = false;
};

#include "TvaqcxCheckBox.h"

#include "log/VaqLog.h"
#include "toolkit/os/TvaqGuiFunctions.h"

#include <QFocusEvent>
#include <QStyle>
#include <QStyleOptionButton>

TvaqcxCheckBox::TvaqcxCheckBox(QWidget *parent) : QCheckBox(parent)
{
    setAutoFillBackground(false);
    TvaqGuiFunctions::SetTouchSize(this);
}

TvaqcxCheckBox::TvaqcxCheckBox(const QString &text, QWidget *parent) : TvaqcxCheckBox(parent)
{
    setText(text);
}

void TvaqcxCheckBox::SetFocusedBold(bool Value)
{
    auto track = siMain().trackMethod(QStringLiteral("TvaqcxCheckBox.SetFocusBold"));
    FFocusBold = Value;
    m_focusedStyleBold = Value;
    applyFocusFont(hasFocus());
}

void TvaqcxCheckBox::applyFocusFont(bool focused)
{
    QFont f = font();
    const bool bold = focused && m_focusedStyleBold;
    if (f.bold() != bold) {
        f.setBold(bold);
        setFont(f);
    }
}

bool TvaqcxCheckBox::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}

void TvaqcxCheckBox::focusInEvent(QFocusEvent *event)
{
    QCheckBox::focusInEvent(event);
    applyFocusFont(true);
    if (FFocusBold)
        fitWidth();
}

void TvaqcxCheckBox::focusOutEvent(QFocusEvent *event)
{
    QCheckBox::focusOutEvent(event);
    applyFocusFont(false);
    if (FFocusBold)
        fitWidth();
}

void TvaqcxCheckBox::fitWidth()
{
    if (!parentWidget())
        return;
    siMain().logMessage(QStringLiteral("TvaqcxCheckBox.SetSize ") + objectName());
    QStyleOptionButton option;
    initStyleOption(&option);
    const int indicator = style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this)
                          + style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, this);
    resize(fontMetrics().horizontalAdvance(text()) + 12 + indicator, height());
}

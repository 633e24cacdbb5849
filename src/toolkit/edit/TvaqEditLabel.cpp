/*
 * Keeps a label placed beside an edit by computing its geometry from the edit's. Most setters
 * store a value, then call FillLabel() to push text, alignment and colour into an existing label
 * and PaintLabel() to create, size and place it. Settings can be made before an edit is known,
 * because FillLabel() does nothing without a label and PaintLabel() creates none without oMaster.
 * FWidth holds a fixed width and FWidthAutoSize a measured one; a zero FWidth means the label
 * sizes itself.
 */
#include "TvaqEditLabel.h"

#include "log/VaqLog.h"
#include "toolkit/os/TvaqGuiFunctions.h"

#include <QFontMetrics>
#include <QPalette>

TvaqEditLabel::TvaqEditLabel(QWidget *owner) : QLabel(owner ? owner->parentWidget() : nullptr)
{
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    // Display texts come from server data: never read as markup.
    setTextFormat(Qt::PlainText);
    if (owner)
        setText(owner->objectName());
}

TvaqCustomEditLabel::TvaqCustomEditLabel() = default;

TvaqCustomEditLabel::~TvaqCustomEditLabel()
{
    freeLabel();
}

void TvaqCustomEditLabel::freeLabel()
{
    // The member is cleared before the delete, so code running during destruction finds no label.
    // If the parent widget already deleted it, the QPointer is null and the delete does nothing.
    TvaqEditLabel *label = oLabel;
    oLabel = nullptr;
    delete label;
}

int TvaqCustomEditLabel::measuredWidth() const
{
    if (!oLabel)
        return 0;
    return oLabel->fontMetrics().horizontalAdvance(FText) + 4;
}

void TvaqCustomEditLabel::setAlignment(Qt::Alignment value)
{
    FAlignment = value;
    FillLabel();
    PaintLabel();
}

void TvaqCustomEditLabel::setFontSize(int value)
{
    FFontSize = value;
    FillLabel();
    PaintLabel();
}

void TvaqCustomEditLabel::setMargin(int value)
{
    if (FMargin == value)
        return;
    FMargin = value;
    FillLabel();
    PaintLabel();
}

void TvaqCustomEditLabel::setPosition(TvaqcxLabelPos value)
{
    if (FPosition == value)
        return;
    FPosition = value;
    FillLabel();
    PaintLabel();
}

void TvaqCustomEditLabel::setUseMasterStyleController(bool value)
{
    if (FUseMasterStyleController == value)
        return;
    FUseMasterStyleController = value;
    FillLabel();
    PaintLabel();
}

void TvaqCustomEditLabel::setVisible(bool value)
{
    if (FVisible == value)
        return;
    FVisible = value;
    FillLabel();
    PaintLabel();
}

void TvaqCustomEditLabel::setEnabledWithMaster(bool value)
{
    FEnabledWithMaster = value;
}

void TvaqCustomEditLabel::setWidth(int value)
{
    if (FWidth == value)
        return;
    FWidth = value;
    // A positive width ends automatic sizing. Zero leaves the flag alone, as PaintLabel() measures
    // the text in that case anyway.
    if (value > 0)
        FAutoSize = false;
    FillLabel();
    PaintLabel();
}

void TvaqCustomEditLabel::setAutoSize(bool value)
{
    if (FAutoSize == value)
        return;
    FAutoSize = value;
    if (value) {
        FWidth = 0;
        if (oLabel)
            FWidthAutoSize = measuredWidth();
    } else {
        FWidthAutoSize = 0;
        // Freezes the current size: a text 56 wide measures 60 with the extra 4, and FWidth
        // becomes 60. Left at zero, the label would go on sizing itself.
        if (FWidth == 0 && oLabel)
            FWidth = measuredWidth();
    }
    FillLabel();
    PaintLabel();
}

void TvaqCustomEditLabel::setText(const QString &value)
{
    if (FText == value)
        return;
    FText = value;
    if (FWidth == 0 || FAutoSize) {
        if (oLabel)
            FWidthAutoSize = measuredWidth();
        if (FWidth == 0 && !FAutoSize)
            FAutoSize = true;
    }
    FillLabel();
    PaintLabel();
}

void TvaqCustomEditLabel::DoEnabled(bool bEnabled)
{
    if (FEnabledWithMaster && oLabel)
        oLabel->setEnabled(bEnabled);
}

void TvaqCustomEditLabel::DoVisibleChanged(bool AVisible)
{
    auto track = siMain().trackMethod(QStringLiteral("TvaqCustomEditLabel.DoVisibleChanged "));
    if (oLabel)
        oLabel->setVisible(AVisible);
}

void TvaqCustomEditLabel::FillLabel()
{
    if (!oLabel)
        return;
    oLabel->setAlignment(FAlignment | Qt::AlignVCenter);
    oLabel->setText(FText);
    if (!(FWidth == 0 || FAutoSize))
        oLabel->resize(TvaqGuiFunctions::GetRealVallue4CurrentPPI(FWidth, oLabel), oLabel->height());
    // Labels other than the leading caption are shown in blue.
    if (!IsVorLabel) {
        QPalette palette = oLabel->palette();
        palette.setColor(QPalette::WindowText, Qt::blue);
        oLabel->setPalette(palette);
    }
}

void TvaqCustomEditLabel::PaintLabel()
{
    if (!FVisible) {
        freeLabel();
        return;
    }
    QWidget *edit = oMaster;
    if (!edit)
        return;
    if (!oLabel) {
        oLabel = new TvaqEditLabel(edit);
        oLabel->setBuddy(edit);
        FillLabel();
    }
    TvaqEditLabel *label = oLabel;

    // The edit's size, in the unit the edit's font was given in (a pixel font has no point size).
    QFont font = label->font();
    const QFont editFont = edit->font();
    if (editFont.pixelSize() > 0)
        font.setPixelSize(editFont.pixelSize());
    else
        font.setPointSizeF(editFont.pointSizeF());
    label->setFont(font);
    // The position below is in the coordinates of the edit's parent, so the label has to move
    // along when the edit changes parent. setParent() hides a widget; the setVisible() at the end
    // shows it again.
    if (label->parentWidget() != edit->parentWidget())
        label->setParent(edit->parentWidget());

    // The width is measured here: texts are set before the label exists.
    const bool sizesItself = FWidth == 0 || FAutoSize;
    if (sizesItself)
        FWidthAutoSize = measuredWidth();
    const auto S = [label](int value) { return TvaqGuiFunctions::GetRealVallue4CurrentPPI(value, label); };
    const int width = sizesItself ? FWidthAutoSize : S(FWidth);
    // With the style controller the label follows the edit: an edit 24 high gives 22.
    const int height = FUseMasterStyleController ? edit->height() - 2 : label->sizeHint().height();
    label->resize(width, height);

    const QRect e = edit->geometry();
    int left = label->x();
    int top = label->y();
    switch (FPosition) {
    case lpLeft:
    case lpRight:
        // With an edit at x 100, 80 wide, a label 60 wide, margin 2 and no scaling, the left
        // position gives 100 - 60 - 2 = 38 and the right one 100 + 80 + 2 = 182.
        left = FPosition == lpLeft ? e.left() - width - S(FMargin) : e.left() + e.width() + FMargin;
        // A text edit gets its label at the first line; others have it centred, so heights 24 and
        // 14 put it 5 below the edit's top.
        top = edit->inherits("QTextEdit") ? e.top() + 1 : e.top() + (e.height() - height) / 2;
        break;
    case lpTop:
    case lpBottom:
        top = FPosition == lpTop ? e.top() - (height + FMargin) : e.top() + e.height() + FMargin;
        if (FAlignment & Qt::AlignRight)
            left = e.left() + e.width() - width - 1;
        else if (!(FAlignment & Qt::AlignHCenter))
            left = e.left() + 1;
        break;
    }
    label->move(left, top);
    // Asks for visibility relative to the parent. isVisible() is false while the form is not yet
    // shown and would hide the label explicitly.
    label->setVisible(edit->isVisibleTo(edit->parentWidget() ? edit->parentWidget() : edit));
}

TvaqVorEditLabel::TvaqVorEditLabel()
{
    IsVorLabel = true;
    FEnabledWithMaster = false;
}

#include "TvaqcxGroupBox.h"

TvaqcxGroupBox::TvaqcxGroupBox(QWidget *parent)
    : QGroupBox(parent)
{
    setTransparent(true);
}

TvaqcxGroupBox::TvaqcxGroupBox(const QString &title, QWidget *parent)
    : QGroupBox(title, parent)
{
    setTransparent(true);
}

TvaqPanel::TvaqPanel(QWidget *parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    setLineWidth(0);
    setContentsMargins(0, 0, 0, 0);
    setAutoFillBackground(false);
}

#include "TvaqcxLabel.h"

TvaqcxLabel::TvaqcxLabel(QWidget *parent)
    : QLabel(parent)
{
    setTransparent(true);
}

TvaqcxLabel::TvaqcxLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setTransparent(true);
}

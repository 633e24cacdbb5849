#include "TvaqTarnEditStyle.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

TvaqTarnEditStyle::TvaqTarnEditStyle(const QFont &font, const QColor &textColor)
    : m_font(font), m_textColor(textColor)
{
}

QColor TvaqTarnEditStyle::textColor() const
{
    return m_textColor.isValid() ? m_textColor : QApplication::palette().color(QPalette::WindowText);
}

void TvaqTarnEditStyle::apply(QWidget *widget) const
{
    if (!widget)
        return;
    widget->setFont(m_font);
    QPalette palette = widget->palette();
    const QColor color = textColor();
    // Disabled widgets keep the style's greyed text.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, color);
        palette.setColor(group, QPalette::Text, color);
    }
    widget->setPalette(palette);
}

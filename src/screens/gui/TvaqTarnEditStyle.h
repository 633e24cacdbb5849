#pragma once

#include <QColor>
#include <QFont>

class QWidget;

// Font and text colour that a screen gives to its edits and labels. An invalid colour stands
// for the palette's window-text colour.
class TvaqTarnEditStyle
{
public:
    TvaqTarnEditStyle(const QFont &font, const QColor &textColor = QColor());

    QFont font() const { return m_font; }
    // The text colour to paint with: the given one, or the application's window-text colour.
    QColor textColor() const;
    // Sets the widget's font and its text and window-text colours (enabled states only).
    void apply(QWidget *widget) const;

private:
    QFont m_font;
    QColor m_textColor;
};

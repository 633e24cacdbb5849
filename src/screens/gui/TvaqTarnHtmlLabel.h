#pragma once

#include <QLabel>
#include <QStringList>

// A label for small HTML texts (the header and the information panes), with CSS rules given
// to the whole text, e.g. the application's HtmlStyles "p{font-size:20px;}". The caller
// escapes every server text (QString::toHtmlEscaped) before it goes into the HTML.
class TvaqTarnHtmlLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TvaqTarnHtmlLabel(QWidget *parent = nullptr);

    QStringList styleRules() const { return m_rules; }
    void setStyleRules(const QStringList &rules);
    QString html() const { return m_html; }
    void setHtml(const QString &html);

private:
    void render();

    QStringList m_rules;
    QString m_html;
};

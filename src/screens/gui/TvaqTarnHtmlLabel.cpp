#include "TvaqTarnHtmlLabel.h"

TvaqTarnHtmlLabel::TvaqTarnHtmlLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::RichText);
    setWordWrap(true);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setAutoFillBackground(false);
}

void TvaqTarnHtmlLabel::setStyleRules(const QStringList &rules)
{
    m_rules = rules;
    render();
}

void TvaqTarnHtmlLabel::setHtml(const QString &html)
{
    m_html = html;
    render();
}

void TvaqTarnHtmlLabel::render()
{
    if (m_rules.isEmpty()) {
        setText(m_html);
        return;
    }
    setText(QStringLiteral("<html><head><style>%1</style></head><body>%2</body></html>")
                .arg(m_rules.join(QLatin1Char('\n')), m_html));
}

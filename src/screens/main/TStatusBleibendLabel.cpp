#include "TStatusBleibendLabel.h"

#include <QFontMetrics>
#include <QTextDocument>

namespace {

const QString cTrenner = QStringLiteral("   |   ");

QString Weitere(qsizetype AAnzahl)
{
    return AAnzahl > 0 ? QStringLiteral("   (+%1 weitere)").arg(AAnzahl) : QString();
}

QStringList NeuesteZuerst(const QStringList &ATexte)
{
    QStringList result;
    for (auto it = ATexte.crbegin(); it != ATexte.crend(); ++it)
        result.append(*it);
    return result;
}

// One line each: a detail on a line of its own follows after a space.
QStringList EinzeiligNeuesteZuerst(const QStringList &ATexte)
{
    QStringList result = NeuesteZuerst(ATexte);
    for (QString &text : result) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    }
    return result;
}

} // namespace

TStatusBleibendLabel::TStatusBleibendLabel(QWidget *AParent) : QLabel(AParent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setContentsMargins(6, 0, 6, 0);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    hide();
}

QString TStatusBleibendLabel::Zeile(const QStringList &ATexte, int ABreite,
                                    const std::function<int(const QString &)> &AWidth)
{
    const QStringList neueste = EinzeiligNeuesteZuerst(ATexte);
    for (qsizetype count = neueste.size(); count > 0; --count) {
        const QString zeile = neueste.first(count).join(cTrenner) + Weitere(neueste.size() - count);
        if (AWidth(zeile) <= ABreite)
            return zeile;
    }
    if (neueste.isEmpty())
        return QString();
    // Not even the newest fits whole: its head, marked, and the count.
    const QString weitere = Weitere(neueste.size() - 1);
    const QString &text = neueste.first();
    qsizetype lo = 0;
    qsizetype hi = text.size();
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (AWidth(text.left(mid) + QChar(0x2026) + weitere) <= ABreite)
            lo = mid;
        else
            hi = mid - 1;
    }
    return text.left(lo) + QChar(0x2026) + weitere;
}

void TStatusBleibendLabel::SetTexte(const QStringList &ATexte)
{
    FTexte = ATexte;
    setToolTip(FTexte.isEmpty() ? QString()
                                : Qt::convertFromPlainText(NeuesteZuerst(FTexte).join(QLatin1Char('\n')),
                                                           Qt::WhiteSpaceNormal));
    setVisible(!FTexte.isEmpty());
    ShowZeile();
    updateGeometry();
}

QSize TStatusBleibendLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const QString alle = EinzeiligNeuesteZuerst(FTexte).join(cTrenner);
    return {fontMetrics().horizontalAdvance(alle) + margins.left() + margins.right() + 2,
            QLabel::sizeHint().height()};
}

QSize TStatusBleibendLabel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

void TStatusBleibendLabel::resizeEvent(QResizeEvent *AEvent)
{
    QLabel::resizeEvent(AEvent);
    ShowZeile();
}

void TStatusBleibendLabel::ShowZeile()
{
    const QFontMetrics metrics = fontMetrics();
    setText(Zeile(FTexte, contentsRect().width(), [&metrics](const QString &AText) {
        return metrics.horizontalAdvance(AText);
    }));
}

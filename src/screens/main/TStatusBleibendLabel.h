#pragma once

#include <QLabel>
#include <QStringList>

#include <functional>

// The lasting infos in the status line, in bold: the newest first, as many whole as its width
// holds, then the count of the others ("(+2 weitere)"); a newest text too long even alone is
// cut with "…" before the count. Its tool tip holds them all, newest first. It asks for the
// width of all texts and needs none, so it never widens the window; the status line gives it
// the room the status text does not need.
class TStatusBleibendLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TStatusBleibendLabel(QWidget *AParent = nullptr);

    // Oldest first; hidden while there is none.
    void SetTexte(const QStringList &ATexte);
    QStringList Texte() const { return FTexte; }

    // The line for ATexte (oldest first) in ABreite, measured by AWidth.
    static QString Zeile(const QStringList &ATexte, int ABreite, const std::function<int(const QString &)> &AWidth);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    void ShowZeile();

    QStringList FTexte;
};

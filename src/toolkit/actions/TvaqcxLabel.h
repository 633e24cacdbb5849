#pragma once

#include <QLabel>

// A label that is transparent unless told otherwise.
class TvaqcxLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(bool Transparent READ Transparent WRITE setTransparent)

public:
    explicit TvaqcxLabel(QWidget *parent = nullptr);
    explicit TvaqcxLabel(const QString &text, QWidget *parent = nullptr);

    bool Transparent() const { return !autoFillBackground(); }
    void setTransparent(bool value) { setAutoFillBackground(!value); }
};

class TvaqLabel : public TvaqcxLabel
{
    Q_OBJECT

public:
    using TvaqcxLabel::TvaqcxLabel;
};

#pragma once

#include <QFrame>
#include <QGroupBox>

// A group box that is transparent unless told otherwise.
class TvaqcxGroupBox : public QGroupBox
{
    Q_OBJECT
    Q_PROPERTY(bool Transparent READ Transparent WRITE setTransparent)

public:
    explicit TvaqcxGroupBox(QWidget *parent = nullptr);
    explicit TvaqcxGroupBox(const QString &title, QWidget *parent = nullptr);

    bool Transparent() const { return !autoFillBackground(); }
    void setTransparent(bool value) { setAutoFillBackground(!value); }
};

// A plain container: no caption, no frame, no border, transparent.
class TvaqPanel : public QFrame
{
    Q_OBJECT

public:
    explicit TvaqPanel(QWidget *parent = nullptr);
};

#pragma once

#include <QBasicTimer>
#include <QWidget>

// A row of dots in which a highlighted dot runs from left to right while active.
class ActivityIndicator : public QWidget
{
    Q_OBJECT

public:
    explicit ActivityIndicator(QWidget *AParent = nullptr);

    void start();
    void stop();
    bool isActive() const { return FTimer.isActive(); }

    static constexpr int DotCount = 5;
    static constexpr int IntervalMs = 120;

    QSize sizeHint() const override { return QSize(48, 24); }

protected:
    void paintEvent(QPaintEvent *AEvent) override;
    void timerEvent(QTimerEvent *AEvent) override;

private:
    QBasicTimer FTimer;
    int FCurrent = 0;
};

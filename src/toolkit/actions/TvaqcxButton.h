#pragma once

#include <QPointer>
#include <QPushButton>
#include <QString>

class QAction;

// A push button with four free cargo strings, optionally bound to an action:
// it then shows the action's caption, icon, hint, enabled and visible state,
// and a click triggers the action.
class TvaqcxButton : public QPushButton
{
    Q_OBJECT

public:
    explicit TvaqcxButton(QWidget *parent = nullptr);

    QString vaqCargo;
    QString vaqCargo1;
    QString vaqCargo2;
    QString vaqCargo3;

    QAction *action() const { return m_action; }
    void setAction(QAction *action);

private:
    void syncFromAction();

    QPointer<QAction> m_action;
    QMetaObject::Connection m_changed;
};

// The button class of the forms.
class TvaqButton : public TvaqcxButton
{
    Q_OBJECT

public:
    using TvaqcxButton::TvaqcxButton;
};

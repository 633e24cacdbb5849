#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QAction;

// The list of a form's actions. It does not own them (the form does).
//
// Forms build their actions in code, so there is no loading from a stream:
// a form calls Loaded() once after it has added its actions. While the list
// exists it updates its actions whenever the event loop runs idle.
class TvaqActionList : public QObject
{
    Q_OBJECT

public:
    explicit TvaqActionList(QObject *owner = nullptr);

    void addAction(QAction *action);
    void removeAction(QAction *action);
    QList<QAction *> actions() const;

    // End of set-up: an action with an empty hint takes its caption as hint;
    // each of our actions loads its security flag.
    virtual void Loaded();

    // Raises OnExecute; answers whether a handler took the action.
    virtual bool ExecuteAction(QAction *action);
    void CfgSicherheit() {}
    // The hint rule of Loaded alone.
    void LoadvaqSecurity();

    // Runs the update of every action of ours (also called when idle).
    void UpdateActions();

Q_SIGNALS:
    void OnExecute(QAction *action, bool *handled);

private:
    void applyHintRule();

    QList<QPointer<QAction>> m_actions;
};

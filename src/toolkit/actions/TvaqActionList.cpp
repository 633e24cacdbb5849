#include "TvaqActionList.h"

#include "TvaqAction.h"

#include <QAbstractEventDispatcher>

TvaqActionList::TvaqActionList(QObject *owner)
    : QObject(owner)
{
    // Stands in for the platform's idle-time update of actions.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TvaqActionList::UpdateActions);
}

void TvaqActionList::addAction(QAction *action)
{
    if (action && !actions().contains(action))
        m_actions.append(action);
}

void TvaqActionList::removeAction(QAction *action)
{
    m_actions.removeAll(action);
}

QList<QAction *> TvaqActionList::actions() const
{
    QList<QAction *> result;
    for (const QPointer<QAction> &action : m_actions) {
        if (action)
            result.append(action.data());
    }
    return result;
}

void TvaqActionList::Loaded()
{
    applyHintRule();
    for (QAction *action : actions()) {
        if (auto *own = qobject_cast<TvaqAction *>(action))
            own->LoadvaqSecurity();
    }
}

bool TvaqActionList::ExecuteAction(QAction *action)
{
    bool handled = false;
    Q_EMIT OnExecute(action, &handled);
    return handled;
}

void TvaqActionList::LoadvaqSecurity()
{
    applyHintRule();
}

void TvaqActionList::applyHintRule()
{
    for (QAction *action : actions()) {
        if (TvaqAction::hintOf(action).isEmpty())
            TvaqAction::setHintOf(action, action->text());
    }
}

void TvaqActionList::UpdateActions()
{
    for (QAction *action : actions()) {
        if (auto *own = qobject_cast<TvaqAction *>(action))
            own->Update();
    }
}

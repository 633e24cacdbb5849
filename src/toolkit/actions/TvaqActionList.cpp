#include "TvaqActionList.h"

#include "TvaqAction.h"

#include <QAbstractEventDispatcher>
#include <QDynamicPropertyChangeEvent>

TvaqActionList::TvaqActionList(QObject *owner)
    : QObject(owner)
{
    // Stands in for the platform's idle-time update of actions.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TvaqActionList::UpdateActions);
}

void TvaqActionList::addAction(QAction *action)
{
    if (!action || actions().contains(action))
        return;
    m_actions.append(action);
    action->installEventFilter(this); // follows changes of its image index
    applyImage(action);
}

void TvaqActionList::removeAction(QAction *action)
{
    if (m_actions.removeAll(action) > 0)
        action->removeEventFilter(this);
}

void TvaqActionList::setImages(const QList<QIcon> &images)
{
    m_images = images;
    for (QAction *action : actions())
        applyImage(action);
}

void TvaqActionList::applyImage(QAction *action) const
{
    if (m_images.isEmpty())
        return;
    const int index = TvaqAction::imageIndexOf(action);
    action->setIcon(index >= 0 && index < m_images.size() ? m_images.at(index) : QIcon());
}

bool TvaqActionList::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::DynamicPropertyChange
        && static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName() == TvaqAction::ImageIndexProperty) {
        if (auto *action = qobject_cast<QAction *>(watched))
            applyImage(action);
    }
    return QObject::eventFilter(watched, event);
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

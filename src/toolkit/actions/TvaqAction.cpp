#include "TvaqAction.h"

#include <QMetaMethod>

TvaqAction::TvaqAction(QObject *owner)
    : QAction(owner)
{
}

TvaqAction::TvaqAction(const QString &caption, QObject *owner)
    : QAction(caption, owner)
{
}

void TvaqAction::setvaqEnabled(bool value)
{
    FvaqEnabled = value;
    if (!FvaqUseDefaultEnabled)
        applyEnabled();
}

void TvaqAction::LoadvaqSecurity()
{
    FvaqSecurityEnabled = true;
}

QString TvaqAction::hintOf(const QAction *action)
{
    return action ? action->statusTip() : QString();
}

void TvaqAction::setHintOf(QAction *action, const QString &hint)
{
    if (!action)
        return;
    action->setStatusTip(hint);
    action->setToolTip(hint);
}

int TvaqAction::imageIndexOf(const QAction *action)
{
    bool ok = false;
    const int index = action ? action->property(ImageIndexProperty).toInt(&ok) : -1;
    return ok ? index : -1;
}

void TvaqAction::setImageIndexOf(QAction *action, int index)
{
    if (action)
        action->setProperty(ImageIndexProperty, index);
}

bool TvaqAction::Update()
{
    bool handled = false;
    if (isSignalConnected(QMetaMethod::fromSignal(&TvaqAction::OnUpdate))) {
        Q_EMIT OnUpdate(this);
        handled = true;
    }
    if (!FvaqUseDefaultEnabled)
        applyEnabled();
    return handled;
}

void TvaqAction::applyEnabled()
{
    setEnabled(FvaqEnabled && FvaqSecurityEnabled);
}

#include "TvaqcxButton.h"

#include "TvaqAction.h"

#include <QAction>

TvaqcxButton::TvaqcxButton(QWidget *parent)
    : QPushButton(parent)
{
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] {
        if (m_action && m_action->isEnabled())
            m_action->trigger();
    });
}

void TvaqcxButton::setAction(QAction *action)
{
    if (m_action == action)
        return;
    disconnect(m_changed);
    m_action = action;
    if (!action)
        return;
    m_changed = connect(action, &QAction::changed, this, &TvaqcxButton::syncFromAction);
    syncFromAction();
}

void TvaqcxButton::syncFromAction()
{
    if (!m_action)
        return;
    setText(m_action->text());
    setIcon(m_action->icon());
    setToolTip(TvaqAction::hintOf(m_action));
    setCheckable(m_action->isCheckable());
    if (m_action->isCheckable())
        setChecked(m_action->isChecked());
    setEnabled(m_action->isEnabled());
    // A button without a parent would turn into a window of its own.
    if (parentWidget() || !m_action->isVisible())
        setVisible(m_action->isVisible());
}

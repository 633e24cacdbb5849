#include "TvaqcxRadioGroup.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

TvaqcxRadioGroup::TvaqcxRadioGroup(QWidget *parent)
    : QGroupBox(parent), m_group(new QButtonGroup(this)), m_layout(new QVBoxLayout(this))
{
    connect(m_group, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            Q_EMIT itemIndexChanged(itemIndex());
    });
}

void TvaqcxRadioGroup::setItems(const QStringList &captions)
{
    const auto buttons = m_group->buttons();
    for (QAbstractButton *button : buttons) {
        m_group->removeButton(button);
        delete button;
    }
    for (int i = 0; i < captions.size(); ++i) {
        auto *button = new QRadioButton(captions.at(i), this);
        m_group->addButton(button, i);
        m_layout->addWidget(button);
    }
}

QStringList TvaqcxRadioGroup::items() const
{
    QStringList captions;
    const auto buttons = m_group->buttons();
    for (QAbstractButton *button : buttons)
        captions << button->text();
    return captions;
}

int TvaqcxRadioGroup::itemIndex() const
{
    return m_group->checkedId();
}

void TvaqcxRadioGroup::setItemIndex(int index)
{
    if (QAbstractButton *button = m_group->button(index)) {
        button->setChecked(true);
        return;
    }
    if (QAbstractButton *checked = m_group->checkedButton()) {
        m_group->setExclusive(false);
        checked->setChecked(false);
        m_group->setExclusive(true);
        Q_EMIT itemIndexChanged(-1);
    }
}

QString TvaqcxRadioGroup::vaqGetSelectedCaption() const
{
    QAbstractButton *checked = m_group->checkedButton();
    return checked ? checked->text() : QString();
}

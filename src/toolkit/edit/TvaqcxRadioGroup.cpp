/*
 * Keeps one radio button per caption in a button group, where a button's id is its item index, and
 * lays them out in a grid. Building the items or changing the column count both end in
 * placeButtons, which works out every cell from that id. Selection is read from and written to the
 * group, whose toggles are turned into itemIndexChanged.
 */
#include "TvaqcxRadioGroup.h"

#include "toolkit/os/TvaqGuiFunctions.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

#include <algorithm>

TvaqcxRadioGroup::TvaqcxRadioGroup(QWidget *parent)
    : QGroupBox(parent), m_group(new QButtonGroup(this)), m_layout(new QGridLayout(this))
{
    connect(m_group, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        // Moving the selection toggles two buttons, off and on; reporting just the checked one
        // gives a single signal.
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
        TvaqGuiFunctions::SetTouchSize(button);
        m_group->addButton(button, i);
    }
    placeButtons();
}

void TvaqcxRadioGroup::setColumns(int columns)
{
    m_columns = std::max(1, columns);
    placeButtons();
}

void TvaqcxRadioGroup::placeButtons()
{
    const auto buttons = m_group->buttons();
    // Rounds up: 7 buttons in 3 columns give (7 + 2) / 3 = 3 rows, so id 5 lands in row 2, column
    // 1.
    const int rows = std::max(1, int((buttons.size() + m_columns - 1) / m_columns));
    for (QAbstractButton *button : buttons) {
        const int id = m_group->id(button);
        m_layout->removeWidget(button);
        m_layout->addWidget(button, id % rows, id / rows);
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
        // An exclusive group won't let its checked button be unchecked, so exclusivity is lifted
        // briefly. The toggle handler ignores unchecking, hence the explicit -1 below.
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

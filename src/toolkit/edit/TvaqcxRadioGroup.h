#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QGridLayout;

// A group of radio buttons, one per item; item index -1 when none is selected. The buttons
// are a finger's size.
class TvaqcxRadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit TvaqcxRadioGroup(QWidget *parent = nullptr);

    void setItems(const QStringList &captions);
    // Items are laid out in this many columns, filled top to bottom (1 by default).
    int columns() const { return m_columns; }
    void setColumns(int columns);
    QStringList items() const;
    int itemIndex() const;
    void setItemIndex(int index); // out of range: no item selected

    // Caption of the selected item; empty when none is selected.
    QString vaqGetSelectedCaption() const;

Q_SIGNALS:
    void itemIndexChanged(int index);

private:
    void placeButtons();

    QButtonGroup *m_group;
    QGridLayout *m_layout;
    int m_columns = 1;
};

#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QVBoxLayout;

// A group of radio buttons, one per item; item index -1 when none is selected.
class TvaqcxRadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit TvaqcxRadioGroup(QWidget *parent = nullptr);

    void setItems(const QStringList &captions);
    QStringList items() const;
    int itemIndex() const;
    void setItemIndex(int index); // out of range: no item selected

    // Caption of the selected item; empty when none is selected.
    QString vaqGetSelectedCaption() const;

Q_SIGNALS:
    void itemIndexChanged(int index);

private:
    QButtonGroup *m_group;
    QVBoxLayout *m_layout;
};

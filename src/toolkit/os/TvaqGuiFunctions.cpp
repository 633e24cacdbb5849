/*
 * Helps controls fit the screen and a finger: it scales sizes, tells whether an owner's window is
 * visible, and sets minimum touch sizes.
 */
#include "TvaqGuiFunctions.h"

#include "os/VaqScreenScale.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QMessageBox>
#include <QStyledItemDelegate>
#include <QWidget>

#include <algorithm>

namespace {

// Rows of a drop-down list a finger can hit.
class TouchRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(AOption, AIndex);
        // Only raises the height: a row of 22 becomes 40, one of 52 stays 52.
        size.setHeight(std::max(size.height(), cTouchHoehe));
        return size;
    }
};

constexpr int cTouchBreiteDialogButton = 120;
constexpr int cTouchKaestchen = 24;

} // namespace

int TvaqGuiFunctions::GetRealVallue4CurrentPPI(int AValue, const QWidget *AControl)
{
    if (!AControl)
        return AValue;
    return vaqScaleForPpi(AValue, AControl->logicalDpiX());
}

bool TvaqGuiFunctions::IsOwnerFormVisible(const QObject *AControl)
{
    if (!AControl)
        return false;
    // Looks at the parent, not the control itself, so a top-level widget without a parent gives
    // false too.
    const auto *owner = qobject_cast<const QWidget *>(AControl->parent());
    if (!owner)
        return false;
    return owner->window()->isVisible();
}

void TvaqGuiFunctions::SetTouchSize(QAbstractButton *ACheckOrRadio)
{
    ACheckOrRadio->setMinimumHeight(cTouchHoeheCheckBox);
    // One arg call fills both %1 places, which keeps the box square.
    ACheckOrRadio->setStyleSheet(
        QStringLiteral("QCheckBox::indicator, QRadioButton::indicator { width: %1px; height: %1px; }").arg(cTouchKaestchen));
}

void TvaqGuiFunctions::SetTouchSize(QComboBox *ACombo)
{
    ACombo->setMinimumHeight(cTouchHoehe);
    // The combo box is the delegate's parent and so deletes it.
    ACombo->setItemDelegate(new TouchRowDelegate(ACombo));
}

void TvaqGuiFunctions::SetTouchSize(QMessageBox &ABox)
{
    // Reaches only buttons already in the box, so add them first.
    for (QAbstractButton *button : ABox.buttons())
        button->setMinimumSize(cTouchBreiteDialogButton, cTouchHoehe);
}

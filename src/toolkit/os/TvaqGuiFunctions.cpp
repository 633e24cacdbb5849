#include "TvaqGuiFunctions.h"

#include "os/VaqScreenScale.h"

#include <QWidget>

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
    const auto *owner = qobject_cast<const QWidget *>(AControl->parent());
    if (!owner)
        return false;
    return owner->window()->isVisible();
}

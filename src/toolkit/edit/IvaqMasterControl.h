#pragma once

#include <QString>

class QWidget;

// What a lookup edit offers to the look-up that fills it: focus, shown text and key.
class IvaqMasterControl
{
public:
    virtual ~IvaqMasterControl() = default;
    virtual bool CanFocusControl() const = 0;
    virtual QWidget *GetWinControl() = 0;
    virtual bool HasFocus() const = 0;
    virtual QString GetTextToShow() const = 0;
    virtual int GetValueID() const = 0;
    // Marks the edit as modified since it was entered.
    virtual void SetModifiedAfterEnter() = 0;
    virtual void SetTextToShow(const QString &AText) = 0;
    virtual void SetValueID(int AValue) = 0;
    virtual void DoEnter() = 0;
    virtual void ForceFocus() = 0;
    virtual bool IsOwnerFormVisible() = 0;
    virtual bool GetReadOnly() const = 0;
    virtual void SelectAll() = 0;
    virtual void SetFocus() = 0;
    virtual void SetTextToShowSilent(const QString &AText) = 0;
};

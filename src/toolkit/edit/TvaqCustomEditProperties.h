#pragma once

#include <QChar>
#include <QString>
#include <QVariant>
#include <Qt>

class QObject;
class QWidget;

// The behaviour object every program edit carries. The edit calls it at fixed points of its
// key, mouse, focus and validation processing (see VaqEdit.h); the edit owns it.
//
// Key is a Qt::Key code (0 = swallowed), Shift the keyboard modifiers. A character of
// KeyPress set to QChar() means no character.
class TvaqCustomEditProperties
{
public:
    TvaqCustomEditProperties() = default;
    virtual ~TvaqCustomEditProperties() = default;
    TvaqCustomEditProperties(const TvaqCustomEditProperties &) = delete;
    TvaqCustomEditProperties &operator=(const TvaqCustomEditProperties &) = delete;

    virtual void DoButtonClick(QObject *Sender, int AButtonIndex) = 0;
    virtual void DoDblClick() = 0;
    virtual void DoExit() = 0;
    virtual void DoKey(int &Key, Qt::KeyboardModifiers Shift) = 0;
    virtual void DoKeyDown(int &Key, Qt::KeyboardModifiers Shift) = 0;
    virtual void DoOnValidate(QVariant &ADisplayValue, QString &AErrorText, bool &AError) = 0;
    virtual void DoReadOnlyChanged(bool AReadOnly) = 0;
    virtual void KeyPress(QChar &Key) = 0;
    virtual void SetMasterControl(QWidget *AControl) = 0;
};

#pragma once

#include "screens/framework/TBaseFrame.h"

#include <QString>

// The on-screen number pad: 15 buttons that type into the focused control as the keyboard
// does (digits, "-", ",", "CL" Escape, "<" Backspace, "OK" Enter). The buttons never take
// the focus, so the key reaches the edit that had it; the main form's key preview sees the
// keys too.
class TvaqNumblockFrame : public TBaseFrame
{
    Q_OBJECT

public:
    // A key as typed: Qt key, modifiers and text.
    struct TNumblockKey
    {
        int Key = 0;
        Qt::KeyboardModifiers Modifiers;
        QString Text;
    };
    // The key of a button's virtual-key code (its Tag): 48-57 digits, 109 numeric-pad minus,
    // 188 comma, 27 Escape, 8 Backspace, 13 Enter; Key 0 for any other code.
    static TNumblockKey KeyOfVirtualKey(int AVirtualKey);

    explicit TvaqNumblockFrame(QWidget *AOwner = nullptr);

private:
    // Sends a press and a release of the button's key to the focused control, with the pad
    // disabled meanwhile (and enabled again in any case).
    void btnNumBlockClick(QObject *Sender);
};

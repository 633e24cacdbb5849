#pragma once

class QAbstractButton;
class QComboBox;
class QMessageBox;
class QObject;
class QWidget;

// The least height of a control a finger taps on the terminal; a check box counts with its label.
inline constexpr int cTouchHoehe = 40;
inline constexpr int cTouchHoeheCheckBox = 32;

// Sizes scaled to the screen and the visibility of a control's form.
class TvaqGuiFunctions
{
public:
    // AValue, designed for 96 pixels per inch, at the control's logical
    // pixels per inch (unchanged for a null control).
    static int GetRealVallue4CurrentPPI(int AValue, const QWidget *AControl);

    // False for null and for a control that no widget owns (a data
    // module, say); otherwise whether the window holding it is visible.
    static bool IsOwnerFormVisible(const QObject *AControl);

    // A finger's size: a check box or radio button with a larger box, cTouchHoeheCheckBox high.
    static void SetTouchSize(QAbstractButton *ACheckOrRadio);
    // The combo box and the rows of its drop-down list cTouchHoehe high.
    static void SetTouchSize(QComboBox *ACombo);
    // The dialog's buttons cTouchHoehe high and wide enough to hit.
    static void SetTouchSize(QMessageBox &ABox);
};

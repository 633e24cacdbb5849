#pragma once

#include "screens/framework/TDimmerForm.h"

class TvaqAction;
class TvaqcxButton;
class TvaqcxLabel;

// The error overlay: a message in large red letters and an "OK" button, above the dimmer.
// A second Display(true) while it shows replaces the text and the kept handler.
class TvaqTarnFehlerMeldungForm : public TDimmerForm
{
    Q_OBJECT

public:
    explicit TvaqTarnFehlerMeldungForm(QWidget *AOwner);

    using TDimmerForm::Display;
    // Keeps ADisplayHandler for "OK", runs the dimmer's Display with the first two and,
    // when showing, shows AMeldungstext (as plain text).
    void Display(bool AShowDimmerForm, const TDisplayHandler &ADisplayHandler, const QString &AMeldungstext);

    TvaqcxLabel *lblMeldungstext = nullptr;
    TvaqcxButton *btnOk = nullptr;
    // "OK": the kept handler with false, then close.
    TvaqAction *actOk = nullptr;

protected:
    int OverlayLevel() const override { return 1; }

private:
    void actOkExecute();

    TDisplayHandler FDisplayHandler;
};

#pragma once

// Modal popups: the base (624 x 441, a close button only, centred on the active window,
// keeping its own placement) and the read-only text popup.

#include "toolkit/forms/TvaqIndividualForm.h"

#include <QString>

#include <memory>

class DataSource;
class QEventLoop;
class TvaqcxDBRichEdit;

class TFormPopupBase : public TvaqIndividualForm
{
    Q_OBJECT

public:
    enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };

    // Keeps its placement in the registry of the global application object's registry
    // settings (none without an application object).
    explicit TFormPopupBase(QWidget *AOwner = nullptr);
    ~TFormPopupBase() override;

    // True in the base; a popup that cannot be shown answers false.
    virtual bool DoAfterCreate() { return true; }

    // Shows the popup modally and returns its modal result once it is closed (closing it
    // without a result gives mrCancel).
    int ShowModal();
    int ModalResult() const { return FModalResult; }
    // Sets the result and closes the popup.
    void setModalResult(int AResult);

protected:
    void closeEvent(QCloseEvent *AEvent) override;
    void hideEvent(QHideEvent *AEvent) override;

private:
    int FModalResult = mrNone;
    QEventLoop *FModalLoop = nullptr;
};

// Shows a text field of the current row of a data source, read-only, as plain text.
class TTarnPopupMemoForm : public TFormPopupBase
{
    Q_OBJECT

public:
    explicit TTarnPopupMemoForm(QWidget *AOwner = nullptr);

    TvaqcxDBRichEdit *edtMemo = nullptr;

    // Makes a TPopup with no owner, sets its caption, answers 0 when DoAfterCreate refuses,
    // else binds the memo to the field and returns the modal result. The popup is freed in
    // every case.
    template <class TPopup = TTarnPopupMemoForm>
    static int StartPopup(const QString &ACaption, DataSource *ADataSoucre, const QString &AFieldName)
    {
        return RunPopup(std::make_unique<TPopup>(nullptr), ACaption, ADataSoucre, AFieldName);
    }

private:
    static int RunPopup(std::unique_ptr<TTarnPopupMemoForm> APopup, const QString &ACaption,
                        DataSource *ADataSoucre, const QString &AFieldName);
};

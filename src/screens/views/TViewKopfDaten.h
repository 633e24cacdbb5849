#pragma once

#include "screens/framework/TvaqTarnBaseView.h"

#include <QPointer>

class TBelegInfoFrame;
class TvaqActionList;
class TvaqAction;
class TvaqcxButton;
class TvaqTarnModelBelege;

// The head of a document: its three info texts over the whole view, the third one editable
// and saved on the server ("Speichern": only a text that differs from the one last loaded or
// saved), or a failed save's edit dropped ("Verwerfen").
// Shown by the positions view with a TvaqTarnCargoParamsKopfDaten carrying the documents
// model; every show takes the model and the texts anew.
class TViewKopfDaten : public TvaqTarnBaseViewWithSidebar
{
    Q_OBJECT

public:
    TViewKopfDaten(QWidget *AOwner, TvaqTarnApplGui *AvaqTarnApplGui);

    TBelegInfoFrame *BelegInfoFrame1 = nullptr;
    TvaqActionList *alKopfDaten = nullptr;
    TvaqAction *actSpeichern = nullptr; // "Speichern", image 2
    TvaqAction *actVerwerfen = nullptr; // "Verwerfen", image 3
    TvaqcxButton *btnPosSpeichern = nullptr;
    TvaqcxButton *btnPosAbbrechen = nullptr;

    // Whether two texts are the same apart from their line ends (CR LF, CR or LF).
    static bool SameText(const QString &A, const QString &B);
    // The text with CR LF line ends, as the server keeps the info texts.
    static QString WithCrLf(const QString &AText);

protected:
    // The model's TextAuftrag (empty without a model).
    QString GetMainSubHeaderText() const override;
    // With a head cargo: the model and the three texts; reRechts editable.
    void OnViewShow(const TvaqTarnCargoParmsPtr &ACargoParams, bool &AAutoNotify) override;
    // Leaving with the head still in edit after a failed save drops that edit.
    void GetCargoParams4LastView(TvaqTarnCargoParmsPtr &ACargoParams) override;

private:
    void actSpeichernExecute();
    void actVerwerfenExecute();
    void KopfAbbrechen();

    QPointer<TvaqTarnModelBelege> FBelegModel; // not owned
    // The head is in edit from a save of this view that the server refused.
    bool FKopfInEdit = false;
    // The third text as last loaded or saved.
    QString FGespeichert;
};

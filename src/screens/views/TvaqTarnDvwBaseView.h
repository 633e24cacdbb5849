#pragma once

#include "screens/framework/TvaqTarnBaseView.h"

#include <QStringList>

#include <functional>
#include <memory>

class GridColumn;
class QLabel;
class GridView;
class PaneSplitter;
class TableItemModel;
class TvaqAction;
class TvaqActionList;
class TvaqButton;
class TvaqFileViewer;
class TvaqTarnDvwModel;

// The document files of a business case or an article, from the shared document-file model:
// the list ("Bezeichnung", "Datum", "öffnen"), the preview pane "Vorschau" (closed at every
// show; opening it prepares local copies of all listed files, then the current row's copy is
// shown at every row change; leaving the view stops the preparation) and "Datei hinzufügen"
// (the list is loaded again after every batch) and "Foto hinzufügen", both only while the
// list is read from the server (after a failed load they are off and lblListeNichtGelesen
// says so). "öffnen" (also
// Space on a row) downloads the file into the private temporary folder and opens it with its
// associated program.
//
// A subclass sets the model's DvwDatenTyp and DvwCurrentDaten from its cargo after the base
// show steps, then calls LadeListe.
class TvaqTarnDvwBaseView : public TvaqTarnBaseView
{
    Q_OBJECT

public:
    TvaqTarnDvwBaseView(QWidget *AOwner, TvaqTarnApplGui *AvaqTarnApplGui);
    ~TvaqTarnDvwBaseView() override;

    TvaqcxGroupBox *gbFunktionen = nullptr;
    TvaqButton *vaqButton1 = nullptr; // actAddFile
    TvaqButton *vaqButton2 = nullptr; // actAddFoto
    QLabel *lblListeNichtGelesen = nullptr; // shown while adding is off after a failed load
    TvaqcxGroupBox *gbDateien = nullptr;
    GridView *tvDvw = nullptr;
    GridColumn *tvDvw_dv_bez = nullptr;
    GridColumn *tvDvw_dv_datum = nullptr;
    GridColumn *tvDvw_ActDVWAnzeigen = nullptr;
    TvaqcxGroupBox *gbVorschau = nullptr;
    TvaqFileViewer *vaqFileViewer = nullptr;
    PaneSplitter *cxSplitter1 = nullptr;
    TvaqActionList *alMain = nullptr;
    TvaqAction *actAddFile = nullptr;
    TvaqAction *actAddFoto = nullptr;
    TvaqAction *actOpenDvwFile = nullptr;

    // What the view says while the list could not be read and adding is off.
    static const QString cDateilisteNichtGelesen;

    // The open-file dialog: the chosen files, none when it was cancelled. Tests set their own.
    std::function<QStringList(QWidget *AParent)> OpenDialog;

protected:
    // The model's SubHeaderText.
    QString GetMainSubHeaderText() const override;
    // The preview pane closed and emptied, the model's row changes bound to this view.
    void OnViewShow(const TvaqTarnCargoParmsPtr &ACargoParams, bool &AAutoNotify) override;
    // The model's row changes unbound, its preview preparation stopped.
    void GetCargoParams4LastView(TvaqTarnCargoParmsPtr &ACargoParams) override;

    // Loads the list of the model's current data; then the grid's defaults and layout, then
    // the show is finished. With nothing to load (no model, DvwDatenTyp dtUnknown) the show
    // is finished at once.
    void LadeListe(bool &AAutoNotify);

    static TvaqTarnDvwModel *Model();

    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void BindModel(TvaqTarnDvwModel *AModel);
    void ListeGeladen();
    // Adding on when a load (AGeladen) has read the list, else off; the notice after a failed load.
    void ZeigeListenStand(bool AGeladen);
    void OnDvwAfterScroll();
    void actAddFileExecute();
    void DateienHinzugefuegt();
    void actAddFotoExecute();
    void actOpenDvwFileExecute();
    void cxSplitter1AfterOpen();

    std::unique_ptr<TableItemModel> dsoDvw;
    // Counts shows and closes; a completion of an older one is dropped.
    quint64 FShowGeneration = 0;
    // Between a show and the view's close.
    bool FShown = false;
};

#pragma once

#include "barcode/TvaqEAN128.h"
#include "screens/framework/TvaqTarnBaseView.h"

#include <memory>

class QStackedWidget;
class TFrameBestandsInfoArtikel;
class TFrameBestandsinfoLagerort;
class TFrameLagerAuswahl;
class TvaqAction;
class TvaqcxTextEdit;

// The stock overview: where an article lies, and what lies in a storage location or place.
// The typed or scanned search is decoded and shows either the article's stock
// (TFrameBestandsInfoArtikel) or the location's (TFrameBestandsinfoLagerort) in the data
// area; "LO-Auswahl" offers the locations to pick one instead of scanning it. From a stock
// row the frames open a transfer or, from the location's list, the overview of that row's
// article; coming back repeats the search at the row left.
class TViewLagerUebersicht : public TvaqTarnBaseView
{
    Q_OBJECT

public:
    // What a decoded search asks for.
    struct TSuche
    {
        enum TArt { Artikel, Lagerort, NichtUnterstuetzt };
        TArt Art = NichtUnterstuetzt;
        QString ArtNr;
        QString Ean;
        int LzrIdNr = 0;
        int LagerortIdNr = 0;
        int LagerplatzIdNr = 0;
    };
    // The search of the text as decoded: an article (number, EAN or storage-receipt
    // reference), a location or a place, or a kind the overview does not search (a batch).
    // A text that does not decode is an article number.
    static TSuche SucheAus(const QString &AText, const TvaqEAN128::TDecodeMultiResult &ADecoded);

    TViewLagerUebersicht(QWidget *AOwner, TvaqTarnApplGui *AvaqTarnApplGui);
    ~TViewLagerUebersicht() override;

    QStackedWidget *pcMain = nullptr;
    QWidget *tsLagerUebersicht = nullptr;
    QWidget *tsLagerOrtAuswahl = nullptr;
    TvaqcxTextEdit *edtSuche = nullptr;
    TvaqAction *actDatenErmitteln = nullptr;
    TvaqAction *actLagerOrtAuswahl = nullptr;
    QWidget *pDatenFrame = nullptr;
    TFrameLagerAuswahl *FrameLagerAuswahl1 = nullptr;

    // The stock frames, made on first use (null before).
    TFrameBestandsInfoArtikel *LagerArtikelInfoFrame() const { return FLagerArtikelInfoFrame; }
    TFrameBestandsinfoLagerort *LagerOrtBestandInfoFrame() const { return FLagerOrtBestandInfoFrame; }

    // The search of edtSuche; AClear starts at the first row instead of the one left.
    void DatenErmittelnInt(bool AClear);

protected:
    void OnViewShow(const TvaqTarnCargoParmsPtr &ACargoParams, bool &AAutoNotify) override;
    void GetCargoParams4LastView(TvaqTarnCargoParmsPtr &ACargoParams) override;
    // The search text (on the overview page).
    QWidget *GetScanField() const override;

private:
    void MakeFrameArtikelBestand(bool AClear, const QString &AArtNr, const QString &AEan, int ALzrIdNr);
    void MakeFrameLagerOrtBestand(bool AClear, int ALagerortIdNr, int ALagerplatzIdNr);
    // Puts AFrame alone into the data area.
    void ShowInDatenFrame(QWidget *AFrame);
    void TakeFramesOut();
    void FrameFinished(QObject *ASender, TTarnViewName AShowNextView, const TvaqTarnCargoParmsPtr &ACargoParams);
    void LagerOrtGewaehlt(int ALagerortIdNr);
    void ViewShowContinue(const TvaqTarnCargoParmsPtr &ACargoParams);

    TFrameBestandsInfoArtikel *FLagerArtikelInfoFrame = nullptr;
    TFrameBestandsinfoLagerort *FLagerOrtBestandInfoFrame = nullptr;
    bool FLagerArtikelInfoFrameInit = false;
    bool FLagerOrtBestandInfoFrameInit = false;
    int FLagerArtikelInfoSaveGridRecordNo = 0;
    int FLagerOrtBestandInfoSaveGridRecordNo = 0;
    std::shared_ptr<TvaqTarnCargoParamsLagerUebersicht> FCurrentCargoParams;
    int FUmbuchenZuLpIdNr = 0;
    // The search text the cargo of the show came with.
    QString FKontextSuche;
};

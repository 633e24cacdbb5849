#pragma once

#include "screens/framework/TBaseFrame.h"

class GridColumn;
class GridView;
class TableItemModel;
class TFrameArtikelInfo;
class TvaqAction;

// The stock of one article: the article's information panes above its stock rows, grouped
// by storage location, each with a button "Umbuchen" that asks the host to open the
// transfer of that stock row.
class TFrameBestandsInfoArtikel : public TBaseFrame
{
    Q_OBJECT

public:
    explicit TFrameBestandsInfoArtikel(QWidget *AOwner = nullptr);

    TFrameArtikelInfo *FrameArtikelInfo1 = nullptr;
    GridView *vBestandsinfoArtikel = nullptr;
    GridColumn *vBestandsinfoArtikel_Umbuchen = nullptr;
    TvaqAction *actUmlagern = nullptr;

    // Loads the stock of the article (by number, EAN or storage-receipt reference; stock of
    // location ANoLortIdNr left out when it is > 0), then expands the locations, focuses
    // record ASaveGridRecordNo and shows the article of the current row (else AArtikelnummer)
    // with the three texts in the panes.
    void LadeDatenAsync(const QString &AArtikelnummer, const QString &AEan, int ALzrIdNr, int ASaveGridRecordNo,
                        int ANoLortIdNr, const QString &ACustomInfo, const QString &ACustomInfo2,
                        const QString &ACustomInfo3);

protected:
    // The information frame, then the grid's layout and defaults; finishes when they are in.
    void OnInit(bool &AAutoNotify) override;

private:
    void BindData();
    // Expands the locations and focuses the record of the last load (once its data are in).
    void ShowLoadedRows();
    void actUmlagernExecute();

    TableItemModel *FModel = nullptr;
    int FSaveGridRecordNo = -1;
    bool FDatenGeladen = false;
};

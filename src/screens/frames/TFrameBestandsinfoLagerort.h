#pragma once

#include "screens/framework/TBaseFrame.h"

#include <functional>

class GridColumn;
class GridView;
class TableItemModel;
class TvaqAction;

// The stock of one storage location or place, grouped by place: per row the article, the
// stock's properties and quantities, and the buttons "Artikel Info" (the article's stock in
// the overview) and "Umbuchen" (the transfer of the row, enabled with freely usable stock).
class TFrameBestandsinfoLagerort : public TBaseFrame
{
    Q_OBJECT

public:
    explicit TFrameBestandsinfoLagerort(QWidget *AOwner = nullptr);

    GridView *vBestandsInfoLagerort = nullptr;
    GridColumn *vBestandsInfoLagerort_ArtikelInfo = nullptr;
    GridColumn *vBestandsInfoLagerort_Umbuchen = nullptr;
    TvaqAction *actBestandsinfoArtikel = nullptr;
    TvaqAction *actUmbuchen = nullptr;

    // Loads the stock of the place ALagerplatzIdNr (> 0) or of the location, then expands the
    // places, focuses record ASaveGridRecordNo and calls AFinishedHandler.
    void LadeDatenAsync(int ALagerortIdNr, int ALagerplatzIdNr, int ASaveGridRecordNo,
                        std::function<void()> AFinishedHandler);

protected:
    // lo_kz of the current row.
    QString GetMainSubHeaderText() const override;
    // The grid's layout and defaults; finishes when they are in.
    void OnInit(bool &AAutoNotify) override;

private:
    void BindData();
    void ShowLoadedRows();
    void actBestandsinfoArtikelExecute();
    void actUmbuchenExecute();

    TableItemModel *FModel = nullptr;
    int FSaveGridRecordNo = -1;
    bool FDatenGeladen = false;
};

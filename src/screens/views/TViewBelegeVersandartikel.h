#pragma once

#include "screens/framework/TvaqTarnBaseView.h"

#include <QList>
#include <QPointer>
#include <QString>

class QScrollArea;
class Table;
class TvaqcxButton;
class TvaqcxCurrencyEdit;
class TvaqNumblockFrame;
class TvaqTarnModelBelege;

// One shipping article as its button shows it.
struct TVersandArtikel
{
    QString ArtNr;
    QString Bez1;
    QString Bez2;
    QString Gruppe;
    QString GruppeBez;

    bool operator==(const TVersandArtikel &) const = default;
};

// A caption and the row of buttons under it.
struct TVersandGruppe
{
    QString Caption;
    QList<TVersandArtikel> Artikel;

    bool operator==(const TVersandGruppe &) const = default;
};

// Adds a shipping article (packaging, parcel service) to the document of the picking
// positions view: one button per shipping article of the master data, grouped under
// captions, with the quantity and weight of the new position. A press inserts the article
// and returns to the positions view.
class TViewBelegeVersandartikel : public TvaqTarnBaseViewWithSidebar
{
    Q_OBJECT

public:
    TViewBelegeVersandartikel(QWidget *AOwner, TvaqTarnApplGui *AvaqTarnApplGui);

    TvaqcxCurrencyEdit *edtMenge = nullptr;
    TvaqcxCurrencyEdit *edtGewicht = nullptr;
    QScrollArea *ScrollBoxButtons = nullptr;
    TvaqcxGroupBox *gbNumblock = nullptr;
    TvaqNumblockFrame *Numblock = nullptr;

    // The rows of the master data's shipping-article table, in table order.
    static QList<TVersandArtikel> VersandArtikelRows(const Table &AVersandartikel);
    // Rows in table order, a new group whenever the group changes from the row before (a
    // group that comes back gets a second caption).
    static QList<TVersandGruppe> VersandGruppen(const QList<TVersandArtikel> &ARows);
    // The message for a quantity and weight that cannot be inserted; empty when they can.
    static QString EingabeFehler(double AMenge, double AGewicht);

    // The buttons as built, in order.
    QList<TvaqcxButton *> VersandButtons() const;

protected:
    void OnViewShow(const TvaqTarnCargoParmsPtr &ACargoParams, bool &AAutoNotify) override;
    void GetCargoParams4LastView(TvaqTarnCargoParmsPtr &ACargoParams) override;
    // The weight; the quantity after a quantity the insert refused.
    QWidget *GetScanField() const override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void BuildButtons(const QList<TVersandArtikel> &ARows);
    void OnVersandButtonClick(TvaqcxButton *Sender);

    QPointer<TvaqTarnModelBelege> FBelegModel;
    QWidget *FButtonContainer = nullptr;
    // What the buttons were built from; they are built again when the master data differ
    // (another client after a switch in the main menu).
    QList<TVersandArtikel> FBuiltRows;
    bool FButtonsBuilt = false;
    // An insert is on its way; another press would add the article twice.
    bool FEinfuegenLaeuft = false;
    // The field whose value the last check refused; the weight while none was.
    TvaqcxCurrencyEdit *FScanField = nullptr;
};

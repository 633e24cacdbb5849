#pragma once

#include "screens/framework/TBaseFrame.h"

#include <QList>
#include <QString>

#include <functional>

class TvaqTarnDatenModel;
class TvaqTarnHtmlLabel;

// What the middle pane shows (setting "Allgemein"/"ArtikelInfoTyp": 0 or 1).
enum class TArtikelInfoType { aitVKEKMengenEinheit, aitLagerMindesbestand };
// Sales or purchase units and quantities, given by the host.
enum class TArtikelInfoMengenType { aimtVKMengen, aimtEKMengen };

// The article as the panes show it: the master-data model's current article and its
// minimum-stock rows, read once.
struct TArtikelInfoDaten
{
    struct TMindestBestand
    {
        QString lo_kz;
        double lmb_menge = 0;
        double lmb_menge_max = 0;
        double lmb_stueckelung = 0;
        double Lagerbestand = 0;
    };

    QString art_nr;
    QString art_bez1;
    QString art_bez2;
    QString art_einh;
    QString art_vk_einh;
    double art_vk_menge = 0;
    QString al_einh;
    double al_bests = 0;
    QList<TMindestBestand> MindestBestand; // in table order

    // The current memArtikel row and every memLagerMindesBestand row (cursors unmoved).
    static TArtikelInfoDaten FromModel(const TvaqTarnDatenModel &AModel);
};

struct TArtikelInfoPanes
{
    QString Left;
    QString Middle;
    QString Right;
};

// The three pane texts (HTML). Every value is escaped, the host's texts too; all three are
// empty without an article number. Quantities in German with ANachkomma decimals, padded to
// eight characters; the minimum stock lists the first two rows only.
TArtikelInfoPanes ArtikelInfoPaneTexts(const TArtikelInfoDaten &AArtikel, TArtikelInfoType AInfoType,
                                       TArtikelInfoMengenType AMengenType, int ANachkomma,
                                       const QString &ACustom1, const QString &ACustom2, const QString &ACustom3);

// The three-pane strip about one article above the booking parts of the detail, stock and
// transfer screens: the article on the left, its units and quantities or its minimum stock
// per location in the middle, three texts of the host on the right. The data are those of
// the master-data model; the frame only asks it to load and renders them.
//
//     frame->InitAsync(appl, {});
//     frame->Load4CustomValues(artNr, QStringLiteral("Beleg 4711"), QString(), QString(),
//                              TArtikelInfoMengenType::aimtEKMengen);
class TFrameArtikelInfo : public TBaseFrame
{
    Q_OBJECT

public:
    explicit TFrameArtikelInfo(QWidget *AOwner = nullptr);

    TvaqTarnHtmlLabel *htLeft = nullptr;
    TvaqTarnHtmlLabel *htMiddle = nullptr;
    TvaqTarnHtmlLabel *htRight = nullptr;

    TArtikelInfoType ArtikelInfoType() const { return FArtikelInfoType; }

    // Loads the article (no EAN, the storage-receipt reference) into the master-data model;
    // with the minimum-stock kind then its minimum stock of every location. The handler gets
    // the article load's success.
    void RefreshData(const QString &AArtNr, int ALzrIdNr, std::function<void(bool)> AFinishedHandler);
    // Loads the article, then shows it with the host's three texts (whatever the load gave).
    void Load4CustomValues(const QString &AArtNr, const QString &ACustom1, const QString &ACustom2,
                           const QString &Acustom3, TArtikelInfoMengenType AArtikelInfoMengenType);
    // Shows the article the model holds now with the host's texts; sends nothing.
    void Load4CustomValuesWithoutRefresh(const QString &ACustom1, const QString &ACustom2, const QString &Acustom3,
                                         TArtikelInfoMengenType AArtikelInfoMengenType);
    // Renders what the master-data model holds at this moment.
    void ShowArtikelInfo();

protected:
    // Height 100 at 96 dpi (scaled to the screen), the middle-pane kind from the settings, all panes empty; finishes at once.
    void OnInit(bool &AAutoNotify) override;
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    void Load4CustomValuesInt(const QString &AArtNr, const QString &ACustom1, const QString &ACustom2,
                              const QString &Acustom3);
    TvaqTarnApplGui *Appl() const;

    QString FCustom1;
    QString FCustom2;
    QString FCustom3;
    int FiNachkomma = 0;
    TArtikelInfoType FArtikelInfoType = TArtikelInfoType::aitVKEKMengenEinheit;
    TArtikelInfoMengenType FArtikelInfoMengenType = TArtikelInfoMengenType::aimtVKMengen;
};

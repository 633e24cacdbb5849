/*
 * Shows an article in three HTML panes: number and names on the left, units with quantities or
 * minimum stocks in the middle, three texts of the caller on the right. A load refreshes the
 * shared data model through callbacks; afterwards ShowArtikelInfo copies the model's rows into a
 * TArtikelInfoDaten, and ArtikelInfoPaneTexts turns the copy into HTML without touching any
 * widget. OnInit reads from the settings what the middle pane shows, so it has to run before the
 * first load for the setting to count.
 */
#include "TFrameArtikelInfo.h"

#include "core/appserver/TvaqTarnAppServerCore.h"
#include "core/appserver/TvaqTarnSettingsCache.h"
#include "core/base/TarnGuard.h"
#include "core/models/TvaqTarnDatenModel.h"
#include "screens/gui/TvaqTarnApplGui.h"
#include "screens/gui/TvaqTarnHtmlLabel.h"
#include "settings/TvaqXmlSettings.h"
#include "table/Table.h"
#include "toolkit/os/TvaqGuiFunctions.h"
#include "util/DisplayFormat.h"

#include <QHBoxLayout>
#include <QPointer>

namespace {

QString fmt(const char *AFormat, const QVariantList &AArgs)
{
    return DisplayFormat::format(QString::fromUtf8(AFormat), AArgs);
}

// Data texts go through this before they enter the HTML; a less-than sign or an ampersand in an
// article name would otherwise be read as markup.
QString esc(const QString &AText)
{
    return AText.toHtmlEscaped();
}

QString text(const Table &ATable, const char *AField)
{
    return ATable.field(QString::fromLatin1(AField))->asString();
}

double number(const Table &ATable, const char *AField)
{
    return ATable.field(QString::fromLatin1(AField))->asFloat();
}

} // namespace

// Copies the values out, so the result stays unchanged when the model is refreshed later. Without
// an article row art_nr stays empty, which ArtikelInfoPaneTexts takes as "no article".
TArtikelInfoDaten TArtikelInfoDaten::FromModel(const TvaqTarnDatenModel &AModel)
{
    TArtikelInfoDaten daten;
    const Table &artikel = *AModel.memArtikel;
    if (artikel.recordCount() > 0) {
        daten.art_nr = text(artikel, "art_nr");
        daten.art_bez1 = text(artikel, "art_bez1");
        daten.art_bez2 = text(artikel, "art_bez2");
        daten.art_einh = text(artikel, "art_einh");
        daten.art_vk_einh = text(artikel, "art_vk_einh");
        daten.art_vk_menge = number(artikel, "art_vk_menge");
        daten.al_einh = text(artikel, "al_einh");
        daten.al_bests = number(artikel, "al_bests");
    }
    const Table &lmb = *AModel.memLagerMindesBestand;
    // The order is fixed: the loop below reads columns[0] to columns[4] by position.
    const QStringList fields{QStringLiteral("lo_kz"), QStringLiteral("lmb_menge"), QStringLiteral("lmb_menge_max"),
                             QStringLiteral("lmb_stueckelung"), QStringLiteral("Lagerbestand")};
    // The positions are looked up once for all rows. A name the table does not have gives -1 here.
    QList<int> columns;
    for (const QString &name : fields)
        columns << lmb.fieldNames().indexOf(name);
    for (int row = 0; row < lmb.recordCount(); ++row) {
        TMindestBestand line;
        line.lo_kz = lmb.valueAt(row, columns[0]).toString();
        line.lmb_menge = lmb.valueAt(row, columns[1]).toDouble();
        line.lmb_menge_max = lmb.valueAt(row, columns[2]).toDouble();
        line.lmb_stueckelung = lmb.valueAt(row, columns[3]).toDouble();
        line.Lagerbestand = lmb.valueAt(row, columns[4]).toDouble();
        daten.MindestBestand << line;
    }
    return daten;
}

// AInfoType is decided first: with minimum stocks chosen, AMengenType has no effect.
TArtikelInfoPanes ArtikelInfoPaneTexts(const TArtikelInfoDaten &AArtikel, TArtikelInfoType AInfoType,
                                       TArtikelInfoMengenType AMengenType, int ANachkomma,
                                       const QString &ACustom1, const QString &ACustom2, const QString &ACustom3)
{
    TArtikelInfoPanes panes;
    // Without an article all three panes stay empty, the caller's own texts included.
    if (AArtikel.art_nr.isEmpty())
        return panes;

    // The pieces form one paragraph: the first opens it and the last closes it, so they have to
    // stay together and in this order.
    panes.Left = fmt("<p><b>%s</b><br>", {esc(AArtikel.art_nr)}) + fmt("%s<br>", {esc(AArtikel.art_bez1)})
        + fmt("%s</p>", {esc(AArtikel.art_bez2)});

    if (AInfoType == TArtikelInfoType::aitLagerMindesbestand) {
        panes.Middle = fmt("<p><b>LMB (Lo / Min / Max / Stklg / Stand) %s</b><br>", {esc(AArtikel.art_einh)});
        // Shows two rows at most; mid also copes with a shorter or empty list.
        for (const TArtikelInfoDaten::TMindestBestand &row : AArtikel.MindestBestand.mid(0, 2))
            panes.Middle += fmt("%s / %8.2f / %8.2f / %8.2f / %8.2f<br>",
                                {esc(row.lo_kz), row.lmb_menge, row.lmb_menge_max, row.lmb_stueckelung,
                                 row.Lagerbestand});
    } else if (AMengenType == TArtikelInfoMengenType::aimtVKMengen) {
        // An article without a selling unit is shown with its stock unit instead; the purchase
        // unit below falls back in the same way.
        const QString unit = AArtikel.art_vk_einh.isEmpty() ? AArtikel.art_einh : AArtikel.art_vk_einh;
        // The star in the format takes its decimals from the argument before the number: with
        // ANachkomma 2, 12.5 is shown as 12.50, padded to eight characters. The two arguments must
        // keep this order.
        panes.Middle = fmt("<p><b>VK-Einheit %s</b><br>", {esc(unit)})
            + fmt("VK-Menge %8.*f<br>", {ANachkomma, AArtikel.art_vk_menge})
            + fmt("Lager-Einheit %s</p>", {esc(AArtikel.art_einh)});
    } else {
        const QString unit = AArtikel.al_einh.isEmpty() ? AArtikel.art_einh : AArtikel.al_einh;
        panes.Middle = fmt("<p><b>EK-Einheit %s</b><br>", {esc(unit)})
            + fmt("EK-Menge %8.*f<br>", {ANachkomma, AArtikel.al_bests})
            + fmt("Lager-Einheit %s</p>", {esc(AArtikel.art_einh)});
    }

    panes.Right = fmt("<p><b>%s</b><br>", {esc(ACustom1)}) + fmt("%s<br>", {esc(ACustom2)})
        + fmt("%s</p>", {esc(ACustom3)});
    return panes;
}

TFrameArtikelInfo::TFrameArtikelInfo(QWidget *AOwner)
    : TBaseFrame(AOwner)
{
    setObjectName(QStringLiteral("FrameArtikelInfo"));
    auto *layout = new QHBoxLayout(pBaseFrameContainer);
    // No margins and no spacing, so that the thirds worked out in resizeEvent add up to the
    // container's width.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Left and middle a third of the width each (resizeEvent), the right pane the rest; long
    // texts wrap instead of widening a pane.
    auto makePane = [this, layout](const char *AName, QSizePolicy::Policy AWidth, int AStretch) {
        auto *label = new TvaqTarnHtmlLabel(pBaseFrameContainer);
        label->setObjectName(QString::fromLatin1(AName));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setSizePolicy(AWidth, QSizePolicy::Preferred);
        layout->addWidget(label, AStretch);
        return label;
    };
    htLeft = makePane("htLeft", QSizePolicy::Fixed, 0);
    htMiddle = makePane("htMiddle", QSizePolicy::Fixed, 0);
    htRight = makePane("htRight", QSizePolicy::Ignored, 1);
}

// The GUI object set on the frame wins over the global one. Both can be missing, so callers check
// for null.
TvaqTarnApplGui *TFrameArtikelInfo::Appl() const
{
    return FvaqTarnApplGui ? FvaqTarnApplGui : GetTarnApplGui();
}

void TFrameArtikelInfo::OnInit(bool &)
{
    setFixedHeight(TvaqGuiFunctions::GetRealVallue4CurrentPPI(100, this));
    // Set before the guarded read, so the frame has a valid type even if there is no GUI object or
    // reading the setting fails; the failure is only logged.
    FArtikelInfoType = TArtikelInfoType::aitVKEKMengenEinheit;
    if (TvaqTarnApplGui *appl = Appl()) {
        vaqTarnGuard(
            QStringLiteral("TFrameArtikelInfo.OnInit"),
            [this, appl] {
                const int typ = appl->AppServerCore()->Settings()->ReadInteger(QStringLiteral("Allgemein"),
                                                                                 QStringLiteral("ArtikelInfoTyp"));
                // Only 1 selects the minimum stocks; any other number means units and quantities.
                FArtikelInfoType = typ == 1 ? TArtikelInfoType::aitLagerMindesbestand
                                            : TArtikelInfoType::aitVKEKMengenEinheit;
            },
            [appl](const QString &AMessage) { appl->LogCore()->LogFehler(AMessage, QString()); });
    }
    for (TvaqTarnHtmlLabel *pane : {htLeft, htMiddle, htRight})
        pane->setHtml(QString());
}

void TFrameArtikelInfo::resizeEvent(QResizeEvent *AEvent)
{
    TBaseFrame::resizeEvent(AEvent);
    // Integer division: a width of 1000 gives 333 to the left and the middle pane, and the right
    // one stretches over the remaining 334.
    const int third = pBaseFrameContainer->width() / 3;
    htLeft->setFixedWidth(third);
    htMiddle->setFixedWidth(third);
}

// Refreshes the article and, only if the frame shows minimum stocks, those afterwards. The handler
// gets the success of the article step; it is not called at all once the frame is gone, so nothing
// that must happen in every case may depend on it.
void TFrameArtikelInfo::RefreshData(const QString &AArtNr, int ALzrIdNr, std::function<void(bool)> AFinishedHandler)
{
    TvaqTarnDatenModel *model = GetTarnDatenModel();
    if (!model) {
        if (AFinishedHandler)
            AFinishedHandler(false);
        return;
    }
    // The frame can be deleted while the model is still loading. The handler from
    // Load4CustomValuesInt holds a plain this pointer, so each callback checks self before it
    // calls the handler.
    QPointer<TFrameArtikelInfo> self(this);
    model->DoRefreshArtikelInfos(
        AArtNr, QString(), ALzrIdNr, [self, AArtNr, handler = std::move(AFinishedHandler)](bool ASuccess) {
            if (!self)
                return;
            // Fetched again because the model seen at the start may no longer exist when the
            // answer arrives.
            TvaqTarnDatenModel *model = GetTarnDatenModel();
            if (self->FArtikelInfoType != TArtikelInfoType::aitLagerMindesbestand || !model) {
                if (handler)
                    handler(ASuccess);
                return;
            }
            // The result of this second step is ignored: if the minimum stocks fail to load, the
            // article is still reported as the first step left it.
            model->DoRefreshArtikelMinBst(AArtNr, -1, [self, ASuccess, handler](bool) {
                if (self && handler)
                    handler(ASuccess);
            });
        });
}

void TFrameArtikelInfo::Load4CustomValues(const QString &AArtNr, const QString &ACustom1, const QString &ACustom2,
                                          const QString &Acustom3, TArtikelInfoMengenType AArtikelInfoMengenType)
{
    // Takes effect at once, while the three texts are stored only when the refresh has ended.
    FArtikelInfoMengenType = AArtikelInfoMengenType;
    Load4CustomValuesInt(AArtNr, ACustom1, ACustom2, Acustom3);
}

void TFrameArtikelInfo::Load4CustomValuesWithoutRefresh(const QString &ACustom1, const QString &ACustom2,
                                                        const QString &Acustom3,
                                                        TArtikelInfoMengenType AArtikelInfoMengenType)
{
    // The empty article number stands for "no refresh": the panes are filled at once from what the
    // model holds now.
    Load4CustomValues(QString(), ACustom1, ACustom2, Acustom3, AArtikelInfoMengenType);
}

void TFrameArtikelInfo::Load4CustomValuesInt(const QString &AArtNr, const QString &ACustom1, const QString &ACustom2,
                                             const QString &Acustom3)
{
    // The texts are captured by value because the callback may run after this call has returned.
    // The success flag is ignored, so after a failed refresh the panes show whatever the model
    // then holds.
    auto show = [this, ACustom1, ACustom2, Acustom3](bool) {
        FCustom1 = ACustom1;
        FCustom2 = ACustom2;
        FCustom3 = Acustom3;
        ShowArtikelInfo();
    };
    if (AArtNr.isEmpty())
        show(true);
    else
        RefreshData(AArtNr, 0, show);
}

void TFrameArtikelInfo::ShowArtikelInfo()
{
    TvaqTarnApplGui *appl = Appl();
    if (appl) {
        for (TvaqTarnHtmlLabel *pane : {htLeft, htMiddle, htRight})
            pane->setStyleRules(appl->HtmlStyles());
        // Read again for every display, so a changed number of decimals shows with the next one.
        // Without a GUI object the last value stays in use.
        FiNachkomma = appl->AppServerCore()->SettingsCache().MengeNachkomma();
    }
    const TvaqTarnDatenModel *model = GetTarnDatenModel();
    // Without a model the empty data set yields three empty texts, which clears what the panes
    // showed before.
    const TArtikelInfoPanes panes =
        ArtikelInfoPaneTexts(model ? TArtikelInfoDaten::FromModel(*model) : TArtikelInfoDaten(), FArtikelInfoType,
                             FArtikelInfoMengenType, FiNachkomma, FCustom1, FCustom2, FCustom3);
    htLeft->setHtml(panes.Left);
    htMiddle->setHtml(panes.Middle);
    htRight->setHtml(panes.Right);
}

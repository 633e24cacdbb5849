#include "TViewKopfDaten.h"

#include "core/models/TvaqTarnModelBelege.h"
#include "screens/frames/TBelegInfoFrame.h"
#include "screens/gui/TGuiSystem.h"
#include "screens/views/TarnViewActions.h"
#include "table/Table.h"
#include "toolkit/actions/TvaqAction.h"
#include "toolkit/actions/TvaqActionList.h"
#include "toolkit/actions/TvaqcxButton.h"
#include "toolkit/edit/TvaqcxRichEdit.h"

#include <QVBoxLayout>

namespace {

const QString cInfo = QStringLiteral("dak_info");
const QString cInfo2 = QStringLiteral("dak_info2");
const QString cInfo3 = QStringLiteral("dak_info3");

QString withLf(QString AText)
{
    AText.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    AText.replace(u'\r', u'\n');
    return AText;
}

} // namespace

TViewKopfDaten::TViewKopfDaten(QWidget *AOwner, TvaqTarnApplGui *AvaqTarnApplGui)
    : TvaqTarnBaseViewWithSidebar(AOwner, AvaqTarnApplGui)
{
    setObjectName(QStringLiteral("ViewKopfDaten"));
    auto *content = new QVBoxLayout(pBaseViewContainer);
    content->setContentsMargins(0, 0, 0, 0);
    BelegInfoFrame1 = new TBelegInfoFrame(pBaseViewContainer);
    BelegInfoFrame1->setObjectName(QStringLiteral("BelegInfoFrame1"));
    content->addWidget(BelegInfoFrame1);

    alKopfDaten = new TvaqActionList(this);
    actSpeichern = TarnViewAction(this, alKopfDaten, "actSpeichern", QStringLiteral("Speichern"), 2);
    actVerwerfen = TarnViewAction(this, alKopfDaten, "actVerwerfen", QStringLiteral("Verwerfen"), 3);
    alKopfDaten->Loaded();
    TarnViewOnExecute(actSpeichern, this, QStringLiteral("TViewKopfDaten.actSpeichernExecute"),
                      [this] { actSpeichernExecute(); });
    TarnViewOnExecute(actVerwerfen, this, QStringLiteral("TViewKopfDaten.actVerwerfenExecute"),
                      [this] { actVerwerfenExecute(); });

    btnPosSpeichern = TarnViewButton(gbFunktionenUnten, "btnPosSpeichern", actSpeichern);
    btnPosAbbrechen = TarnViewButton(gbFunktionenUnten, "btnPosAbbrechen", actVerwerfen);
    gbFunktionenUnten->layout()->addWidget(btnPosSpeichern);
    gbFunktionenUnten->layout()->addWidget(btnPosAbbrechen);
    gbFunktionenOben->hide();
}

bool TViewKopfDaten::SameText(const QString &A, const QString &B)
{
    return TvaqTarnModelBelege::GleicherText(A, B);
}

QString TViewKopfDaten::WithCrLf(const QString &AText)
{
    return withLf(AText).replace(u'\n', QLatin1String("\r\n"));
}

QString TViewKopfDaten::GetMainSubHeaderText() const
{
    return FBelegModel ? FBelegModel->TextAuftrag() : QString();
}

void TViewKopfDaten::OnViewShow(const TvaqTarnCargoParmsPtr &ACargoParams, bool &)
{
    if (const auto cargo = std::dynamic_pointer_cast<TvaqTarnCargoParamsKopfDaten>(ACargoParams)) {
        FBelegModel = cargo->BelegeModel;
        FKopfInEdit = false;
        BelegInfoFrame1->setAlwaysShowEdits(true);
        FGespeichert.clear();
        if (FBelegModel) {
            Table *kopf = FBelegModel->memDaKopf;
            FGespeichert = kopf->field(cInfo3)->asString();
            BelegInfoFrame1->InitWithCustomValues(kopf->field(cInfo)->asString(), kopf->field(cInfo2)->asString(),
                                                  FGespeichert);
        } else {
            BelegInfoFrame1->InitWithCustomValues(QString(), QString(), QString());
        }
    }
    BelegInfoFrame1->reRechts->setReadOnly(false);
}

void TViewKopfDaten::GetCargoParams4LastView(TvaqTarnCargoParmsPtr &)
{
    if (FKopfInEdit)
        KopfAbbrechen();
}

void TViewKopfDaten::actSpeichernExecute()
{
    // Without a current head there is nothing to save (an edit would start a new row).
    if (!FBelegModel || FBelegModel->memDaKopf->isEmpty())
        return;
    // Compared with what the server holds: after a refused save the head's edit buffer
    // already holds the text, and the retry must still be sent.
    const QString text = BelegInfoFrame1->reRechts->toPlainText();
    if (SameText(text, FGespeichert)) {
        if (FKopfInEdit)
            KopfAbbrechen();
        return;
    }
    FBelegModel->KopfBearbeiten();
    FKopfInEdit = true;
    const QString gesendet = WithCrLf(text);
    FBelegModel->memDaKopf->field(cInfo3)->setAsString(gesendet);
    FBelegModel->KopfSpeichern([this, self = QPointer<TViewKopfDaten>(this), gesendet](bool ASuccess) {
        if (!self)
            return;
        if (!ASuccess) {
            // Refused or not carried out: the head stays in edit with the new text. Undecided:
            // the model ended the edit; the text typed is not sent again, the server's is shown.
            if (FBelegModel && !FBelegModel->memDaKopf->isEditing()) {
                FKopfInEdit = false;
                Table *kopf = FBelegModel->memDaKopf;
                FGespeichert = kopf->field(cInfo3)->asString();
                BelegInfoFrame1->InitWithCustomValues(kopf->field(cInfo)->asString(), kopf->field(cInfo2)->asString(),
                                                      FGespeichert);
                BelegInfoFrame1->reRechts->setReadOnly(false);
            }
            return;
        }
        FKopfInEdit = false;
        FGespeichert = gesendet;
        DoFinishBack();
    });
}

void TViewKopfDaten::actVerwerfenExecute()
{
    KopfAbbrechen();
}

void TViewKopfDaten::KopfAbbrechen()
{
    FKopfInEdit = false;
    if (FBelegModel)
        FBelegModel->KopfAbbrechen();
}

// Scan and batch entry of the documents model: the scan entry of the screens (with its insert
// mode), the synchronous entry that books a scan into its row, and the batch over all rows.
#include "TvaqTarnModelBelege.h"

#include "core/appserver/TvaqTarnAppServerCore.h"
#include "core/appserver/TvaqTarnSettingsCache.h"
#include "core/base/TarnMainThread.h"
#include "core/base/TvaqTarnAppl.h"
#include "core/base/TvaqTarnAsyncCore.h"
#include "core/base/TvaqTarnLogCore.h"
#include "core/models/TvaqTarnDatenModel.h"

#include "barcode/TvaqEAN128.h"
#include "settings/TvaqXmlSettings.h"
#include "table/Table.h"
#include "util/DisplayFormat.h"
#include "util/TDateTime.h"

#include <QPointer>

namespace {

using Kind = TvaqLbPosTyp;
using Result = TPositionEingabeResultV10;

// A decode can succeed with a storage reference and no EAN, so Success alone does not allow a
// search by EAN.
bool hasEan(const TvaqEAN128::TDecodeResult128 &ADecoded)
{
    return ADecoded.Success && !ADecoded.EAN.isEmpty();
}

} // namespace

// ---------------------------------------------------------------- scan entry of the screens

void TvaqTarnModelBelege::PositionLadeEingabeV10Async(const QString &AInputString, int APosID, TvaqLbPosTyp APosTyp,
                                                      const TTarnAddNewPositionParams &ANewPosition,
                                                      TEingabeV10Handler AFinishedHandler)
{
    // Without insert mode the handler is called before this method returns. In insert mode the
    // answer can come later, after the article lookup.
    VAQ_TARN_ASSERT_MAIN_THREAD();
    Table *table = PosTable(APosTyp);
    // The handler is moved into the insert path, so nothing after this branch may run for it.
    if (ANewPosition.AddNewPosition) {
        EingabeV10Neu(AInputString, APosTyp, ANewPosition, std::move(AFinishedHandler));
        return;
    }
    const QString p = PosPrefix(APosTyp);
    const QString lbInaktiv = p + QStringLiteral("lb_inaktiv");
    Result result;
    result.Init();
    if (!PositionenGeladen()) {
        result.Info = cPositionenNichtGeladen;
        if (AFinishedHandler)
            AFinishedHandler(result);
        return;
    }
    // With an APosID above 0 nothing is searched: the table's current row is taken, so the caller
    // must already stand on the wanted position. Otherwise the raw input is tried as an article
    // number first, and only then decoded as a barcode.
    if (APosID > 0 || table->locate(p + QStringLiteral("artnr"), AInputString)) {
        result.Success = true;
    } else {
        const TvaqEAN128::TDecodeResult128 decoded = TvaqEAN128::Decode128LzrOrEan(AInputString);
        if (!decoded.Success) {
            result.Info = decoded.Info;
        } else if (!decoded.EAN.isEmpty()) {
            // A storage-receipt reference alone finds no position.
            if (table->locate(p + QStringLiteral("ean"), decoded.EAN)) {
                result.Success = true;
                // The weight is handed on as the quantity only together with a storage reference;
                // a plain EAN leaves both fields as Init set them.
                if (decoded.LzrIdNr > 0) {
                    result.LzrIdNr = decoded.LzrIdNr;
                    result.Menge = decoded.Gewicht;
                }
            } else {
                result.Info = QStringLiteral("Artikel nicht in Geschäftsfall vorhanden");
            }
        }
    }
    if (result.Success) {
        result.LbInaktiv = table->field(lbInaktiv)->asBoolean();
        // Without stock booking the quantity is entered in the row itself.
        if (result.LbInaktiv)
            Guarded(QStringLiteral("PositionLadeEingabeV10Async"), [table] { table->edit(); });
    }
    if (AFinishedHandler)
        AFinishedHandler(result);
}

// Looks the article up through the data model and adds a position from the row found. The answer
// passes through three steps: the lookup callback, PositionAddNew and its own callback.
void TvaqTarnModelBelege::EingabeV10Neu(const QString &AInputString, TvaqLbPosTyp APosTyp,
                                        const TTarnAddNewPositionParams &ANewPosition,
                                        TEingabeV10Handler AFinishedHandler)
{
    // Holds the handler and its null check in one place; the nested callbacks keep copies of
    // finish, as they can run after this method has returned.
    const auto finish = [handler = std::move(AFinishedHandler)](const Result &AResult) {
        if (handler)
            handler(AResult);
    };
    const TvaqEAN128::TDecodeResult128 decoded = TvaqEAN128::Decode128LzrOrEan(AInputString);
    // A storage reference wins over an EAN in the same code. A code with reference 7 and an EAN
    // passes 7 and an empty EAN, a plain EAN passes itself and 0, and an undecodable input goes on
    // as raw text only.
    const bool reference = decoded.Success && decoded.LzrIdNr > 0;
    const QString ean = decoded.Success && !reference ? decoded.EAN : QString();
    const int lzrIdNr = reference ? decoded.LzrIdNr : 0;
    QString restriction;
    TvaqTarnDatenModel *daten = GetTarnDatenModel();
    // Only the dbtKommissionieren area has a restriction, read under its own dab_id; other areas
    // search with an empty one. If the read fails, no lookup is started.
    const bool ready = Guarded(QStringLiteral("PositionLadeEingabeV10Async"), [&] {
        if (FBereichTyp == TvaqDaBereichTyp::dbtKommissionieren)
            restriction = AppServerCore()->Settings()->ReadMemoSuffix(
                QStringLiteral("Kommissionieren"), memDaBereich->field(QStringLiteral("dab_id"))->asString(),
                QStringLiteral("EinfuegeModusBedingung"));
    });
    if (!ready || !daten) {
        finish(Result());
        return;
    }
    daten->DoRefreshArtikelInfosWithCheck(
        AInputString, ean, lzrIdNr, restriction,
        [this, self = QPointer<TvaqTarnModelBelege>(this), daten = QPointer<TvaqTarnDatenModel>(daten), APosTyp,
         ANewPosition, finish](bool ASuccess) {
            // Either model can be gone when the lookup answers, so both pointers are tested before
            // any member is used.
            if (!self || !daten || !ASuccess) {
                finish(Result());
                return;
            }
            double menge = ANewPosition.Menge;
            // A quantity of 0 means that none was given, and the default of the area type is used.
            // Area types other than these two keep 0.
            if (menge == 0) {
                const TvaqTarnSettingsCache &cache = AppServerCore()->SettingsCache();
                if (FBereichTyp == TvaqDaBereichTyp::dbtKommissionieren)
                    menge = cache.KommissionierenMengePositionNeu();
                else if (FBereichTyp == TvaqDaBereichTyp::dbtWareneingang)
                    menge = cache.WareneingangMengePositionNeu();
            }
            // Reads the current row of memArtikel, which the lookup has filled. It captures by
            // reference and so is valid only inside this callback, whereas added copies what it
            // needs because it can run later.
            const auto artikel = [&](const char *AName) {
                return daten->memArtikel->field(QString::fromLatin1(AName))->asString();
            };
            const auto added = [this, APosTyp, finish](bool AAdded) {
                Result result;
                result.Success = AAdded;
                // The new row is the current one.
                if (AAdded)
                    result.LbInaktiv =
                        PosTable(APosTyp)->field(PosPrefix(APosTyp) + QStringLiteral("lb_inaktiv"))->asBoolean();
                finish(result);
            };
            PositionAddNew(artikel("art_nr"), artikel("art_ean"), artikel("art_bez1"), artikel("art_bez2"),
                           artikel("art_einh"), menge, ANewPosition.MengeKS, ANewPosition.Gewicht,
                           ANewPosition.GewichtKS, added);
        });
}

// ---------------------------------------------------------------- synchronous scan entry

TPositionEingabeResult TvaqTarnModelBelege::PositionLadeEingabe(const QString &AFilter, int APosID,
                                                                TvaqLbPosTyp APosTyp)
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    Table *table = PosTable(APosTyp);
    const QString p = PosPrefix(APosTyp);
    const auto field = [&](const char *AName) { return table->field(p + QLatin1String(AName)); };
    // Switched off first for every path; only manuell switches it on again.
    RaisePosPostResult(TPosPostResultTyp::pprDisable);
    TPositionEingabeResult result;
    // The result starts as an error, and each path that succeeds has to clear it.
    result.Error = true;

    const TvaqEAN128::TDecodeResult128 decoded = TvaqEAN128::Decode128LzrOrEan(AFilter);
    bool found = false;
    // An empty filter means the current row, which exists as soon as the table has rows.
    if (AFilter.isEmpty()) {
        found = !table->isEmpty();
    } else {
        found = table->locate(p + QStringLiteral("artnr"), AFilter);
        // Only a decoded EAN is looked for: an empty one would find a row without EAN.
        if (!found && APosID < 1 && hasEan(decoded))
            found = table->locate(p + QStringLiteral("ean"), decoded.EAN);
    }
    if (!found) {
        result.Status = DisplayFormat::format(QStringLiteral("Position %s nicht gefunden"), {AFilter});
        LogCore()->LogWarnung(result.Status, QString());
        return result;
    }
    // Nothing is booked on a position that has sub-positions; IsSubPos tells the caller to go on
    // there.
    if (APosTyp == Kind::ptGfPosition && HasSubPos(APosTyp)) {
        result.IsSubPos = true;
        result.Finished = true;
        result.Error = false;
        return result;
    }

    // Leaves the row open in edit state with Finished false, so the user can complete it. After a
    // scan with missing data the row already holds the values that could be read.
    const auto manuell = [&] {
        table->edit();
        RaisePosPostResult(TPosPostResultTyp::pprEnable);
        result.Error = false;
        result.Finished = false;
    };
    const auto gebucht = [&] {
        table->post();
        result.Error = false;
        result.Finished = true;
    };
    // Sub-positions keep the kind as a one-letter text.
    const int ktyp = field("ktyp")->asString().trimmed().toInt();
    // Kind 1 books the scanned weight, kind 2 the row's whole target quantity. Text that is not a
    // number becomes 0 and matches neither, so no row is changed and Error stays set.
    if (ktyp == 1) {
        // The answer reader gives a missing date as 1899-12-30, the date 0.
        result.HasMHD = DateTimeValue::fromQDate(field("mhd")->asDate()) > 0;
        // An input without an EAN, such as a typed article number, has no scanned data to book.
        if (!hasEan(decoded)) {
            manuell();
            return result;
        }
        table->edit();
        // With mengeks 2.5 and a scanned weight of 1.2 the row gets 3.7, and anzscann goes from 3
        // to 4 when it is posted. A weight of 0 leaves mengeks alone and leads to manual entry.
        bool complete = decoded.Gewicht > 0;
        if (complete)
            field("mengeks")->setAsFloat(field("mengeks")->asFloat() + decoded.Gewicht);
        // A row with a date needs one from the scan too. If it is missing, the weight already
        // added stays in the open row, but the scan is not counted or posted.
        if (result.HasMHD) {
            if (decoded.MHD.isValid())
                field("mhdks")->setAsDate(decoded.MHD);
            else
                complete = false;
        }
        if (complete) {
            field("anzscann")->setAsInteger(field("anzscann")->asInteger() + 1);
            gebucht();
        } else {
            LogCore()->LogWarnung(QStringLiteral("Bitte fehlende Daten manuell eingeben!"), QString());
            manuell();
        }
    } else if (ktyp == 2) {
        // One scan books the full quantity: with menge 10 and mengeks 0 the row gets 10. The next
        // scan finds 10 >= 10 and opens the row for manual entry instead of adding again.
        if (field("mengeks")->asFloat() >= field("menge")->asFloat()) {
            manuell();
        } else {
            table->edit();
            field("mengeks")->setAsFloat(field("mengeks")->asFloat() + field("menge")->asFloat());
            gebucht();
        }
    }
    return result;
}

// ---------------------------------------------------------------- batch entry

TPositionEingabeResult TvaqTarnModelBelege::PositionLadeEingabeMulti(TvaqLbPosTyp APosTyp,
                                                                     TMultiEingabeModus AMultiEingabeModus)
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    Table *table = PosTable(APosTyp);
    const QString p = PosPrefix(APosTyp);
    TableField *menge = table->field(p + QStringLiteral("menge"));
    TableField *mengeKs = table->field(p + QStringLiteral("mengeks"));
    // A pending edit would leave its own transaction level inside the batch's.
    table->cancel();
    // The posts of the loop collect in one transaction. Every pause needs its resume, which ends
    // the transaction, the busy state and the pause flag.
    ResolveDaPosPause(APosTyp);
    Guarded(QStringLiteral("PositionLadeEingabeMulti"), [&] {
        // A row that becomes "J" may leave the filtered view; the next one then takes its place.
        int recNo = 1;
        while (recNo <= table->recordCount()) {
            table->setRecNo(recNo);
            // Taken before the post to notice a row leaving the view. If row 2 of 3 leaves, the
            // count falls to 2 and recNo stays 2, where the former third row now stands; counting
            // on would skip it.
            const int count = table->recordCount();
            // The default of 0 is already the target for memAllesAuf0. Rows that have their target
            // are not posted, and any other mode changes nothing.
            double target = 0;
            bool change = false;
            if (AMultiEingabeModus == TMultiEingabeModus::memAllesGeliefert) {
                target = menge->asFloat();
                change = mengeKs->asFloat() != target;
            } else if (AMultiEingabeModus == TMultiEingabeModus::memAllesAuf0) {
                change = mengeKs->asFloat() != 0;
            }
            if (change) {
                table->edit();
                mengeKs->setAsFloat(target);
                table->post();
                if (table->recordCount() < count)
                    continue;
            }
            ++recNo;
        }
    });
    // The result returned below does not carry the server's answer; a failed save shows only in
    // the log and by the reload.
    ResolveDaPosResume(APosTyp);
    TPositionEingabeResult result;
    result.Finished = true;
    result.Error = false;
    return result;
}

void TvaqTarnModelBelege::ResolveDaPosPause(TvaqLbPosTyp APosTyp)
{
    BusyStart();
    FResolveDaPosPause = true;
    PosTable(APosTyp)->startTransaction();
}

void TvaqTarnModelBelege::ResolveDaPosResume(TvaqLbPosTyp APosTyp)
{
    Table *table = PosTable(APosTyp);
    DeltaHandler(APosTyp)->ResolveAsync([this, self = QPointer<TvaqTarnModelBelege>(this), table,
                                         APosTyp](bool ASuccess) {
        // The table pointer is a plain one and is used only after this test.
        if (!self)
            return;
        Guarded(QStringLiteral("ResolveDaPosResume"), [&] {
            if (ASuccess) {
                // Commit and rollback need an open level; the test covers a transaction that has
                // already ended.
                if (table->transactionLevel() > 0)
                    table->commit();
                RaisePosPostResult(TPosPostResultTyp::pprDisableAndReset);
            } else {
                LogCore()->LogFehler(cFehlerSpeichern, QString());
                if (table->transactionLevel() > 0)
                    table->rollback();
            }
        });
        // Stands outside the guarded block and after both outcomes, to balance the BusyStart of
        // the pause.
        BusyEnd();
        // Cleared before the reload below, so that the reload starts with the pause over.
        FResolveDaPosPause = false;
        // Rows the server took before the failure would show their old values.
        if (!ASuccess)
            LadeDaPosAsync(APosTyp, nullptr);
    });
}

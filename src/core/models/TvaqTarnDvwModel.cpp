/*
 * Keeps the document list of one business case or article in memDVW, uploads files to it and
 * fetches documents from it, as a stream or as local copies for a preview. A list load has to come
 * first: an upload is refused unless the list read last belongs to the current data, because its
 * row counts decide what became of an upload whose answer was lost. The preview walks the attached
 * memDVWTemp row by row, waits for one download at a time and notes the path of each copy in
 * LocalFileName. Answers to the commands sent here hold the model through a QPointer and do
 * nothing once it is gone.
 */
#include "TvaqTarnDvwModel.h"

#include "TarnSharedModel.h"

#include "core/appserver/TvaqTarnAppServerCore.h"
#include "core/base/TarnGuard.h"
#include "core/base/TarnMainThread.h"
#include "core/base/TarnUnknownOutcome.h"
#include "core/base/TvaqTarnAppl.h"
#include "core/base/TvaqTarnAsyncCore.h"
#include "core/base/TvaqTarnLogCore.h"

#include "os/TvaqFileFunctions.h"
#include "table/Table.h"
#include "types/vaqSharedTypes.h"
#include "util/TvaqStreamFunctions.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QSaveFile>

namespace {

const QString cVaqGuid = QStringLiteral("vaqGuid");
const QString cDvLink = QStringLiteral("dv_link");
const QString cLocalFileName = QStringLiteral("LocalFileName");
const QString cFileTimeStamp = QStringLiteral("FileTimeStamp");
const QString cDvBez = QStringLiteral("dv_bez");
// Both the width of dv_bez in memDVW and the cut made by listName. The two must stay equal, or a
// long name would not match its own row in the list.
const int cDvBezSize = 70;
// An upload whose business case or article has no file list read from the server: what it
// would be decided against after a lost answer is not known.
const QString cDvwListeNichtGelesen =
    QStringLiteral("Die Dateiliste konnte nicht vom Server gelesen werden: die Datei wurde nicht hochgeladen");

// A file name as the list shows it.
QString listName(const QString &AName)
{
    // Names that agree in their first 70 characters count as one name: two names of 80 characters
    // that differ only in the last ten share their row count and are not uploaded at the same time
    // within a batch.
    return AName.left(cDvBezSize);
}

// The rows of ATable whose dv_bez is AName as listed; -1 without that field.
int countName(const Table &ATable, const QString &AName)
{
    const TableField *bez = ATable.findField(cDvBez);
    // Kept apart from 0, which means that no row has the name yet. UploadAnswered takes a negative
    // start count as a reason not to decide by rows.
    if (!bez)
        return -1;
    const QString name = listName(AName);
    int count = 0;
    for (int row = 0; row < ATable.recordCount(); ++row)
        if (listName(ATable.valueAt(row, bez->index()).toString()) == name)
            ++count;
    return count;
}

} // namespace

// The rows of one file name: listed before the first upload of that name, and how many of its
// uploads were carried out since. Uncertain once an upload's outcome could not be decided.
struct TvaqTarnDvwModel::TNameStand
{
    int Vorher = 0;
    // Vorher + Ausgefuehrt is the number of rows the server should list for the name now; memDVW
    // itself is not extended by an upload.
    int Ausgefuehrt = 0;
    bool Unsicher = false;
};

// A multi-file upload in progress, held by the answers of its uploads.
struct TvaqTarnDvwModel::TMultiUpload
{
    QStringList Files;
    int Next = 0;     // the next file to start
    int InFlight = 0; // uploads started and not finished
    bool Success = true;
    bool Ended = false; // an upload refused at once ends it inside MultiUploadNext
    TAddDokMultiFinishedHandler Handler;
    // The names of the uploads in flight: one of a name at a time, so that the rows read back
    // after an unknown outcome count for that upload alone.
    QStringList NamenUnterwegs;
};

// One upload, from its start to its handler.
struct TvaqTarnDvwModel::TUpload
{
    QString Name;
    // A copy from the start of the upload. DvwCurrentDaten may have moved on to another business
    // case when the answer comes, and the read-back must ask for the list this file went to.
    TDvwCurrentDaten Daten;
    // Shared with FNamen, so an upload in flight keeps its counts even when a new list load clears
    // the map.
    std::shared_ptr<TNameStand> Stand;
    bool Notify = false; // a busy phase of its own
    TAddDokFinishedHandler Handler;
};

// A preview preparation; once Stopped, the answer of the download it waits for is dropped.
struct TvaqTarnDvwModel::TPreviewRun
{
    TFinishedHandler Handler;
    int Count = 0;
    bool Stopped = false;
    bool Ended = false;
};

void TDvwCurrentDaten::Init()
{
    *this = TDvwCurrentDaten();
}

// ---------------------------------------------------------------- shared instance

TvaqTarnDvwModel *CreateTarnDvwModel(TvaqTarnAppl *AvaqTarnAppl)
{
    return TTarnSharedModel<TvaqTarnDvwModel>::Create(AvaqTarnAppl);
}

TvaqTarnDvwModel *GetTarnDvwModel()
{
    return TTarnSharedModel<TvaqTarnDvwModel>::Get();
}

void FreeTarnDvwModel()
{
    TTarnSharedModel<TvaqTarnDvwModel>::Free();
}

// ---------------------------------------------------------------- tables

TvaqTarnDvwModel::TvaqTarnDvwModel(QObject *AOwner, TvaqTarnAppl *AvaqTarnAppl)
    : TBaseModel(AOwner, AvaqTarnAppl), memDVW(NewTable("memDVW")), memDVWTemp(NewTable("memDVWTemp"))
{
    DefineTables();
}

TvaqTarnDvwModel::~TvaqTarnDvwModel() = default;

void TvaqTarnDvwModel::DefineTables()
{
    memDVW->addField(QStringLiteral("dv_kz"), FieldType::String, 1);
    memDVW->addField(QStringLiteral("dv_key"), FieldType::String, 20);
    memDVW->addField(QStringLiteral("dv_gfnr"), FieldType::String, 11);
    memDVW->addField(cDvBez, FieldType::String, cDvBezSize);
    memDVW->addField(cDvLink, FieldType::Memo);
    memDVW->addField(cVaqGuid, FieldType::String, 38);
    memDVW->addField(cFileTimeStamp, FieldType::DateTime);
    // A path is never cut: a cut one would name another file.
    memDVW->addField(cLocalFileName, FieldType::String);
    memDVW->addField(QStringLiteral("neu_datetime"), FieldType::DateTime);
    memDVW->open();
    // Gives the preview walk and SetLocalFileName a cursor of their own, so that they leave the
    // current row of memDVW where it is.
    memDVWTemp->attachTo(memDVW);
    memDVWTemp->open();
    memDVW->events().afterScroll = [this](Table &) { memDVWAfterScroll(); };
}

void TvaqTarnDvwModel::memDVWAfterScroll()
{
    if (FOnDvwAfterScroll)
        FOnDvwAfterScroll();
}

// ---------------------------------------------------------------- list and download

TvaqTarnDvwModel::TvaqAppServerCmdParams TvaqTarnDvwModel::ListParams(TDvwDatenTyp ADatenTyp,
                                                                    const TDvwCurrentDaten &ADaten) const
{
    // Stays without a command for dtUnknown, which LadeDvwDokList4CurrentDatenAsync recognises by
    // the empty Cmd and then sends nothing.
    TvaqAppServerCmdParams params;
    switch (ADatenTyp) {
    case TDvwDatenTyp::dtUnknown:
        break;
    case TDvwDatenTyp::dtDvw4Gf:
        params = AppServerCore()->MakeDefaultCmdParams(QStringLiteral("DvwGetDokList4GF"), ceChangesNothing);
        params.ParamList.Add(QStringLiteral("GfKreis"), ADaten.GfKreis, TvaqCmdParam::ftString);
        params.ParamList.Add(QStringLiteral("GfNr"), ADaten.GfNr, TvaqCmdParam::ftString);
        // Only the list of a business case asks for file times. PreviewStep compares FileTimeStamp
        // with the local copy; a row without a stamp keeps a copy that is already there.
        params.ParamList.Add(QStringLiteral("IncludeFileDateTime"), true);
        break;
    case TDvwDatenTyp::dtdvw4Artikel:
        params = AppServerCore()->MakeDefaultCmdParams(QStringLiteral("DvwGetDokList4Artikel"), ceChangesNothing);
        params.ParamList.Add(QStringLiteral("ArtNr"), ADaten.ArtNr, TvaqCmdParam::ftString);
        break;
    }
    return params;
}

void TvaqTarnDvwModel::LadeDvwDokList4CurrentDatenAsync(TListeFinishedHandler AFinishedHandler)
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    TvaqAppServerCmdParams params = ListParams(FDvwDatenTyp, DvwCurrentDaten);
    if (params.Cmd.isEmpty())
        return;
    FSubHeaderText = FDvwDatenTyp == TDvwDatenTyp::dtDvw4Gf ? DvwCurrentDaten.GfKreis + DvwCurrentDaten.GfNr
                                                             : DvwCurrentDaten.ArtNr;
    // Must come before the tables are disabled below: a running preview holds its own disable on
    // both, which PreviewEnd gives back. Its outstanding download is dropped, so it cannot move
    // the cursor in the new rows.
    StopDvwDokumente4Preview();
    // Until the answer is in, memDVW holds no list that an upload could be decided against.
    const int ladung = ++FListeLadung;
    FListeGelesen = false;
    // The list counts only for the type and data it was requested with. When DvwCurrentDaten
    // changes later, ListeGelesenFuer turns false without a further load.
    FListeTyp = FDvwDatenTyp;
    FListeDaten = DvwCurrentDaten;
    FNamen.clear();
    // LocalFileName names a copy of ours: it is cleared before the grid sees the rows.
    for (Table *table : {memDVW, memDVWTemp}) {
        table->disableEvents();
        table->disableControls();
    }
    AppServerCore()->CMDToDataSetAsync(
        std::move(params), memDVW,
        [self = QPointer<TvaqTarnDvwModel>(this), ladung, handler = std::move(AFinishedHandler)](
            const TCmdResult &AResult) {
            if (!self)
                return;
            // An older load answering late has overwritten the newer one's rows.
            self->FListeGelesen = AResult.FSuccess && ladung == self->FListeLadung;
            // Example: load 1 is still out when load 2 starts, so FListeLadung is 2. Answer 1
            // yields false whenever it comes. If answer 2 follows it, the list counts as read; if
            // answer 2 came first, the flag falls back to false once answer 1 has replaced the
            // rows.
            const bool gelesen = self->FListeGelesen;
            const QString title = QStringLiteral("TvaqTarnDvwModel.LadeDvwDokList4CurrentDatenAsync");
            Table *rows = self->memDVW;
            // Guarded so that an exception while clearing does not skip the release of controls
            // and events below. The walk moves the cursor, so the row is noted first and restored
            // only when there was one (recNo above 0).
            vaqTarnGuard(title, [rows] {
                const int recNo = rows->recNo();
                for (rows->first(); !rows->eof(); rows->next()) {
                    if (rows->field(cLocalFileName)->isNull())
                        continue;
                    rows->edit();
                    rows->field(cLocalFileName)->clear();
                    rows->post();
                }
                if (recNo > 0)
                    rows->setRecNo(recNo);
            });
            for (Table *table : {self->memDVWTemp, self->memDVW}) {
                vaqTarnGuard(title, [table] { table->enableControls(); });
                table->enableEvents();
            }
            if (handler)
                handler(gelesen);
        });
}

bool TvaqTarnDvwModel::DvwListeGelesen() const
{
    return ListeGelesenFuer(FDvwDatenTyp, DvwCurrentDaten);
}

bool TvaqTarnDvwModel::ListeGelesenFuer(TDvwDatenTyp ATyp, const TDvwCurrentDaten &ADaten) const
{
    // Compares just the fields that ListParams sends for the type: for a business case a different
    // ArtNr does not matter, for an article GfKreis and GfNr do not.
    if (!FListeGelesen || ATyp != FListeTyp)
        return false;
    switch (ATyp) {
    case TDvwDatenTyp::dtDvw4Gf:
        return ADaten.GfKreis == FListeDaten.GfKreis && ADaten.GfNr == FListeDaten.GfNr;
    case TDvwDatenTyp::dtdvw4Artikel:
        return ADaten.ArtNr == FListeDaten.ArtNr;
    case TDvwDatenTyp::dtUnknown:
        break;
    }
    return false;
}

TDvwDatenTyp TvaqTarnDvwModel::UploadTyp(const TDvwCurrentDaten &ADaten)
{
    // With both GfNr and ArtNr set the business case wins. AddDok checks this list before sending
    // and UploadAnswered reads the same one back, so both must take the type from here.
    return ADaten.GfNr.isEmpty() ? TDvwDatenTyp::dtdvw4Artikel : TDvwDatenTyp::dtDvw4Gf;
}

void TvaqTarnDvwModel::LadeDvwDokumentAsync(TDokumentFinishedHandler AFinishedHandler)
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    LogCore()->LogInfo(QStringLiteral("Lade Dokument ..."), QString());
    LadeDokument(memDVW->field(cVaqGuid)->asString(), std::move(AFinishedHandler));
}

TvaqTarnDvwModel::TvaqAppServerCmdParams TvaqTarnDvwModel::DokumentParams(const QString &AGuid) const
{
    TvaqAppServerCmdParams params = AppServerCore()->MakeDefaultCmdParams(QStringLiteral("DvwGetDokument"), ceChangesNothing);
    params.ParamList.Add(QStringLiteral("Guid"), AGuid, TvaqCmdParam::ftString);
    // DokumentGeladen decodes the Blob of this answer as Base64, so the transport requested here
    // and the decoding there can only change together.
    params.ParamList.Add(QStringLiteral("DokTyp"), cAppServerFileTransport[1].toString(), TvaqCmdParam::ftString);
    return params;
}

void TvaqTarnDvwModel::LadeDokument(const QString &AGuid, TDokumentFinishedHandler AFinishedHandler)
{
    AppServerCore()->CmdAsync(DokumentParams(AGuid), [self = QPointer<TvaqTarnDvwModel>(this),
                                                  handler = std::move(AFinishedHandler)](const TCmdResult &AResult) {
        if (self && handler)
            DokumentGeladen(AResult, handler);
    });
}

// The stream lives on the stack of this call: the handler must read it before returning and must
// not keep the pointer. On failure the handler still gets an open stream, but an empty one, so
// that a half-decoded document is not passed on.
void TvaqTarnDvwModel::DokumentGeladen(const TCmdResult &AResult, const TDokumentFinishedHandler &AFinishedHandler)
{
    QByteArray bytes;
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadWrite);
    const bool success =
        AResult.FSuccess && AResult.FContentParamList.ValueAsStreamDecodeBase64(QStringLiteral("Blob"), &stream);
    if (!success)
        stream.buffer().clear();
    // Decoding wrote through the same stream; the handler has to start reading at the first byte.
    stream.seek(0);
    AFinishedHandler(success, &stream);
}

// ---------------------------------------------------------------- uploads

QString TvaqTarnDvwModel::DvwFunktionKz(const QString &AGfNr)
{
    // The prefix decides, and case matters: "AB123" takes entry 3, "BS7" entry 2, while "ab123"
    // and an empty number take entry 0.
    if (AGfNr.startsWith(u"AB"))
        return cDvwFunktionKz[3].toString();
    if (AGfNr.startsWith(u"BS"))
        return cDvwFunktionKz[2].toString();
    return cDvwFunktionKz[0].toString();
}

void TvaqTarnDvwModel::AddDvwDok4CurrentDaten(const QString &ABezeichnung, QIODevice *AFileStream,
                                              TAddDokFinishedHandler AFinishedHandler)
{
    AddDok(ABezeichnung, AFileStream, std::move(AFinishedHandler));
}

// Counts the listed rows once, at the first upload of a name after a list load; later uploads of
// that name share the entry. With two rows listed and one upload carried out, Vorher stays 2 and
// Ausgefuehrt is 1.
std::shared_ptr<TvaqTarnDvwModel::TNameStand> TvaqTarnDvwModel::NameStand(const QString &AName)
{
    std::shared_ptr<TNameStand> &stand = FNamen[listName(AName)];
    if (!stand) {
        stand = std::make_shared<TNameStand>();
        stand->Vorher = countName(*memDVW, AName);
    }
    return stand;
}

// A refusal calls the handler before this method returns, so a caller must have its own state in
// order beforehand. Otherwise the handler runs when the answer, and after a lost answer the
// read-back, is in.
void TvaqTarnDvwModel::AddDok(const QString &ABezeichnung, QIODevice *AFileStream,
                              TAddDokFinishedHandler AFinishedHandler)
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    if (!ListeGelesenFuer(UploadTyp(DvwCurrentDaten), DvwCurrentDaten)) {
        LogCore()->LogFehler(cDvwListeNichtGelesen, ABezeichnung);
        if (AFinishedHandler)
            AFinishedHandler(false, cDvwListeNichtGelesen);
        return;
    }
    auto upload = std::make_shared<TUpload>();
    upload->Name = ABezeichnung;
    upload->Daten = DvwCurrentDaten;
    upload->Handler = std::move(AFinishedHandler);
    upload->Stand = NameStand(ABezeichnung);
    // Decided once: the end releases exactly the phase this call started.
    upload->Notify = FNotifyAsyncWork4AddDvwDokAsync;
    // Off during a batch, which holds a single busy phase for all its files.
    if (upload->Notify)
        BusyStart();
    LogCore()->LogInfo(QStringLiteral("Dvw Dokument speichern ..."), QString());
    // Sent without ceChangesNothing, unlike the reads: after a lost answer it is open whether the
    // document was stored, and UploadAnswered has to find out.
    TvaqAppServerCmdParams params = AppServerCore()->MakeDefaultCmdParams(QStringLiteral("DvwAddDokument"));
    params.ParamList.Add(QStringLiteral("DvwFunktionKz"), DvwFunktionKz(DvwCurrentDaten.GfNr), TvaqCmdParam::ftString);
    params.ParamList.Add(QStringLiteral("GfKreis"), DvwCurrentDaten.GfKreis, TvaqCmdParam::ftString);
    params.ParamList.Add(QStringLiteral("GfNr"), DvwCurrentDaten.GfNr, TvaqCmdParam::ftString);
    params.ParamList.Add(QStringLiteral("ArtNr"), DvwCurrentDaten.ArtNr, TvaqCmdParam::ftString);
    params.ParamList.Add(QStringLiteral("FileName"), ABezeichnung, TvaqCmdParam::ftString);
    params.ParamList.Add(QStringLiteral("Blob"), AFileStream);
    AppServerCore()->CmdAsync(std::move(params),
                              [self = QPointer<TvaqTarnDvwModel>(this), upload](const TCmdResult &AResult) {
                                  if (self)
                                      self->UploadAnswered(upload, AResult);
                              });
}

// The file goes to the business case, or to the article when GfNr is empty; an unknown
// outcome is decided by that list: one more row of the name than before is this upload.
void TvaqTarnDvwModel::UploadAnswered(const std::shared_ptr<TUpload> &AUpload, const TCmdResult &AResult)
{
    if (!AResult.FOutcomeUnknown) {
        if (AResult.FSuccess)
            ++AUpload->Stand->Ausgefuehrt;
        UploadEnd(*AUpload, AResult.FSuccess, AResult.ErrorCodeText(), true);
        return;
    }
    const TDvwDatenTyp typ = UploadTyp(AUpload->Daten);
    // A table of its own, so that the read-back leaves the rows and cursor of memDVW alone. Lesen
    // gets only a bare pointer to it; the shared pointer captured by the comparison and by the
    // final handler keeps it alive.
    auto list = std::make_shared<Table>();
    list->createTableAs(*memDVW);
    list->open();
    const std::shared_ptr<TNameStand> stand = AUpload->Stand;
    // Example: Vorher 2 and Ausgefuehrt 1 give 3. Four rows read back mean that this upload was
    // stored, three that it was not; two or five fit neither test, for instance when someone else
    // changed the list meanwhile.
    const int vorher = stand->Vorher + stand->Ausgefuehrt;
    // Without a reliable start count both tests stay false, whatever the read-back finds.
    const bool sicher = !stand->Unsicher && stand->Vorher >= 0;
    TNachlesen nachlesen;
    nachlesen.Was = QStringLiteral("die Dokumentliste");
    nachlesen.Detail = AUpload->Name;
    nachlesen.Lesen = NachlesenTabelle(ListParams(typ, AUpload->Daten), list.get());
    nachlesen.Vergleich = [list, name = AUpload->Name, vorher, sicher] {
        const int anzahl = sicher ? countName(*list, name) : -1;
        return ZeilenVergleich(sicher && anzahl == vorher + 1, sicher && anzahl == vorher);
    };
    AusgangUnbekanntNachlesen(AResult, std::move(nachlesen),
                              [this, AUpload, list, text = AResult.ErrorCodeText()](TNachgelesen AErgebnis) {
                                  // A stored upload raises the count that the next one of this
                                  // name is measured against. An undecided one marks the name, and
                                  // further unknown outcomes of it are not decided by rows until a
                                  // new list load clears FNamen.
                                  const bool ausgefuehrt = AErgebnis == TNachgelesen::ngAusgefuehrt;
                                  if (ausgefuehrt)
                                      ++AUpload->Stand->Ausgefuehrt;
                                  else if (AErgebnis == TNachgelesen::ngUnbekannt)
                                      AUpload->Stand->Unsicher = true;
                                  UploadEnd(*AUpload, ausgefuehrt, text, false);
                              });
}

// AMelden: the outcome is reported here ("Upload erfolgreich" or "Fehler bei upload: "); else
// the read-back reported it.
void TvaqTarnDvwModel::UploadEnd(const TUpload &AUpload, bool ASuccess, const QString &AText, bool AMelden)
{
    // Released before the handler runs, so that a handler starting the next upload does not do so
    // inside this busy phase.
    if (AUpload.Notify)
        BusyEnd();
    if (!AUpload.Handler)
        return;
    if (ASuccess) {
        const QString text = QStringLiteral("Upload erfolgreich");
        if (AMelden)
            LogCore()->LogInfo(text, QString());
        AUpload.Handler(true, text);
    } else {
        if (AMelden)
            LogCore()->LogWarnung(QStringLiteral("Fehler bei upload: ") + AText, QString());
        AUpload.Handler(false, AText);
    }
}

void TvaqTarnDvwModel::AddDvwDok4CurrentDatenMulti(const QStringList &AFileList,
                                                   TAddDokMultiFinishedHandler AFinishedHandler)
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    if (AFileList.isEmpty()) {
        if (AFinishedHandler) {
            LogCore()->LogWarnung(QStringLiteral("Empty FileList"), QString());
            AFinishedHandler(false);
        }
        return;
    }
    // Checked once for the whole batch, so that one message names all the files instead of AddDok
    // refusing them one by one.
    if (!ListeGelesenFuer(UploadTyp(DvwCurrentDaten), DvwCurrentDaten)) {
        QStringList names;
        for (const QString &path : AFileList)
            names << QFileInfo(path).fileName();
        LogCore()->LogFehler(cDvwListeNichtGelesen, names.join(QStringLiteral(", ")));
        if (AFinishedHandler)
            AFinishedHandler(false);
        return;
    }
    auto batch = std::make_shared<TMultiUpload>();
    batch->Files = AFileList;
    batch->Handler = std::move(AFinishedHandler);
    // Switched off before the first AddDok reads it, so that no file opens a busy phase of its
    // own. MultiUploadEnd closes the common phase and switches the flag on again.
    FNotifyAsyncWork4AddDvwDokAsync = false;
    BusyStart();
    MultiUploadNext(batch);
}

// Starts files in list order until MaxUploadsInFlight are in flight or the next file's name
// is in flight; the last upload to finish ends the batch.
void TvaqTarnDvwModel::MultiUploadNext(const std::shared_ptr<TMultiUpload> &ABatch)
{
    while (ABatch->InFlight < MaxUploadsInFlight && ABatch->Next < ABatch->Files.size()) {
        const QString path = ABatch->Files.at(ABatch->Next);
        const QString name = QFileInfo(path).fileName();
        // Example: for a/plan.pdf, b.pdf and c/plan.pdf the third waits until the first has
        // finished, even with a slot free. Files behind it wait too, which keeps the list order.
        if (ABatch->NamenUnterwegs.contains(listName(name)))
            break;
        // Advanced before AddDok is called: a refusal runs the handler at once, and the
        // MultiUploadNext nested in it must go on with the following file, not with this one
        // again.
        ++ABatch->Next;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            LogCore()->LogFehler(QDir::toNativeSeparators(path) + QStringLiteral(": ") + file.errorString(), QString());
            // A file that cannot be opened makes the batch fail as a whole, but the remaining
            // files are still sent.
            ABatch->Success = false;
            continue;
        }
        // Counted and noted before the call as well, because the handler takes both back and may
        // run inside AddDok.
        ++ABatch->InFlight;
        ABatch->NamenUnterwegs << listName(name);
        AddDok(
            name, &file,
            [this, batch = ABatch, name](bool ASuccess, const QString &) {
                --batch->InFlight;
                batch->NamenUnterwegs.removeOne(listName(name));
                batch->Success = batch->Success && ASuccess;
                MultiUploadNext(batch);
            });
    }
    // While uploads are in flight nothing ends here; their handlers come back to this method.
    // Stopping at a name in flight cannot strand the batch either, since that very upload is still
    // to finish.
    if (ABatch->Next == ABatch->Files.size() && ABatch->InFlight == 0)
        MultiUploadEnd(ABatch);
}

void TvaqTarnDvwModel::MultiUploadEnd(const std::shared_ptr<TMultiUpload> &ABatch)
{
    // After such a nested end the outer call meets the same condition once more; without this
    // check BusyEnd and the handler would run twice.
    if (ABatch->Ended)
        return;
    ABatch->Ended = true;
    BusyEnd();
    // Restored before the handler runs, so that a single upload started from it gets its own busy
    // phase again.
    FNotifyAsyncWork4AddDvwDokAsync = true;
    if (ABatch->Handler)
        ABatch->Handler(ABatch->Success);
}

// ---------------------------------------------------------------- local copies

QString TvaqTarnDvwModel::MakeDokumentTempFileName(const QString &ADvwLink)
{
    // The result is empty when the link yields no usable name or the temp folder cannot be
    // obtained; only the second case is logged. Folder and name are joined as they are, so the
    // folder has to bring its trailing separator.
    const QString base = TvaqFileFunctions::vaqSafeFileName(ADvwLink);
    if (base.isEmpty())
        return QString();
    QString folder;
    vaqTarnGuard(
        QStringLiteral("TvaqTarnDvwModel.MakeDokumentTempFileName"), [&] { folder = TvaqFileFunctions::vaqTempFolder(); },
        [this](const QString &text) { LogCore()->LogFehler(text, QString()); });
    return folder.isEmpty() ? QString() : folder + base;
}

QString TvaqTarnDvwModel::SaveDokumentStreamToFile(const QString &ADvwLink, QIODevice *AFileStream)
{
    if (!AFileStream)
        return QString();
    const QString name = MakeDokumentTempFileName(ADvwLink);
    if (name.isEmpty())
        return QString();
    const auto fail = [&](const QString &reason) {
        LogCore()->LogFehler(QDir::toNativeSeparators(name) + QStringLiteral(": ") + reason, QString());
        return QString();
    };
    const QFileInfo info(name);
    // QSaveFile would write through a symbolic link to its target, and a folder cannot be replaced
    // by a file; both are refused before a byte is read.
    if (info.isSymLink() || info.isDir())
        return fail(QStringLiteral("Ordner oder Verknüpfung im Weg"));
    QByteArray bytes;
    if (!TvaqStreamFunctions::ReadAll(AFileStream, bytes))
        return fail(AFileStream->errorString());
    // The bytes go to a temporary file that commit puts in place. A short write or a failed commit
    // therefore leaves an earlier copy as it was, and the caller gets an empty name.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return fail(file.errorString());
    return name;
}

// The guid in front keeps documents with the same file name apart: two rows with plan.pdf get two
// copies instead of overwriting each other. A link without a usable name gives an empty result,
// not the bare guid.
QString TvaqTarnDvwModel::PreviewLink(const QString &AGuid, const QString &ADvwLink)
{
    const QString base = TvaqFileFunctions::vaqSafeFileName(ADvwLink);
    return base.isEmpty() ? QString() : AGuid + u'_' + base;
}

// Accepts only a file directly in the temp folder, spelled exactly as MakeDokumentTempFileName
// would build it. With the folder "T/", "T/a.pdf" passes, while "T/sub/a.pdf" does not, because
// folder plus base name gives "T/a.pdf".
bool TvaqTarnDvwModel::InPrivateFolder(const QString &AFileName)
{
    const QString base = QFileInfo(AFileName).fileName();
    if (base.isEmpty() || TvaqFileFunctions::vaqSafeFileName(base) != base)
        return false;
    QString folder;
    vaqTarnGuard(QStringLiteral("TvaqTarnDvwModel.InPrivateFolder"),
                 [&] { folder = TvaqFileFunctions::vaqTempFolder(); });
    return !folder.isEmpty() && AFileName == folder + base;
}

// Works on memDVWTemp and puts its cursor back, because the preview walk calls this in the middle
// of a row and then moves on with next(). An unknown guid or an unchanged path writes nothing.
void TvaqTarnDvwModel::SetLocalFileName(const QString &AGuid, const QString &AFileName)
{
    const int recNo = memDVWTemp->recNo();
    if (memDVWTemp->locate(cVaqGuid, AGuid) && memDVWTemp->field(cLocalFileName)->asString() != AFileName) {
        memDVWTemp->edit();
        memDVWTemp->field(cLocalFileName)->setAsString(AFileName);
        memDVWTemp->post();
    }
    if (recNo > 0)
        memDVWTemp->setRecNo(recNo);
}

// ---------------------------------------------------------------- preview

void TvaqTarnDvwModel::StopDvwDokumente4Preview()
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    // The local pointer keeps the run alive while PreviewEnd resets FPreviewRun. Stopped is set
    // first, so that the pending download already counts as dropped when the handler runs.
    if (const std::shared_ptr<TPreviewRun> run = FPreviewRun) {
        run->Stopped = true;
        PreviewEnd(run, false);
    }
}

void TvaqTarnDvwModel::LadeDvwDokumente4PreviewAsync(TFinishedHandler AFinishedHandler)
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    StopDvwDokumente4Preview();
    auto run = std::make_shared<TPreviewRun>();
    run->Handler = std::move(AFinishedHandler);
    FPreviewRun = run;
    BusyStart();
    // Disabled once per run and enabled once in PreviewEnd; stopping the earlier run above keeps
    // these pairs from overlapping.
    for (Table *table : {memDVW, memDVWTemp}) {
        table->disableEvents();
        table->disableControls();
    }
    memDVWTemp->first();
    run->Count = memDVWTemp->recordCount();
    PreviewStep(run);
}

// Walks memDVWTemp from its current row until a download has to be awaited or the rows end.
void TvaqTarnDvwModel::PreviewStep(const std::shared_ptr<TPreviewRun> &ARun)
{
    const QString title = QStringLiteral("TvaqTarnDvwModel.LadeDvwDokumente4PreviewAsync");
    const auto report = [this](const QString &text) { LogCore()->LogFehler(text, QString()); };
    while (!ARun->Stopped && !memDVWTemp->eof()) {
        bool waiting = false;
        // A return inside the guarded step ends this row only, and an exception is logged there.
        // In both cases waiting stays false and the walk goes on with the next row.
        vaqTarnGuard(
            title,
            [&] {
                LogCore()->LogInfoFormat(QStringLiteral("Bereite Datei %d von %d vor"),
                                         {memDVWTemp->recNo(), ARun->Count}, QString());
                const QString guid = memDVWTemp->field(cVaqGuid)->asString();
                const QString link = PreviewLink(guid, memDVWTemp->field(cDvLink)->asString());
                // Only a copy of ours is used; any other name is replaced by the row's own.
                QString local = memDVWTemp->field(cLocalFileName)->asString();
                if (!InPrivateFolder(local))
                    local = link.isEmpty() ? QString() : MakeDokumentTempFileName(link);
                if (local.isEmpty())
                    return; // no usable name: no copy
                const QFileInfo copy(local);
                const QDateTime stamp = memDVWTemp->field(cFileTimeStamp)->asDateTime();
                // A copy is fetched again only when the server's stamp is newer. For a copy
                // written at 10:00, a stamp of 9:30, of 10:00 or none at all keeps it, while 10:05
                // leads to a download.
                if (copy.isFile() && !copy.isSymLink() && !(stamp.isValid() && stamp > copy.lastModified())) {
                    SetLocalFileName(guid, local);
                    return;
                }
                PreviewDownload(ARun, guid, link.isEmpty() ? local : link);
                waiting = true;
            },
            report);
        // PreviewDownloaded moves to the next row and calls PreviewStep again; moving on here as
        // well would skip a row.
        if (waiting)
            return;
        memDVWTemp->next();
    }
    PreviewEnd(ARun, !ARun->Stopped);
}

// Sent past the core's busy bracket: the run's own phase covers the download, so stopping
// the run ends the busy state at once.
void TvaqTarnDvwModel::PreviewDownload(const std::shared_ptr<TPreviewRun> &ARun, const QString &AGuid,
                                       const QString &ALocalLink)
{
    TvaqAppServerFunctions::vaqAppServerCmdAsync(
        DokumentParams(AGuid),
        [self = QPointer<TvaqTarnDvwModel>(this), ARun, AGuid, ALocalLink](const TCmdResult &AResult) {
            // PreviewEnd has already released the tables of a stopped run, and they may hold
            // another list by now.
            if (!self || ARun->Stopped)
                return;
            // A failed download is only logged. It still passes through PreviewDownloaded, so that
            // the walk continues with the following row.
            if (!AResult.FSuccess)
                self->LogCore()->LogFehler(AResult.FErrorText, QString());
            DokumentGeladen(AResult, [&](bool ASuccess, QIODevice *AStream) {
                self->PreviewDownloaded(ARun, AGuid, ALocalLink, ASuccess, AStream);
            });
        },
        true);
}

void TvaqTarnDvwModel::PreviewDownloaded(const std::shared_ptr<TPreviewRun> &ARun, const QString &AGuid,
                                         const QString &ALocalLink, bool ASuccess, QIODevice *AStream)
{
    vaqTarnGuard(
        QStringLiteral("TvaqTarnDvwModel.LadeDvwDokumente4PreviewAsync"),
        [&] {
            if (!ASuccess)
                return;
            const QString name = SaveDokumentStreamToFile(ALocalLink, AStream);
            if (!name.isEmpty())
                SetLocalFileName(AGuid, name);
        },
        [this](const QString &text) { LogCore()->LogFehler(text, QString()); });
    // Checked again after saving: a stopped run must neither move the cursor nor finish a second
    // time.
    if (ARun->Stopped)
        return;
    memDVWTemp->next();
    PreviewStep(ARun);
}

void TvaqTarnDvwModel::PreviewEnd(const std::shared_ptr<TPreviewRun> &ARun, bool ACompleted)
{
    // Stopping and reaching the last row both lead here; the tables and the busy phase may be
    // given back only once.
    if (ARun->Ended)
        return;
    ARun->Ended = true;
    if (FPreviewRun == ARun)
        FPreviewRun.reset();
    const QString title = QStringLiteral("TvaqTarnDvwModel.LadeDvwDokumente4PreviewAsync");
    for (Table *table : {memDVWTemp, memDVW}) {
        vaqTarnGuard(title, [table] { table->enableControls(); });
        table->enableEvents();
    }
    if (ACompleted) {
        // Scroll events were off while the paths were written, so the handler is called by hand to
        // let the view pick up the copy of the current row. A stopped run skips this.
        vaqTarnGuard(title, [this] { memDVWAfterScroll(); });
        LogCore()->LogInfo(QString(), QString());
    }
    BusyEnd();
    // Runs for a stopped run too and gets no result, so it must not conclude that every row has a
    // copy.
    if (ARun->Handler)
        ARun->Handler();
}

#pragma once

#include "TBaseModel.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QIODevice;
class Table;

// The business case or article whose files are listed and to which uploads go.
struct TDvwCurrentDaten
{
    QString GfKreis;
    QString GfNr;
    QString ArtNr;
    int DakId = 0; // kept for the views; no command sends it

    // Texts empty, DakId 0.
    void Init();
};

// Which list the next load fetches.
enum class TDvwDatenTyp { dtUnknown, dtDvw4Gf, dtdvw4Artikel };

using TvaqTarnDvwAfterScrollEvent = std::function<void()>;

// The document files of one business case or one article: the list (memDVW), the download
// of one file, uploads of one file or of many, and local copies of every listed file for
// the preview. Exactly one instance, made by the main menu with CreateTarnDvwModel and
// reached through GetTarnDvwModel. Main thread only; a completion that arrives after the
// model was freed does nothing (its handler is not called).
//
// Local copies live in the file functions' private temporary folder, named only by the safe
// base name of the server's link (TvaqFileFunctions::vaqSafeFileName); the preview puts the
// file's vaqGuid and "_" in front, so equal names of different files never share a copy.
//
//     auto *dvw = GetTarnDvwModel();
//     dvw->DvwCurrentDaten = {gfKreis, gfNr, QString(), dakId};
//     dvw->SetDvwDatenTyp(TDvwDatenTyp::dtDvw4Gf);
//     dvw->LadeDvwDokList4CurrentDatenAsync([dvw](bool) { dvw->LadeDvwDokumente4PreviewAsync({}); });
class TvaqTarnDvwModel : public TBaseModel
{
    Q_OBJECT
public:
    using TFinishedHandler = std::function<void()>;
    // ASuccess: memDVW holds the list as the server sent it.
    using TListeFinishedHandler = std::function<void(bool ASuccess)>;
    // The stream holds the file's bytes from position 0 and is freed when the handler returns.
    using TDokumentFinishedHandler = std::function<void(bool ASuccess, QIODevice *AStream)>;
    using TAddDokFinishedHandler = std::function<void(bool ASuccess, const QString &AText)>;
    using TAddDokMultiFinishedHandler = std::function<void(bool ASuccess)>;

    // At most this many uploads of a multi-file upload are in flight.
    static constexpr int MaxUploadsInFlight = 3;

    // Use CreateTarnDvwModel; a model made directly is not the shared one.
    TvaqTarnDvwModel(QObject *AOwner, TvaqTarnAppl *AvaqTarnAppl);
    ~TvaqTarnDvwModel() override;

    // The file list: dv_kz, dv_key, dv_gfnr, dv_bez (description), dv_link (the file's path
    // on the server side, memo), vaqGuid (the file's id), FileTimeStamp, LocalFileName (the
    // local copy; filled by the preview only) and neu_datetime. Its scroll raises
    // OnDvwAfterScroll.
    Table *const memDVW;
    // The same rows with a cursor of its own: the preview walks it, the grid's row stays.
    Table *const memDVWTemp;

    TDvwCurrentDaten DvwCurrentDaten;

    TDvwDatenTyp DvwDatenTyp() const { return FDvwDatenTyp; }
    void SetDvwDatenTyp(TDvwDatenTyp AValue) { FDvwDatenTyp = AValue; }

    // GfKreis directly followed by GfNr, or the article number, of the last list load.
    QString SubHeaderText() const { return FSubHeaderText; }

    // Raised whenever memDVW's current row changes, and at the end of a preview preparation.
    const TvaqTarnDvwAfterScrollEvent &OnDvwAfterScroll() const { return FOnDvwAfterScroll; }
    void SetOnDvwAfterScroll(TvaqTarnDvwAfterScrollEvent AHandler) { FOnDvwAfterScroll = std::move(AHandler); }

    // Loads the list of DvwDatenTyp into memDVW: "DvwGetDokList4GF" (GfKreis, GfNr,
    // IncludeFileDateTime true) or "DvwGetDokList4Artikel" (ArtNr), and sets SubHeaderText.
    // LocalFileName is empty in every loaded row, whatever the answer holds. A failed load
    // leaves memDVW empty. AFinishedHandler runs when the load has completed, successful or
    // not, with whether the list was read (false also when a later load was started meanwhile).
    // dtUnknown loads nothing and calls no handler. A running preview preparation ends first
    // (StopDvwDokumente4Preview).
    void LadeDvwDokList4CurrentDatenAsync(TListeFinishedHandler AFinishedHandler);

    // Whether memDVW holds the list of DvwDatenTyp and DvwCurrentDaten as the server sent it:
    // false before the first load, while a load runs and after a failed one. Uploads go only
    // to a business case or article whose list was read.
    bool DvwListeGelesen() const;

    // Reports "Lade Dokument ..." and downloads the file of memDVW's current row
    // ("DvwGetDokument", Guid, DokTyp "BASE64STREAM"). AFinishedHandler (may be empty) gets
    // the decoded bytes, or false and an empty stream.
    void LadeDvwDokumentAsync(TDokumentFinishedHandler AFinishedHandler);

    // Uploads the whole content of AFileStream ("DvwAddDokument": DvwFunktionKz, GfKreis,
    // GfNr, ArtNr of DvwCurrentDaten, FileName = ABezeichnung, Blob = the bytes); the stream
    // is read before the call returns. Reports "Dvw Dokument speichern ...", then "Upload
    // erfolgreich" or the warning "Fehler bei upload: " + code " - " text; AFinishedHandler
    // (may be empty) gets (true, "Upload erfolgreich") or (false, code " - " text). Outside a
    // multi-file upload the upload is a busy phase of its own, until the handler runs.
    // Sent only when memDVW holds the list of that business case (of that article when GfNr is
    // empty) as read by the last load; else nothing is sent, the error "Die Dateiliste konnte
    // nicht vom Server gelesen werden: die Datei wurde nicht hochgeladen" (with the name) is
    // reported and the handler gets false and that text.
    // When the outcome is unknown (the request may have reached the server), that file list is
    // read back (TBaseModel::AusgangUnbekanntNachlesen): "before" is the rows of this name in
    // the list as last read plus the uploads of the name carried out since; one row more is
    // success (the lasting info cTarnDochAusgefuehrt, no "Upload erfolgreich"); as many as
    // before is the error cTarnNichtAusgefuehrt; any other count, a failed read, or an earlier
    // upload of the name since the last read that could not be decided, is the error
    // cTarnStandUnbekannt; the handler then gets false.
    void AddDvwDok4CurrentDaten(const QString &ABezeichnung, QIODevice *AFileStream,
                                TAddDokFinishedHandler AFinishedHandler);

    // Uploads the files in list order, each under its name without folder, at most
    // MaxUploadsInFlight at once and one of a name at a time, as one busy phase that ends when
    // every upload has answered or failed (the transport's time-out bounds each); each is
    // decided after a lost answer as a single upload is. A file that cannot be opened is
    // reported and skipped. The result is false when a file was skipped or an upload failed.
    // An empty list reports the warning "Empty FileList" and gives false at once (text and
    // handler only when a handler is given); without a list read for the upload's business
    // case or article nothing is sent, the single upload's error is reported once (with the
    // names) and the handler gets false.
    void AddDvwDok4CurrentDatenMulti(const QStringList &AFileList, TAddDokMultiFinishedHandler AFinishedHandler);

    // Prepares a local copy of every listed file, walking memDVWTemp: reports "Bereite Datei
    // %d von %d vor" per row; a copy in the private folder that exists as a regular file and
    // is not older than the row's FileTimeStamp is used as it is, else the file is downloaded
    // and saved, one download at a time; LocalFileName names the copy (it stays empty when
    // there is no usable name or saving fails). Ends, of an empty list too, with memDVW's and
    // memDVWTemp's controls and events back on, OnDvwAfterScroll, an empty info text, the
    // busy end and AFinishedHandler (may be empty). Only one preparation runs: a list load or
    // a new preparation stops the running one first.
    void LadeDvwDokumente4PreviewAsync(TFinishedHandler AFinishedHandler);

    // Ends a running preview preparation at once: controls and events back on, busy end, its
    // handler. The answer of the download it waits for is dropped: it writes no file, changes
    // no row and reports nothing. Nothing happens when none runs.
    void StopDvwDokumente4Preview();

    // The private temporary folder followed by the safe base name of ADvwLink; "" when the
    // link has no usable name ("", ".", "..", or a separator at its end) or the folder cannot
    // be made (reported as an error).
    QString MakeDokumentTempFileName(const QString &ADvwLink);

    // Writes the whole stream from position 0 to MakeDokumentTempFileName(ADvwLink),
    // replacing a file of that name but never a folder or a link; returns the name, or "" for
    // a null stream, a link without usable name, or a failure (reported as an error).
    QString SaveDokumentStreamToFile(const QString &ADvwLink, QIODevice *AFileStream);

    // The function code of an upload: "GLI" for a GfNr beginning with "AB", "GWE" for "BS"
    // (case-sensitive), else "".
    static QString DvwFunktionKz(const QString &AGfNr);

private:
    struct TNameStand;
    struct TMultiUpload;
    struct TUpload;
    struct TPreviewRun;
    using TCmdResult = TvaqAppServerFunctions::TvaqAppServerCmdResult;

    void DefineTables();
    void memDVWAfterScroll();
    // The list command of ADatenTyp for ADaten; an empty command name for dtUnknown.
    TvaqAppServerCmdParams ListParams(TDvwDatenTyp ADatenTyp, const TDvwCurrentDaten &ADaten) const;
    // "DvwGetDokument" of the file AGuid as Base64.
    TvaqAppServerCmdParams DokumentParams(const QString &AGuid) const;
    void LadeDokument(const QString &AGuid, TDokumentFinishedHandler AFinishedHandler);
    // The decoded "Blob" of a download answer to AFinishedHandler.
    static void DokumentGeladen(const TCmdResult &AResult, const TDokumentFinishedHandler &AFinishedHandler);

    void AddDok(const QString &ABezeichnung, QIODevice *AFileStream, TAddDokFinishedHandler AFinishedHandler);
    // The count of the name since the last list load, begun with its rows in memDVW.
    std::shared_ptr<TNameStand> NameStand(const QString &AName);
    // Whether memDVW holds the list of ATyp for ADaten as read by the last load.
    bool ListeGelesenFuer(TDvwDatenTyp ATyp, const TDvwCurrentDaten &ADaten) const;
    // The list an upload of ADaten goes to: the article's when GfNr is empty.
    static TDvwDatenTyp UploadTyp(const TDvwCurrentDaten &ADaten);
    void UploadAnswered(const std::shared_ptr<TUpload> &AUpload, const TCmdResult &AResult);
    void UploadEnd(const TUpload &AUpload, bool ASuccess, const QString &AText, bool AMelden);
    void MultiUploadNext(const std::shared_ptr<TMultiUpload> &ABatch);
    void MultiUploadEnd(const std::shared_ptr<TMultiUpload> &ABatch);

    void PreviewStep(const std::shared_ptr<TPreviewRun> &ARun);
    // Downloads a file for the preview; its answer is dropped once the run was stopped. The
    // run's busy phase covers it.
    void PreviewDownload(const std::shared_ptr<TPreviewRun> &ARun, const QString &AGuid, const QString &ALocalLink);
    void PreviewDownloaded(const std::shared_ptr<TPreviewRun> &ARun, const QString &AGuid, const QString &ALocalLink,
                           bool ASuccess, QIODevice *AStream);
    void PreviewEnd(const std::shared_ptr<TPreviewRun> &ARun, bool ACompleted);
    // The name of a row's copy: vaqGuid + "_" + the link's safe base name, in the private
    // folder; "" when the link has no usable name.
    static QString PreviewLink(const QString &AGuid, const QString &ADvwLink);
    // Whether AFileName names a file directly inside the private temporary folder.
    static bool InPrivateFolder(const QString &AFileName);
    // Sets LocalFileName of the first row with this vaqGuid; memDVWTemp's cursor stays.
    void SetLocalFileName(const QString &AGuid, const QString &AFileName);

    TDvwDatenTyp FDvwDatenTyp = TDvwDatenTyp::dtUnknown;
    QString FSubHeaderText;
    TvaqTarnDvwAfterScrollEvent FOnDvwAfterScroll;
    // Whether a single upload makes a busy phase of its own; false while a multi-file upload
    // runs. Each upload reads it once, at its start.
    bool FNotifyAsyncWork4AddDvwDokAsync = true;
    std::shared_ptr<TPreviewRun> FPreviewRun;
    // The last list load: its number, whether its rows are in memDVW as read, and what it read.
    int FListeLadung = 0;
    bool FListeGelesen = false;
    TDvwDatenTyp FListeTyp = TDvwDatenTyp::dtUnknown;
    TDvwCurrentDaten FListeDaten;
    // Per file name (as listed) since the last list load: the uploads' common count.
    QHash<QString, std::shared_ptr<TNameStand>> FNamen;
};

// The shared document-file model: created without owner on the first call (later calls
// return the existing one), nullptr before creation and after release. FreeTarnDvwModel
// (the main form's shut-down) clears the reference, then frees the model; a second call does
// nothing.
TvaqTarnDvwModel *CreateTarnDvwModel(TvaqTarnAppl *AvaqTarnAppl);
TvaqTarnDvwModel *GetTarnDvwModel();
void FreeTarnDvwModel();

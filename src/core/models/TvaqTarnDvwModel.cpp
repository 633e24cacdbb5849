#include "TvaqTarnDvwModel.h"

#include "TarnSharedModel.h"

#include "core/appserver/TvaqTarnAppServerCore.h"
#include "core/base/TarnGuard.h"
#include "core/base/TarnMainThread.h"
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
#include <QPointer>
#include <QSaveFile>
#include <QTimer>

namespace {

const QString cVaqGuid = QStringLiteral("vaqGuid");
const QString cDvLink = QStringLiteral("dv_link");
const QString cLocalFileName = QStringLiteral("LocalFileName");
const QString cFileTimeStamp = QStringLiteral("FileTimeStamp");

} // namespace

// A multi-file upload in progress, held by the answers of its uploads and by its wait timer.
struct TvaqTarnDvwModel::TMultiUpload
{
    QStringList Files;
    int Next = 0;     // the next file to start
    int InFlight = 0; // uploads started and not answered
    bool Success = true;
    bool Ended = false;
    TAddDokMultiFinishedHandler Handler;
    QPointer<QTimer> Wait;
};

// A preview preparation; Stopped asks it to end at its next step.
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
    memDVW->addField(QStringLiteral("dv_bez"), FieldType::String, 70);
    memDVW->addField(cDvLink, FieldType::Memo);
    memDVW->addField(cVaqGuid, FieldType::String, 38);
    memDVW->addField(cFileTimeStamp, FieldType::DateTime);
    // A path is never cut: a cut one would name another file.
    memDVW->addField(cLocalFileName, FieldType::String);
    memDVW->addField(QStringLiteral("neu_datetime"), FieldType::DateTime);
    memDVW->open();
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

void TvaqTarnDvwModel::LadeDvwDokList4CurrentDatenAsync(TFinishedHandler AFinishedHandler)
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    TvaqAppServerCmdParams params;
    switch (FDvwDatenTyp) {
    case TDvwDatenTyp::dtUnknown:
        return;
    case TDvwDatenTyp::dtDvw4Gf:
        params = AppServerCore()->MakeDefaultCmdParams(QStringLiteral("DvwGetDokList4GF"));
        params.ParamList.Add(QStringLiteral("GfKreis"), DvwCurrentDaten.GfKreis, TvaqCmdParam::ftString);
        params.ParamList.Add(QStringLiteral("GfNr"), DvwCurrentDaten.GfNr, TvaqCmdParam::ftString);
        params.ParamList.Add(QStringLiteral("IncludeFileDateTime"), true);
        FSubHeaderText = DvwCurrentDaten.GfKreis + DvwCurrentDaten.GfNr;
        break;
    case TDvwDatenTyp::dtdvw4Artikel:
        params = AppServerCore()->MakeDefaultCmdParams(QStringLiteral("DvwGetDokList4Artikel"));
        params.ParamList.Add(QStringLiteral("ArtNr"), DvwCurrentDaten.ArtNr, TvaqCmdParam::ftString);
        FSubHeaderText = DvwCurrentDaten.ArtNr;
        break;
    }
    StopPreview();
    AppServerCore()->CMDToDataSetAsync(std::move(params), memDVW,
                                       [self = QPointer<TvaqTarnDvwModel>(this),
                                        handler = std::move(AFinishedHandler)](const TCmdResult &) {
                                           if (self && handler)
                                               handler();
                                       });
}

void TvaqTarnDvwModel::LadeDvwDokumentAsync(TDokumentFinishedHandler AFinishedHandler)
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    LogCore()->LogInfo(QStringLiteral("Lade Dokument ..."), QString());
    LadeDokument(memDVW->field(cVaqGuid)->asString(), std::move(AFinishedHandler));
}

void TvaqTarnDvwModel::LadeDokument(const QString &AGuid, TDokumentFinishedHandler AFinishedHandler)
{
    TvaqAppServerCmdParams params = AppServerCore()->MakeDefaultCmdParams(QStringLiteral("DvwGetDokument"));
    params.ParamList.Add(QStringLiteral("Guid"), AGuid, TvaqCmdParam::ftString);
    params.ParamList.Add(QStringLiteral("DokTyp"), cAppServerFileTransport[1].toString(), TvaqCmdParam::ftString);
    AppServerCore()->CmdAsync(std::move(params), [self = QPointer<TvaqTarnDvwModel>(this),
                                                  handler = std::move(AFinishedHandler)](const TCmdResult &AResult) {
        if (!self || !handler)
            return;
        QByteArray bytes;
        QBuffer stream(&bytes);
        stream.open(QIODevice::ReadWrite);
        const bool success =
            AResult.FSuccess && AResult.FContentParamList.ValueAsStreamDecodeBase64(QStringLiteral("Blob"), &stream);
        if (!success)
            stream.buffer().clear();
        stream.seek(0);
        handler(success, &stream);
    });
}

// ---------------------------------------------------------------- uploads

QString TvaqTarnDvwModel::DvwFunktionKz(const QString &AGfNr)
{
    if (AGfNr.startsWith(u"AB"))
        return cDvwFunktionKz[3].toString();
    if (AGfNr.startsWith(u"BS"))
        return cDvwFunktionKz[2].toString();
    return cDvwFunktionKz[0].toString();
}

void TvaqTarnDvwModel::AddDvwDok4CurrentDaten(const QString &ABezeichnung, QIODevice *AFileStream,
                                              TAddDokFinishedHandler AFinishedHandler)
{
    AddDok(ABezeichnung, AFileStream, nullptr, std::move(AFinishedHandler));
}

void TvaqTarnDvwModel::AddDok(const QString &ABezeichnung, QIODevice *AFileStream,
                              const std::shared_ptr<TMultiUpload> &ABatch, TAddDokFinishedHandler AFinishedHandler)
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    // Decided once: the answer ends exactly the phase this call started.
    const bool notify = FNotifyAsyncWork4AddDvwDokAsync;
    if (notify)
        FvaqTarnAppl->AsyncCore()->NotifyAsyncWorkStart();
    LogCore()->LogInfo(QStringLiteral("Dvw Dokument speichern ..."), QString());
    TvaqAppServerCmdParams params = AppServerCore()->MakeDefaultCmdParams(QStringLiteral("DvwAddDokument"));
    params.ParamList.Add(QStringLiteral("DvwFunktionKz"), DvwFunktionKz(DvwCurrentDaten.GfNr), TvaqCmdParam::ftString);
    params.ParamList.Add(QStringLiteral("GfKreis"), DvwCurrentDaten.GfKreis, TvaqCmdParam::ftString);
    params.ParamList.Add(QStringLiteral("GfNr"), DvwCurrentDaten.GfNr, TvaqCmdParam::ftString);
    params.ParamList.Add(QStringLiteral("ArtNr"), DvwCurrentDaten.ArtNr, TvaqCmdParam::ftString);
    params.ParamList.Add(QStringLiteral("FileName"), ABezeichnung, TvaqCmdParam::ftString);
    params.ParamList.Add(QStringLiteral("Blob"), AFileStream);
    AppServerCore()->CmdAsync(
        std::move(params), [self = QPointer<TvaqTarnDvwModel>(this), notify, batch = ABatch,
                            handler = std::move(AFinishedHandler)](const TCmdResult &AResult) {
            if (!self)
                return;
            if (notify)
                self->FvaqTarnAppl->AsyncCore()->NotifyAsyncWorkEnd();
            if ((batch && batch->Ended) || !handler)
                return;
            if (AResult.FSuccess) {
                const QString text = QStringLiteral("Upload erfolgreich");
                self->LogCore()->LogInfo(text, QString());
                handler(true, text);
            } else {
                const QString text = AResult.ErrorCodeText();
                self->LogCore()->LogWarnung(QStringLiteral("Fehler bei upload: ") + text, QString());
                handler(false, text);
            }
        });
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
    auto batch = std::make_shared<TMultiUpload>();
    batch->Files = AFileList;
    batch->Handler = std::move(AFinishedHandler);
    FNotifyAsyncWork4AddDvwDokAsync = false;
    FvaqTarnAppl->AsyncCore()->NotifyAsyncWorkStart();
    MultiUploadNext(batch);
}

// Starts files until MaxUploadsInFlight are in flight; once all have started, waits at most
// UploadWaitSteps steps for the rest of the answers.
void TvaqTarnDvwModel::MultiUploadNext(const std::shared_ptr<TMultiUpload> &ABatch)
{
    while (ABatch->InFlight < MaxUploadsInFlight && ABatch->Next < ABatch->Files.size()) {
        const QString path = ABatch->Files.at(ABatch->Next++);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            LogCore()->LogFehler(QDir::toNativeSeparators(path) + QStringLiteral(": ") + file.errorString(), QString());
            ABatch->Success = false;
            continue;
        }
        ++ABatch->InFlight;
        AddDok(QFileInfo(path).fileName(), &file, ABatch, [this, batch = ABatch](bool ASuccess, const QString &) {
            --batch->InFlight;
            batch->Success = batch->Success && ASuccess;
            MultiUploadNext(batch);
        });
    }
    if (ABatch->Next < ABatch->Files.size())
        return;
    if (ABatch->InFlight == 0) {
        MultiUploadEnd(ABatch, false);
        return;
    }
    if (ABatch->Wait)
        return;
    // The last answer ends the wait early; the timer only marks its limit.
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    ABatch->Wait = timer;
    connect(timer, &QTimer::timeout, this, [this, batch = ABatch] {
        if (!batch->Ended)
            vaqTarnGuard(QStringLiteral("TvaqTarnDvwModel.AddDvwDok4CurrentDatenMulti"),
                         [&] { MultiUploadEnd(batch, true); },
                         [this](const QString &text) { LogCore()->LogFehler(text, QString()); });
    });
    timer->start(UploadWaitSteps * FUploadWaitStepMs);
}

void TvaqTarnDvwModel::MultiUploadEnd(const std::shared_ptr<TMultiUpload> &ABatch, bool ATimedOut)
{
    ABatch->Ended = true;
    if (ABatch->Wait) {
        ABatch->Wait->stop();
        ABatch->Wait->deleteLater();
    }
    FvaqTarnAppl->AsyncCore()->NotifyAsyncWorkEnd();
    FNotifyAsyncWork4AddDvwDokAsync = true;
    if (!ABatch->Handler)
        return;
    if (ATimedOut) {
        ABatch->Success = false;
        LogCore()->LogFehler(QStringLiteral("Timout beim Upload der Dateien"), QString());
    }
    ABatch->Handler(ABatch->Success);
}

// ---------------------------------------------------------------- local copies

QString TvaqTarnDvwModel::MakeDokumentTempFileName(const QString &ADvwLink)
{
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
    if (info.isSymLink() || info.isDir())
        return fail(QStringLiteral("Ordner oder Verknüpfung im Weg"));
    QByteArray bytes;
    if (!TvaqStreamFunctions::ReadAll(AFileStream, bytes))
        return fail(AFileStream->errorString());
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return fail(file.errorString());
    return name;
}

QString TvaqTarnDvwModel::PreviewLink(const QString &AGuid, const QString &ADvwLink)
{
    const QString base = TvaqFileFunctions::vaqSafeFileName(ADvwLink);
    return base.isEmpty() ? QString() : AGuid + u'_' + base;
}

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

void TvaqTarnDvwModel::StopPreview()
{
    if (FPreviewRun)
        FPreviewRun->Stopped = true;
    FPreviewRun.reset();
}

void TvaqTarnDvwModel::LadeDvwDokumente4PreviewAsync(TFinishedHandler AFinishedHandler)
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    StopPreview();
    auto run = std::make_shared<TPreviewRun>();
    run->Handler = std::move(AFinishedHandler);
    FPreviewRun = run;
    FvaqTarnAppl->AsyncCore()->NotifyAsyncWorkStart();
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
        vaqTarnGuard(
            title,
            [&] {
                LogCore()->LogInfoFormat(QStringLiteral("Bereite Datei %d von %d vor"),
                                         {memDVWTemp->recNo(), ARun->Count}, QString());
                const QString guid = memDVWTemp->field(cVaqGuid)->asString();
                const QString link = PreviewLink(guid, memDVWTemp->field(cDvLink)->asString());
                QString local = memDVWTemp->field(cLocalFileName)->asString();
                if (local.isEmpty() && !link.isEmpty())
                    local = MakeDokumentTempFileName(link);
                if (local.isEmpty())
                    return; // no usable name: no copy
                const QFileInfo copy(local);
                const QDateTime stamp = memDVWTemp->field(cFileTimeStamp)->asDateTime();
                if (copy.isFile() && !copy.isSymLink() && !(stamp.isValid() && stamp > copy.lastModified())) {
                    SetLocalFileName(guid, local);
                    return;
                }
                const QString saveLink = link.isEmpty() ? local : link;
                LadeDokument(guid, [this, ARun, guid, saveLink](bool ASuccess, QIODevice *AStream) {
                    PreviewDownloaded(ARun, guid, saveLink, ASuccess, AStream);
                });
                waiting = true;
            },
            report);
        if (waiting)
            return;
        memDVWTemp->next();
    }
    PreviewEnd(ARun, !ARun->Stopped);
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
    if (ARun->Stopped) {
        PreviewEnd(ARun, false);
        return;
    }
    memDVWTemp->next();
    PreviewStep(ARun);
}

void TvaqTarnDvwModel::PreviewEnd(const std::shared_ptr<TPreviewRun> &ARun, bool ACompleted)
{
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
        vaqTarnGuard(title, [this] { memDVWAfterScroll(); });
        LogCore()->LogInfo(QString(), QString());
    }
    FvaqTarnAppl->AsyncCore()->NotifyAsyncWorkEnd();
    if (ARun->Handler)
        ARun->Handler();
}

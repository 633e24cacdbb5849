#pragma once

#include "appserver/TvaqAppServerFunctions.h"
#include "table/TableTypes.h"

#include "core/base/TarnUnknownOutcome.h"

#include <QObject>

#include <functional>
#include <initializer_list>
#include <optional>

class Table;
class TvaqTarnAppServerCore;
class TvaqTarnAppl;
class TvaqTarnLogCore;

// Reports the outcome of an asynchronous model operation (the documents model's position load).
using TModelAsyncFinishedEvent = std::function<void(bool ASuccess)>;

// Loads a position's stock list again and hands AFertig the total the server reports booked for
// the position: none when the load failed or its answer carried no total.
using TMengeGesamtLaden = std::function<void(std::function<void(std::optional<double> AMengeGesamt)> AFertig)>;

// Base of every data model: a container of in-memory tables (its child objects) tied to the
// application object, through which the model reaches the application-server core, the
// status channel and the busy notifier. Creating the first model switches every later
// request to the automatic mode "AUTO" for the rest of the run (requests before it, such as
// the configuration load, carry an empty mode). Main thread only.
//
//     handler->SetGetDefaultCmdParamsCallBack([this](auto &p) { GetDefaultCmdParams(p); });
class TBaseModel : public QObject
{
    Q_OBJECT
public:
    using TvaqAppServerCmdParams = TvaqAppServerFunctions::TvaqAppServerCmdParams;
    using TvaqAppServerCmdResult = TvaqAppServerFunctions::TvaqAppServerCmdResult;

    // A field of a model table; size 0 leaves texts unlimited, so a server text is never
    // cut and a row posted back carries what the server sent.
    struct TFieldSpec
    {
        const char *Name;
        FieldType Type;
        int Size = 0;
    };

    // AOwner (may be nullptr) frees the model with itself. AvaqTarnAppl is not owned and
    // outlives the model.
    TBaseModel(QObject *AOwner, TvaqTarnAppl *AvaqTarnAppl);
    // Busy phases of the model's own that are still open end here: a completion that finds the
    // model gone does not end its phase.
    ~TBaseModel() override;

    TvaqTarnAppl *vaqTarnAppl() const { return FvaqTarnAppl; }

    // A TGetDefaultCmdParamsCallBack for change-log handlers: replaces ADefaultCmdParams by the
    // core's default parameters with an empty command name (server, a fresh user token, XML).
    void GetDefaultCmdParams(TvaqAppServerCmdParams &ADefaultCmdParams) const;

    // A and B equal after rounding each, halves away from zero, to ANachkomma decimals: the
    // one comparison of quantities read back (see GleicheMenge(A, B) below).
    static bool GleicheMenge(double A, double B, int ANachkomma);

protected:
    TvaqTarnAppServerCore *AppServerCore() const;
    TvaqTarnLogCore *LogCore() const;

    // How a model reads back the rows that a change of unknown outcome touched.
    struct TNachlesen
    {
        // Names what is read: "Ergebnis unbekannt: <Was> wird vom Server gelesen".
        QString Was = QStringLiteral("der Stand");
        // The long text of the result message (what was changed, e.g. a file's name); may be empty.
        QString Detail;
        // Starts the read and calls ADone exactly once: true when the rows are there, false when
        // the read failed; also when the model was freed meanwhile.
        std::function<void(std::function<void(bool AGelesen)> ADone)> Lesen;
        // After a good read: how the rows compare with the change (empty: neither).
        std::function<TZeilenVergleich()> Vergleich;
    };
    using TNachgelesenHandler = std::function<void(TNachgelesen ANachgelesen)>;
    // A Lesen that loads the answer of AParams into ATable (emptied when the load fails, which
    // is not reported on its own: the read-back tells the user once).
    std::function<void(std::function<void(bool)>)> NachlesenTabelle(TvaqAppServerCmdParams AParams,
                                                                    Table *ATable) const;

    // The read-back of a change whose outcome is unknown (AResult.FOutcomeUnknown): a busy
    // bracket with TarnNachlesenText(Was, the transport's text) on the dimmer; Lesen;
    // NachgelesenEntscheiden; one report: the error cTarnNichtAusgefuehrt, cTarnStandWederNoch
    // (rows read, neither before nor after) or cTarnStandUnbekannt (not read, also when the model
    // was freed meanwhile), or the lasting info cTarnDochAusgefuehrt (the model then reports no
    // success of its own); Detail is the long text of each; the bracket ends; AFertig (may be
    // empty; not called when the model was freed) gets the outcome. A throwing Vergleich or Lesen
    // decides ngUnbekannt. The transport's text never reaches the status channel.
    void AusgangUnbekanntNachlesen(const TvaqAppServerCmdResult &AResult, TNachlesen ANachlesen,
                                   TNachgelesenHandler AFertig);
    // Quantities equal after rounding to the "MengeNachkomma" decimals of the settings cache.
    bool GleicheMenge(double A, double B) const;
    // A quantity as the user reads it: German, with the "MengeNachkomma" decimals.
    QString MengeText(double AMenge) const;
    // What a failed command is logged with: the server's text, else the text of its code (a
    // refusal by a change-log handler carries only a code).
    static QString FehlerText(const TvaqAppServerCmdResult &AResult);

    // A busy phase of the model's own (the busy notifier's start and end, counted); what is
    // open when the model is freed ends with it. A completion that runs only while the model
    // lives ends its phase with BusyEnd.
    void BusyStart();
    void BusyEnd();

    // A table owned by the model, named for logs and tests.
    Table *NewTable(const char *AName);
    static void AddFields(Table *ATable, std::initializer_list<TFieldSpec> AFields);

    TvaqTarnAppl *FvaqTarnAppl;

private:
    // Busy phases begun with BusyStart and not ended yet.
    int FBusyOffen = 0;
};

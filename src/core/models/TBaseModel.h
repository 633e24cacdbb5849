#pragma once

#include "appserver/TvaqAppServerFunctions.h"
#include "table/TableTypes.h"

#include "core/base/TarnUnknownOutcome.h"

#include <QObject>

#include <functional>
#include <initializer_list>

class Table;
class TvaqTarnAppServerCore;
class TvaqTarnAppl;
class TvaqTarnLogCore;

// Reports the outcome of an asynchronous model operation (the documents model's position load).
using TModelAsyncFinishedEvent = std::function<void(bool ASuccess)>;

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

    TvaqTarnAppl *vaqTarnAppl() const { return FvaqTarnAppl; }

    // A TGetDefaultCmdParamsCallBack for change-log handlers: replaces ADefaultCmdParams by the
    // core's default parameters with an empty command name (server, a fresh user token, XML).
    void GetDefaultCmdParams(TvaqAppServerCmdParams &ADefaultCmdParams) const;

protected:
    TvaqTarnAppServerCore *AppServerCore() const;
    TvaqTarnLogCore *LogCore() const;
    // The messages of a change whose outcome is unknown (core/base/TarnUnknownOutcome.h), with
    // the transport's text as the long text: the warning while the rows are read back, and
    // what they showed (nothing when they show the change: its own success message follows).
    void AusgangUnbekanntMelden(const QString &ALong) const;
    void NachgelesenMelden(TNachgelesen ANachgelesen, const QString &ALong) const;
    // A table owned by the model, named for logs and tests.
    Table *NewTable(const char *AName);
    static void AddFields(Table *ATable, std::initializer_list<TFieldSpec> AFields);

    TvaqTarnAppl *FvaqTarnAppl;
};

#pragma once

#include "VaqTestAppl.h"

#include "core/models/TvaqTarnModelBelege.h"
#include "lib/TestAppServer.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class Table;

namespace vaqtest {

// A logged-in user (id 20, CHEF, who may work in both clients) with the server configuration
// loaded and one documents model of the picking area type.
struct BelegeEnv
{
    using Model = TvaqTarnModelBelege;

    TestAppl appl;
    std::unique_ptr<Model> model;

    BelegeEnv(const QString &iniPath, const QString &mandant);

    // Loads the configuration and creates the model; the recorder starts empty.
    bool start();
    void setMandant(const QString &mandant);

    // The status texts so far ("I:", "W:", "E:"), without the busy brackets.
    QStringList log() const;
    // Waits until no busy bracket is open.
    bool settle();
    // Runs an operation that reports through a Boolean handler; the handler's flag, or
    // nothing when it was not called.
    std::optional<bool> run(const std::function<void(Model::TFinishedHandler)> &op);

    bool loadAreas();
    bool loadPositions(TvaqLbPosTyp kind);
    // The areas of client 01 loaded, the head dakId current.
    bool openHead(int dakId);
};

// The values of one column over the visible rows, as text.
QStringList column(Table *table, const QString &name);

// A fault that loses the answer of the next request of a command: "dropafter" (carried out,
// then the connection closes), "drop" (the connection closes before it is carried out) or
// "timeout" (carried out, answered after 3 s: lower the transport's time-out below that
// while the request is sent).
ServerFault lostAnswer(const QString &command, const QString &how);

} // namespace vaqtest

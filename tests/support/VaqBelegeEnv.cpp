#include "VaqBelegeEnv.h"

#include "table/Table.h"

#include <QTest>

namespace vaqtest {

BelegeEnv::BelegeEnv(const QString &iniPath, const QString &mandant) : appl(iniPath)
{
    setMandant(mandant);
}

bool BelegeEnv::start()
{
    if (!appl.loadConfig())
        return false;
    model = std::make_unique<Model>(nullptr, &appl);
    model->SetBereichTyp(TvaqDaBereichTyp::dbtKommissionieren);
    appl.seq.clear();
    return true;
}

void BelegeEnv::setMandant(const QString &mandant)
{
    appl.logIn(20, mandant, QStringLiteral("CHEF"));
}

QStringList BelegeEnv::log() const
{
    QStringList texts = appl.seq;
    texts.removeIf([](const QString &entry) { return entry == u"start" || entry == u"end"; });
    return texts;
}

bool BelegeEnv::settle()
{
    return QTest::qWaitFor([&] { return appl.busy == 0; }, 15000) && appl.busy == 0;
}

std::optional<bool> BelegeEnv::run(const std::function<void(Model::TFinishedHandler)> &op)
{
    std::optional<bool> result;
    op([&](bool ok) { result = ok; });
    if (!QTest::qWaitFor([&] { return result.has_value() && appl.busy == 0; }, 15000))
        return std::nullopt;
    return result;
}

bool BelegeEnv::loadAreas()
{
    return run([&](auto h) { model->LadeDaBereichAsync(h); }).value_or(false);
}

bool BelegeEnv::loadPositions(TvaqLbPosTyp kind)
{
    std::optional<bool> result;
    model->LadeDaPosAsync(kind, [&](TvaqLbPosTyp k, bool ok) { result = ok && k == kind; });
    return QTest::qWaitFor([&] { return result.has_value() && appl.busy == 0; }, 15000) && *result;
}

bool BelegeEnv::openHead(int dakId)
{
    return loadAreas() && model->memDaKopf->locate(QStringLiteral("dak_id"), dakId);
}

QStringList column(Table *table, const QString &name)
{
    QStringList values;
    for (int i = 0; i < table->recordCount(); ++i)
        values << table->valueAt(i, table->field(name)->index()).toString();
    return values;
}

ServerFault lostAnswer(const QString &command, const QString &how)
{
    ServerFault fault;
    fault.command = command;
    fault.times = 1;
    fault.kind = how == u"drop"        ? ServerFault::Kind::DropConnection
                 : how == u"dropafter" ? ServerFault::Kind::DropAfterCommand
                                       : ServerFault::Kind::None;
    fault.delayMs = how == u"timeout" ? 3000 : 0;
    return fault;
}

} // namespace vaqtest

#pragma once

#include "core/base/TarnUnknownOutcome.h"
#include "core/base/TvaqTarnAsyncCore.h"
#include "core/base/TvaqTarnLogCore.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class TvaqTarnAppl;

namespace vaqtest {

// What the user was told about changes of unknown outcome: every status message (with its
// long text) and every text the dimmer showed, while the spy lives. It passes each message and
// text on to the handlers set before (the recorder of a TestAppl keeps working) and puts them
// back when it goes.
//
//     vaqtest::ErgebnisSpy spy(*m_appl);
//     ... the change, its answer lost, its read-back ...
//     QCOMPARE(spy.EinErgebnis(), std::optional(TNachgelesen::ngNichtAusgefuehrt));
//     QCOMPARE(spy.Fehler(), QString());
class ErgebnisSpy
{
public:
    struct Meldung
    {
        TvaqProtocolType Typ;
        QString Kurz;
        QString Lang;
    };

    explicit ErgebnisSpy(TvaqTarnAppl &AAppl);
    ~ErgebnisSpy();
    ErgebnisSpy(const ErgebnisSpy &) = delete;
    ErgebnisSpy &operator=(const ErgebnisSpy &) = delete;

    QList<Meldung> Meldungen;
    // Each text the dimmer was given, "" included (the text taken away).
    QStringList BusyTexte;
    void Clear();

    // The one result since the last Clear: cTarnNichtAusgefuehrt, cTarnStandUnbekannt or
    // cTarnStandWederNoch as the only error, or cTarnDochAusgefuehrt (a lasting info) and no error at all; nullopt when
    // there is none, more than one, or another error besides (see Fehler).
    std::optional<TNachgelesen> EinErgebnis() const;
    // "" when EinErgebnis has a value, no message at error level carries ATransportText (when
    // given) or a cause the dimmer showed, and the dimmer showed "Ergebnis unbekannt: ... wird
    // vom Server gelesen" with a cause on its second line; else what is wrong, with the
    // messages seen.
    QString Fehler(const QString &ATransportText = QString()) const;

private:
    TvaqTarnAppl &FAppl;
    TvaqTarnLogEvent FLogVorher;
    TvaqTarnLogBleibendEvent FBleibendVorher;
    TvaqTarnBusyTextEvent FBusyVorher;
};

} // namespace vaqtest

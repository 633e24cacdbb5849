#include "VaqErgebnisSpy.h"

#include "core/base/TvaqTarnAppl.h"
#include "core/base/TvaqTarnAsyncCore.h"
#include "core/base/TvaqTarnLogCore.h"

#include <algorithm>

namespace vaqtest {

namespace {

QString text(const ErgebnisSpy::Meldung &AMeldung)
{
    static const char *const prefix[] = {"I:", "W:", "E:"};
    return QString::fromLatin1(prefix[int(AMeldung.Typ)]) + AMeldung.Kurz + QStringLiteral(" | ") + AMeldung.Lang;
}

} // namespace

ErgebnisSpy::ErgebnisSpy(TvaqTarnAppl &AAppl)
    : FAppl(AAppl), FLogVorher(AAppl.LogCore()->OnLog()), FBleibendVorher(AAppl.LogCore()->OnLogBleibend()),
      FBusyVorher(AAppl.AsyncCore()->OnBusyText())
{
    // With the main form a lasting info goes to its own hook; it counts as an info here.
    if (FBleibendVorher)
        FAppl.LogCore()->SetOnLogBleibend([this](const QString &AShort, const QString &ALong) {
            Meldungen.append({TvaqProtocolType::ptInfo, AShort, ALong});
            FBleibendVorher(AShort, ALong);
        });
    FAppl.LogCore()->SetOnLog([this](TvaqProtocolType AType, const QString &AShort, const QString &ALong) {
        Meldungen.append({AType, AShort, ALong});
        if (FLogVorher)
            FLogVorher(AType, AShort, ALong);
    });
    FAppl.AsyncCore()->SetOnBusyText([this](const QString &AText) {
        BusyTexte.append(AText);
        if (FBusyVorher)
            FBusyVorher(AText);
    });
}

ErgebnisSpy::~ErgebnisSpy()
{
    FAppl.LogCore()->SetOnLog(FLogVorher);
    if (FBleibendVorher)
        FAppl.LogCore()->SetOnLogBleibend(FBleibendVorher);
    FAppl.AsyncCore()->SetOnBusyText(FBusyVorher);
}

void ErgebnisSpy::Clear()
{
    Meldungen.clear();
    BusyTexte.clear();
}

std::optional<TNachgelesen> ErgebnisSpy::EinErgebnis() const
{
    int fehler = 0;
    int ausgefuehrt = 0;
    std::optional<TNachgelesen> ergebnis;
    for (const Meldung &m : Meldungen) {
        if (m.Typ == TvaqProtocolType::ptFehler) {
            ++fehler;
            if (m.Kurz == cTarnNichtAusgefuehrt)
                ergebnis = TNachgelesen::ngNichtAusgefuehrt;
            else if (m.Kurz == cTarnStandUnbekannt || m.Kurz == cTarnStandWederNoch)
                ergebnis = TNachgelesen::ngUnbekannt;
        } else if (m.Typ == TvaqProtocolType::ptInfo && m.Kurz == cTarnDochAusgefuehrt) {
            ++ausgefuehrt;
            ergebnis = TNachgelesen::ngAusgefuehrt;
        }
    }
    if (fehler + ausgefuehrt != 1)
        return std::nullopt;
    return ergebnis;
}

QString ErgebnisSpy::Fehler(const QString &ATransportText) const
{
    QStringList seen;
    for (const Meldung &m : Meldungen)
        seen << text(m);
    const QString gesehen = QStringLiteral("; messages: ") + seen.join(QStringLiteral(" // ")) +
        QStringLiteral("; dimmer: ") + BusyTexte.join(QStringLiteral(" // "));
    if (!EinErgebnis())
        return QStringLiteral("not exactly one result") + gesehen;
    const QString kopf = QStringLiteral("Ergebnis unbekannt: ");
    const QString lesen = QStringLiteral(" wird vom Server gelesen\n");
    // The causes the dimmer showed are the transport's texts too: none may reach the status
    // channel, whether or not the test names one.
    QStringList transport;
    if (!ATransportText.isEmpty())
        transport << ATransportText;
    for (const QString &t : BusyTexte)
        if (t.startsWith(kopf) && t.indexOf(lesen) > 0)
            transport << t.mid(t.indexOf(lesen) + lesen.size());
    for (const QString &t : std::as_const(transport))
        for (const Meldung &m : Meldungen)
            if (!t.isEmpty() && m.Typ == TvaqProtocolType::ptFehler && (m.Kurz.contains(t) || m.Lang.contains(t)))
                return QStringLiteral("the transport's text at error level") + gesehen;
    const bool gezeigt = std::any_of(BusyTexte.begin(), BusyTexte.end(), [&](const QString &t) {
        const qsizetype umbruch = t.indexOf(lesen);
        return t.startsWith(kopf) && umbruch > kopf.size() && t.size() > umbruch + lesen.size();
    });
    if (!gezeigt)
        return QStringLiteral("the dimmer did not show the read-back with its cause") + gesehen;
    if (!BusyTexte.isEmpty() && !BusyTexte.last().isEmpty())
        return QStringLiteral("the dimmer's text stayed") + gesehen;
    return QString();
}

} // namespace vaqtest

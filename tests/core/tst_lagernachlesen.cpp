/*
 * Table-driven Qt tests feed rows read back after a change into the comparison functions for
 * transfers, bookings out and bookings in, and check the verdict reached. Each slot ending in
 * _data fills a table of states and expected outcomes, and Qt Test then runs the slot of the same
 * base name once per row. That slot fetches the values, obtains a TZeilenVergleich and passes it
 * through entscheiden to get a TNachgelesen. The booking-in tests first build in-memory lists from
 * short strings.
 */
#include "VaqTestMain.h"

#include "core/base/TarnUnknownOutcome.h"
#include "core/models/TvaqTarnLagerModelNachlesen.h"
#include "core/models/TvaqTarnPositionFertig.h"

#include "table/Table.h"

#include <QTest>

using namespace TvaqTarnLagerNachlesen;

// Lets the enum be stored in a QVariant, which the test table needs for its "ausgang" column. The
// macro has to stand at global scope, ahead of the first use.
Q_DECLARE_METATYPE(TNachgelesen)

namespace {

const TNachgelesen ausgefuehrt = TNachgelesen::ngAusgefuehrt;
const TNachgelesen nicht = TNachgelesen::ngNichtAusgefuehrt;
const TNachgelesen unbekannt = TNachgelesen::ngUnbekannt;

// Quantities as the sample configuration shows them, three decimals (the model base's rule).
const TMengeGleich gleich = [](double A, double B) {
    // Both sides are rounded before an exact compare, so this is not a tolerance: 28.0004 equals
    // 28.0, but 0.0004 and 0.0006 round to 0.000 and 0.001 and differ.
    return RoundHalfAwayFromZero(A, 3) == RoundHalfAwayFromZero(B, 3);
};

TNachgelesen entscheiden(TZeilenVergleich AVergleich)
{
    // The first argument is fixed, so the verdicts vary with the comparison alone.
    return NachgelesenEntscheiden(true, AVergleich);
}

// A booking-in list of bookings "guid:menge@platz".
std::unique_ptr<Table> zugangListe(const QStringList &ARows)
{
    auto list = std::make_unique<Table>();
    list->addField(QStringLiteral("lbm_guid"), FieldType::String);
    list->addField(QStringLiteral("menge_buchen"), FieldType::Float);
    list->addField(QStringLiteral("lp_idnr"), FieldType::Integer);
    list->open();
    for (const QString &row : ARows) {
        // "a:12@102" splits into "a" and "12@102", then into 12 and 102. Both separators must be
        // present, because at(1) does not tolerate a missing part.
        const QStringList guid = row.split(u':');
        const QStringList menge = guid.at(1).split(u'@');
        list->appendRows({{guid.at(0), menge.at(0).toDouble(), menge.at(1).toInt()}});
    }
    return list;
}

} // namespace

// How the rows read back after a change of unknown outcome look, and what that decides: as
// before the change, not carried out; as after it, carried out; anything else, undecided.
class TestLagerNachlesen : public QObject
{
    Q_OBJECT

private slots:
    // A transfer of "menge" from a source row that held "vorher" when it was loaded.
    void umbuchung_data()
    {
        // Column names and types must match the QFETCH calls in the test slot. Quantities are
        // therefore written as 48.0, since an int does not fit a double column.
        QTest::addColumn<bool>("zeileDa");
        QTest::addColumn<double>("lbsMenge");
        QTest::addColumn<double>("vorher");
        QTest::addColumn<double>("menge");
        QTest::addColumn<TNachgelesen>("ausgang");
        QTest::newRow("row as loaded") << true << 48.0 << 48.0 << 20.0 << nicht;
        QTest::newRow("row less the quantity") << true << 28.0 << 48.0 << 20.0 << ausgefuehrt;
        QTest::newRow("within the decimals") << true << 28.0004 << 48.0 << 20.0 << ausgefuehrt;
        QTest::newRow("beyond the decimals") << true << 28.002 << 48.0 << 20.0 << unbekannt;
        // Moving 48 of 48 leaves nothing, so a missing row fits the state after the transfer.
        QTest::newRow("all moved, row gone") << false << 0.0 << 48.0 << 48.0 << ausgefuehrt;
        QTest::newRow("all moved, row left empty") << true << 0.0 << 48.0 << 48.0 << ausgefuehrt;
        // Here 28 should remain, so a missing row matches neither state.
        QTest::newRow("row gone, part moved") << false << 0.0 << 48.0 << 20.0 << unbekannt;
        QTest::newRow("changed by someone else") << true << 40.0 << 48.0 << 20.0 << unbekannt;
        // 20 equals the quantity moved, but only 48 (before) or 28 (after) would decide the case.
        QTest::newRow("changed and moved") << true << 20.0 << 48.0 << 20.0 << unbekannt;
    }
    void umbuchung()
    {
        QFETCH(bool, zeileDa);
        QFETCH(double, lbsMenge);
        QFETCH(double, vorher);
        QFETCH(double, menge);
        QTEST(entscheiden(Umbuchung(zeileDa, lbsMenge, vorher, menge, gleich)), "ausgang");
    }

    // A booking out: the posted row's reservation by the position (menge_kom_a) was "vorher"
    // before the post, "gesendet" was sent.
    void abgang_data()
    {
        QTest::addColumn<bool>("zeileDa");
        QTest::addColumn<double>("mengeKomA");
        QTest::addColumn<double>("vorher");
        QTest::addColumn<double>("gesendet");
        QTest::addColumn<TNachgelesen>("ausgang");
        QTest::newRow("as before the post") << true << 2.0 << 2.0 << 5.0 << nicht;
        QTest::newRow("as sent") << true << 5.0 << 2.0 << 5.0 << ausgefuehrt;
        QTest::newRow("set to 0, still there") << true << 7.0 << 7.0 << 0.0 << nicht;
        QTest::newRow("set to 0, gone") << true << 0.0 << 7.0 << 0.0 << ausgefuehrt;
        // Before and sent are both 5, so the row fits both states; the match with the sent value
        // wins.
        QTest::newRow("nothing to change") << true << 5.0 << 5.0 << 5.0 << ausgefuehrt;
        QTest::newRow("changed by someone else") << true << 3.0 << 2.0 << 5.0 << unbekannt;
        // The zeros would fit the state before the post, but a row that is not listed leaves the
        // outcome open, unlike a complete transfer.
        QTest::newRow("row not listed") << false << 0.0 << 0.0 << 5.0 << unbekannt;
    }
    void abgang()
    {
        QFETCH(bool, zeileDa);
        QFETCH(double, mengeKomA);
        QFETCH(double, vorher);
        QFETCH(double, gesendet);
        QTEST(entscheiden(Abgang(zeileDa, mengeKomA, vorher, gesendet, gleich)), "ausgang");
    }

    // Booking 12 onto place 102: only bookings not listed before count, and only with the
    // quantity and place sent.
    void zugangAdd_data()
    {
        QTest::addColumn<QStringList>("vorher");
        QTest::addColumn<QStringList>("nachher");
        QTest::addColumn<TNachgelesen>("ausgang");
        QTest::newRow("no new booking") << QStringList{"a:12@102"} << QStringList{"a:12@102"} << nicht;
        // The new booking b has 5 instead of 12, and a was already listed, so no match remains.
        QTest::newRow("the same booking listed before") << QStringList{"a:12@102"} << QStringList{"a:12@102", "b:5@102"}
                                                        << nicht;
        QTest::newRow("one new booking") << QStringList{"a:12@102"} << QStringList{"a:12@102", "b:12@102"}
                                         << ausgefuehrt;
        QTest::newRow("one new, within the decimals") << QStringList{} << QStringList{"b:12.0004@102"} << ausgefuehrt;
        QTest::newRow("new on another place") << QStringList{} << QStringList{"b:12@103"} << nicht;
        // Two unlisted bookings both match, so neither can be attributed to this change.
        QTest::newRow("two new ones") << QStringList{} << QStringList{"b:12@102", "c:12@102"} << unbekannt;
    }
    void zugangAdd()
    {
        QFETCH(QStringList, vorher);
        QFETCH(QStringList, nachher);
        const auto before = zugangListe(vorher);
        const auto after = zugangListe(nachher);
        // Bookings count as known by guid alone. The quantity 12 and place 102 below are fixed, so
        // the data rows are written around them.
        const QSet<QString> guids = Zugaenge(*before);
        QTEST(entscheiden(ZugangAdd(NeueZugaenge(*after, guids, 12, 102, gleich))), "ausgang");
    }

    void zugangDelete_data()
    {
        // Needs no list from before: the guid "a" being present or absent settles it.
        QTest::addColumn<QStringList>("nachher");
        QTest::addColumn<TNachgelesen>("ausgang");
        QTest::newRow("still listed") << QStringList{"a:12@102", "b:5@102"} << nicht;
        QTest::newRow("gone") << QStringList{"b:5@102"} << ausgefuehrt;
    }
    void zugangDelete()
    {
        QFETCH(QStringList, nachher);
        // The temporary list lives until the end of the full expression, so the reference stays
        // valid during the call.
        QTEST(entscheiden(ZugangDelete(*zugangListe(nachher), QStringLiteral("a"))), "ausgang");
    }
};

VAQ_TEST_MAIN(TestLagerNachlesen)
#include "tst_lagernachlesen.moc"

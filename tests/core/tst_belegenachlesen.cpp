/*
 * Checks the functions that decide, from rows read back, whether a document change went through,
 * did not, or stays undecided. Qt Test runs each slot ending in _data first, then calls the slot
 * of the same name once per row; that slot fetches the columns by name and type, so both must
 * agree with the data slot. The cases build their values with two small helpers and call the
 * functions directly, with no database or server. A state that fits neither before nor sent has to
 * come out as ngUnbekannt.
 */
#include "VaqTestMain.h"

#include "core/models/TvaqTarnModelBelegeNachlesen.h"

Q_DECLARE_METATYPE(TNachgelesen)
Q_DECLARE_METATYPE(TPosWerte)

namespace {

using N = TNachgelesen;

// The weight is last here so that calls can omit it, but second in the struct, and the braces must
// keep the struct's order: werte(7, t, 1, 2.5) becomes {7, 2.5, t, 1}.
TPosWerte werte(double AMengeKs, const QString &AFertig, int AAnzScann = 0, double AGewichtKs = 0)
{
    return TPosWerte{AMengeKs, AGewichtKs, AFertig, AAnzScann};
}

const QString GuidA = QStringLiteral("{A0000000-0000-4000-8000-00000000000A}");
const QString GuidB = QStringLiteral("{A0000000-0000-4000-8000-00000000000B}");
// Must differ from GuidA and GuidB, since neu() passes those two as the rows known before.
const QString GuidNeu = QStringLiteral("{A0000000-0000-4000-8000-0000000000FF}");

// The defaults describe the row that neu() sends, so zeile(guid) matches it and a case spells out
// only what deviates.
TPosZeile zeile(const QString &AGuid, double AMengeKs = 3, const QString &AArtNr = QStringLiteral("9002"),
                int ASort = 99998)
{
    return TPosZeile{AGuid, AArtNr, ASort, 0, 5, werte(AMengeKs, QStringLiteral("N"))};
}

} // namespace

// The rows read back after a document change of unknown outcome, before / after / something
// else, and what each decides.
class TestBelegeNachlesen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A changed row (sent: 7 of 10 "T" with one scan, before 4 "T" without) read back as ...
    void aenderung_data()
    {
        QTest::addColumn<std::optional<TPosWerte>>("gelesen");
        QTest::addColumn<TNachgelesen>("erwartet");
        const QString t = QStringLiteral("T");
        QTest::newRow("as before") << std::optional(werte(4, t)) << N::ngNichtAusgefuehrt;
        QTest::newRow("as sent") << std::optional(werte(7, t, 1)) << N::ngAusgefuehrt;
        // The difference of 0.0004 vanishes at the three decimals aenderung() passes, so 7.0004
        // still counts as the 7 sent.
        QTest::newRow("as sent, beyond the decimals") << std::optional(werte(7.0004, t, 1)) << N::ngAusgefuehrt;
        QTest::newRow("another quantity") << std::optional(werte(9, t, 1)) << N::ngUnbekannt;
        QTest::newRow("the sent quantity, another code") << std::optional(werte(7, QStringLiteral("J"), 1))
                                                         << N::ngUnbekannt;
        // A mix of old and new values matches neither side as a whole, so it must not pass for
        // "not done".
        QTest::newRow("the old quantity, the new scan count") << std::optional(werte(4, t, 1)) << N::ngUnbekannt;
        QTest::newRow("another weight") << std::optional(werte(7, t, 1, 2.5)) << N::ngUnbekannt;
        // An empty optional means the row was not found, which proves nothing about the change; in
        // abschliessen() a missing head is the success case.
        QTest::newRow("the row not listed") << std::optional<TPosWerte>() << N::ngUnbekannt;
    }
    void aenderung()
    {
        QFETCH(std::optional<TPosWerte>, gelesen);
        QFETCH(TNachgelesen, erwartet);
        QCOMPARE(PosAenderungNachgelesen(werte(4, QStringLiteral("T")), werte(7, QStringLiteral("T"), 1), gelesen, 3),
                 erwartet);
    }

    // Nothing to change: the row as it was is the row as sent.
    void aenderungOhneUnterschied()
    {
        const TPosWerte w = werte(5, QStringLiteral("J"), 1);
        // Before, sent and read are all equal, so both answers would fit; the match with the sent
        // values has to win.
        QCOMPARE(PosAenderungNachgelesen(w, w, w, 3), N::ngAusgefuehrt);
        QCOMPARE(PosAenderungNachgelesen(w, w, werte(6, QStringLiteral("J"), 1), 3), N::ngUnbekannt);
    }

    // A new row (9002, 3 of 5, "N", sort 99998) with A and B listed before; B is just like it.
    void neu_data()
    {
        QTest::addColumn<QList<TPosZeile>>("gelesen");
        QTest::addColumn<bool>("vorherGelesen");
        QTest::addColumn<TNachgelesen>("erwartet");
        QTest::addColumn<QString>("guid");
        const TPosZeile a = zeile(GuidA, 1, QStringLiteral("9001"), 10);
        const TPosZeile b = zeile(GuidB);
        QTest::newRow("no new row") << QList{a, b} << true << N::ngNichtAusgefuehrt << QString();
        // B equals the sent row, so without the earlier list nobody can tell whether B is old or
        // the result of the insert.
        QTest::newRow("no new row, the list before not read") << QList{a, b} << false << N::ngUnbekannt << QString();
        QTest::newRow("one new row as sent") << QList{a, b, zeile(GuidNeu)} << true << N::ngAusgefuehrt << GuidNeu;
        QTest::newRow("one new row as sent, the list before not read")
            << QList{a, b, zeile(GuidNeu)} << false << N::ngUnbekannt << QString();
        QTest::newRow("one new row, another quantity")
            << QList{a, b, zeile(GuidNeu, 4)} << true << N::ngUnbekannt << QString();
        QTest::newRow("one new row, another article")
            << QList{a, b, zeile(GuidNeu, 3, QStringLiteral("9003"))} << true << N::ngUnbekannt << QString();
        // Both unknown GUIDs fit the sent row, so neither may be picked and no GUID is reported.
        QTest::newRow("two new rows as sent")
            << QList{a, b, zeile(GuidNeu), zeile(QStringLiteral("{A0000000-0000-4000-8000-0000000000FE}"))} << true
            << N::ngUnbekannt << QString();
        // Only GUIDs missing from the earlier list count as new. B was known, so the loss of A
        // does not matter.
        QTest::newRow("a row before gone, no new one") << QList{b} << true << N::ngNichtAusgefuehrt << QString();
        // Success has to deliver a usable GUID, so a matching row with an empty one stays
        // undecided.
        QTest::newRow("a new row without GUID") << QList{a, b, zeile(QString())} << true << N::ngUnbekannt << QString();
    }
    void neu()
    {
        QFETCH(QList<TPosZeile>, gelesen);
        QFETCH(bool, vorherGelesen);
        QFETCH(TNachgelesen, erwartet);
        QFETCH(QString, guid);
        // No value stands for a list that was not read, which differs from a list that was read
        // and is empty.
        const std::optional<QStringList> vorher =
            vorherGelesen ? std::optional(QStringList{GuidA, GuidB}) : std::optional<QStringList>();
        QString gefunden;
        // The sent row has no GUID yet, so the match must rest on its other fields. gefunden
        // starts empty and may be filled only on ngAusgefuehrt.
        QCOMPARE(PosNeuNachgelesen(vorher, zeile(QString()), gelesen, 3, &gefunden), erwartet);
        QCOMPARE(gefunden, guid);
    }

    // The head's third info text, "alt" before, "neu" sent, read back as ...
    void kopfText_data()
    {
        QTest::addColumn<std::optional<QString>>("gelesen");
        QTest::addColumn<TNachgelesen>("erwartet");
        QTest::newRow("as before") << std::optional(QStringLiteral("alt\r\nzwei")) << N::ngNichtAusgefuehrt;
        QTest::newRow("as sent") << std::optional(QStringLiteral("neu\r\nzwei")) << N::ngAusgefuehrt;
        // "\n" and "\r\n" must compare as equal, or a text stored with other line ends would look
        // like a foreign change.
        QTest::newRow("as sent, other line ends") << std::optional(QStringLiteral("neu\nzwei")) << N::ngAusgefuehrt;
        QTest::newRow("another text") << std::optional(QStringLiteral("anders")) << N::ngUnbekannt;
        // Here the head was found with an empty text, unlike the last case, where it was not found
        // at all.
        QTest::newRow("empty") << std::optional(QString()) << N::ngUnbekannt;
        QTest::newRow("the head not listed") << std::optional<QString>() << N::ngUnbekannt;
    }
    void kopfText()
    {
        QFETCH(std::optional<QString>, gelesen);
        QFETCH(TNachgelesen, erwartet);
        QCOMPARE(KopfTextNachgelesen(QStringLiteral("alt\r\nzwei"), QStringLiteral("neu\r\nzwei"), gelesen), erwartet);
        // Nothing to change.
        QCOMPARE(KopfTextNachgelesen(QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("x")), N::ngAusgefuehrt);
    }

    // Closing: the head read back among the open heads, with its dak_import, or gone.
    void abschliessen_data()
    {
        QTest::addColumn<std::optional<QString>>("import");
        QTest::addColumn<TNachgelesen>("erwartet");
        QTest::newRow("still listed, open") << std::optional(QStringLiteral("N")) << N::ngNichtAusgefuehrt;
        // An empty flag counts like "N": the head is still open.
        QTest::newRow("still listed, no flag") << std::optional(QString()) << N::ngNichtAusgefuehrt;
        QTest::newRow("listed, imported") << std::optional(QStringLiteral("J")) << N::ngAusgefuehrt;
        // Closing takes the head out of the open ones, so its absence is the proof here.
        QTest::newRow("no longer listed") << std::optional<QString>() << N::ngAusgefuehrt;
    }
    void abschliessen()
    {
        QFETCH(std::optional<QString>, import);
        QFETCH(TNachgelesen, erwartet);
        QCOMPARE(AbschliessenNachgelesen(import), erwartet);
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its moc output has to be included below, after
// the class.
VAQ_TEST_MAIN(TestBelegeNachlesen)
#include "tst_belegenachlesen.moc"

/*
 * Checks the decisions behind a positions view as plain function calls, with no server and no view
 * created: key codes, the quantity entry, post results, closing mode, filter and frame height. The
 * table tests pair a _data slot with a slot of the same name; Qt Test runs the second once for
 * each row, and QFETCH and QTEST read that row's columns. zustaende() and filterModi() compare
 * directly, without a table. The codes proved in virtualKey() are the ones that mengeKSEnter()
 * builds its buffers from (keypad digits from 96, Backspace 8, Shift 16), so the two tables have
 * to change together.
 */
#include "VaqTestMain.h"

#include "screens/views/TViewBelegDetailRegeln.h"

#include <QtTest>

// The widget-free rules of the positions view, as tables.
class TestBelegDetailRegeln : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The quantity buffer keeps virtual-key codes: the keyboard's digits and the pad's taps
    // give the digits, the keypad's digits the codes 96 to 105, Backspace and modifiers are
    // buffered as keys of their own.
    void virtualKey_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("code");
        const int none = Qt::NoModifier;
        const int pad = Qt::KeypadModifier;
        QTest::newRow("digit 0") << int(Qt::Key_0) << none << 48;
        QTest::newRow("digit 9") << int(Qt::Key_9) << none << 57;
        // The code names the key and not the character it types: Shift leaves the 5 at 53, just as
        // the letters give their capital's code with or without it.
        QTest::newRow("digit 5 with shift") << int(Qt::Key_5) << int(Qt::ShiftModifier) << 53;
        QTest::newRow("keypad 0") << int(Qt::Key_0) << pad << 96;
        QTest::newRow("keypad 9") << int(Qt::Key_9) << pad << 105;
        QTest::newRow("letter A") << int(Qt::Key_A) << none << 65;
        QTest::newRow("letter Z") << int(Qt::Key_Z) << int(Qt::ShiftModifier) << 90;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << 8;
        QTest::newRow("Shift") << int(Qt::Key_Shift) << int(Qt::ShiftModifier) << 16;
        QTest::newRow("Ctrl") << int(Qt::Key_Control) << int(Qt::ControlModifier) << 17;
        // Qt reports one key value for both minus keys, so the keypad modifier alone decides
        // between 109 and 189. The comma rows below split in the same way, 110 with the modifier
        // and 188 without.
        QTest::newRow("pad minus") << int(Qt::Key_Minus) << pad << 109;
        QTest::newRow("keyboard minus") << int(Qt::Key_Minus) << none << 189;
        QTest::newRow("comma key (pad ',')") << int(Qt::Key_Comma) << none << 188;
        QTest::newRow("keypad decimal") << int(Qt::Key_Comma) << pad << 110;
        QTest::newRow("F1") << int(Qt::Key_F1) << none << 112;
        // A key without a code still yields a value, 0xFFFD, which lies outside the digit codes
        // and so cannot be mistaken for a typed digit.
        QTest::newRow("without a code") << int(Qt::Key_VolumeUp) << none << 0xFFFD;
    }
    void virtualKey()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, code);
        QCOMPARE(BelegDetailVirtualKey(key, Qt::KeyboardModifiers(modifiers)), code);
    }

    // Enter in the quantity edit: fewer than 13 keys save the edit's value; 13 or more are
    // decoded (a weight code, a GS1 weight) or, when they do not decode, save nothing if they
    // look like a scan and the edit's value if they were typed with corrections.
    void mengeKSEnter_data()
    {
        QTest::addColumn<QString>("buffer");
        QTest::addColumn<int>("art");
        QTest::addColumn<double>("menge");
        // Keypad codes are 96 plus the digit, so 2, 1, 3 become 98, 97, 99. Read as characters
        // these are "bac", not "213".
        const QString keypad = QString(QChar(98)) + QChar(97) + QChar(99); // "2", "1", "3" on the keypad
        QTest::newRow("nothing typed") << "" << int(TMengeKSEnter::Speichern) << 7.0;
        // The weight code of the next row without its last digit: one key below the limit, so even
        // a matching start is not decoded.
        QTest::newRow("12 digits are not decoded") << "212345601250" << int(TMengeKSEnter::Speichern) << 7.0;
        // The expected 1.25 is digits 8 to 12, 01250, read in thousandths.
        QTest::newRow("weight code of 13 digits") << "2123456012505" << int(TMengeKSEnter::Decodiert) << 1.25;
        // GS1 splits this into 01 with the article number 04012345678901, then 3102 with 001500.
        // The last digit of 3102 gives two decimals, so 1500 becomes 15.00.
        QTest::newRow("GS1 weight") << "01040123456789013102001500" << int(TMengeKSEnter::Decodiert) << 15.0;
        QTest::newRow("13 keys, not a weight code") << "4012345678901" << int(TMengeKSEnter::NichtDecodiert) << 7.0;
        // With the three keypad codes the buffer has 13 keys and would be the weight code above if
        // the codes were turned into digits. They are not, and since none of them is a correction
        // key the entry counts as a failed scan.
        QTest::newRow("keypad digits stay codes") << keypad + "3456012505" << int(TMengeKSEnter::NichtDecodiert)
                                                  << 7.0;
        const QString backspace(QChar(8));
        const QString shift(QChar(16));
        // 11 digits, the Backspace and one digit make exactly 13 keys, so the correction key
        // itself lifts the buffer to the limit. It also marks the entry as typed, which is why the
        // edit's value is saved.
        QTest::newRow("a Backspace among them") << "21234560125" + backspace + "5" << int(TMengeKSEnter::Speichern)
                                                << 7.0;
        QTest::newRow("typed, six Backspaces, typed") << "1234567" + backspace.repeated(6) + "3"
                                                      << int(TMengeKSEnter::Speichern) << 7.0;
        QTest::newRow("an arrow key") << "401234567890" + QString(QChar(37)) << int(TMengeKSEnter::Speichern) << 7.0;
        // Code 46 is also the character '.', but in this buffer it means the Delete key and
        // therefore marks typed input.
        QTest::newRow("Delete") << "40123456789" + QString(QChar(46)) + "0" << int(TMengeKSEnter::Speichern) << 7.0;
        QTest::newRow("Home and End") << QString(QChar(36)) + "40123456789" + QString(QChar(35))
                                      << int(TMengeKSEnter::Speichern) << 7.0;
        // Shift as the last key has no character after it and counts as typing. In the next row
        // each Shift is followed by its letter, as a scanner sends capitals, so those 22 keys
        // remain a scan.
        QTest::newRow("Shift on its own") << "401234567890" + shift << int(TMengeKSEnter::Speichern) << 7.0;
        QTest::newRow("shifted letters of a batch") << "010401234567890110" + shift + "A" + shift + "B"
                                                    << int(TMengeKSEnter::NichtDecodiert) << 7.0;
    }
    void mengeKSEnter()
    {
        QFETCH(QString, buffer);
        QFETCH(int, art);
        QFETCH(double, menge);
        // 7.0 plays the edit's value. It must come back unchanged in Menge for both Speichern and
        // NichtDecodiert; only a decoded code replaces it.
        const TMengeKSEnter enter = BelegDetailMengeKSEnter(buffer, 7.0);
        QCOMPARE(int(enter.Art), art);
        QCOMPARE(enter.Menge, menge);
    }

    // The two input states and what the post results of the documents model do.
    void zustaende()
    {
        TPositionEingabeResult r;
        r.Finished = true;
        QCOMPARE(BelegDetailEingabeZustand(r).MengenEingabe, false);
        r.Finished = false;
        QCOMPARE(BelegDetailEingabeZustand(r).MengenEingabe, true);
        // Finished is still false from the step before, so this is an unfinished entry with an
        // error, and changing must be off.
        r.Error = true;
        QCOMPARE(BelegDetailEingabeZustand(r).Aendern, false);

        // Packs the three flags into one string in the order SpeichernAbbrechen, GridEnabled,
        // ScanZustand. "011" thus means: save not cancelled, grid enabled, scan state on.
        const auto post = [](TPosPostResultTyp AResult) {
            const TBelegDetailPostZustand z = BelegDetailPostZustand(AResult);
            return QString::number(z.SpeichernAbbrechen) + QString::number(z.GridEnabled)
                   + QString::number(z.ScanZustand);
        };
        QCOMPARE(post(TPosPostResultTyp::pprEnable), QStringLiteral("100"));
        QCOMPARE(post(TPosPostResultTyp::pprDisable), QStringLiteral("010"));
        QCOMPARE(post(TPosPostResultTyp::pprDisableAndReset), QStringLiteral("011"));
    }

    void abschliessen_data()
    {
        QTest::addColumn<int>("modus");
        QTest::addColumn<bool>("mitVorher");
        QTest::addColumn<bool>("ohneVorher");
        QTest::addColumn<bool>("mit");
        QTest::addColumn<bool>("ohne");
        // For modes 0 to 2 the previous flags differ from the expected ones, so a function that
        // merely returned its input would fail. The last two rows show that other numbers,
        // negative ones included, leave the flags as they were.
        QTest::newRow("0: both") << 0 << false << false << true << true;
        QTest::newRow("1: only mit Beleg") << 1 << true << true << true << false;
        QTest::newRow("2: only ohne Beleg") << 2 << true << true << false << true;
        QTest::newRow("7 keeps them") << 7 << true << false << true << false;
        QTest::newRow("-1 keeps them") << -1 << false << true << false << true;
    }
    void abschliessen()
    {
        QFETCH(int, modus);
        QFETCH(bool, mitVorher);
        QFETCH(bool, ohneVorher);
        const TBelegDetailAbschliessen a = BelegDetailAbschliessen(modus, {mitVorher, ohneVorher});
        QTEST(a.MitBeleg, "mit");
        QTEST(a.OhneBeleg, "ohne");
    }

    void filterCaption_data()
    {
        QTest::addColumn<int>("pos");
        QTest::addColumn<int>("sub");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("image");
        // The counts appear as soon as one of them is above zero, and then both are printed, the
        // zero too. The image changes from 6 to 4 under the same condition.
        QTest::newRow("nothing hidden") << 0 << 0 << "Erledigt Filter" << 6;
        QTest::newRow("positions hidden") << 3 << 0 << "Erledigt Filter\n( Anzahl 3 / 0)" << 4;
        QTest::newRow("sub-positions hidden") << 0 << 12 << "Erledigt Filter\n( Anzahl 0 / 12)" << 4;
    }
    void filterCaption()
    {
        QFETCH(int, pos);
        QFETCH(int, sub);
        const TBelegDetailFilterCaption c = BelegDetailFilterCaption(pos, sub);
        QTEST(c.Caption, "caption");
        QTEST(c.ImageIndex, "image");
    }

    // Shows and leaves: the parked filter comes back on a return; a fresh open starts without.
    void filterModi()
    {
        using M = TPosFilterMode;
        // The first argument is true on a return. A full round trip is pfmEnable, parked as
        // pfmWaseEnabled on leaving, and pfmEnable again on return; a disabled filter stays
        // disabled throughout.
        QCOMPARE(BelegDetailFilterBeimZeigen(true, M::pfmWaseEnabled), M::pfmEnable);
        QCOMPARE(BelegDetailFilterBeimZeigen(true, M::pfmDisable), M::pfmDisable);
        QCOMPARE(BelegDetailFilterBeimZeigen(false, M::pfmWaseEnabled), M::pfmDisable);
        QCOMPARE(BelegDetailFilterBeimZeigen(false, M::pfmEnable), M::pfmDisable);
        QCOMPARE(BelegDetailFilterBeimVerlassen(M::pfmEnable), M::pfmWaseEnabled);
        QCOMPARE(BelegDetailFilterBeimVerlassen(M::pfmDisable), M::pfmDisable);
    }

    // Height of the information frame: folded without texts, else the kept height or 80.
    void infoHoehe_data()
    {
        QTest::addColumn<bool>("texte");
        QTest::addColumn<int>("gemerkt");
        QTest::addColumn<int>("hoehe");
        // The folded height is 1 and not 0, and it wins over a kept 140. That is why a kept 1 two
        // rows below means "folded" and falls back to 80.
        QTest::newRow("no texts") << false << 140 << 1;
        QTest::newRow("nothing kept") << true << 0 << 80;
        QTest::newRow("1 kept counts as nothing") << true << 1 << 80;
        QTest::newRow("kept height") << true << 140 << 140;
    }
    void infoHoehe()
    {
        QFETCH(bool, texte);
        QFETCH(int, gemerkt);
        QTEST(BelegDetailInfoHoehe(texte, gemerkt), "hoehe");
        // Heights 0 and 1 must not overwrite the kept one, otherwise folding the frame would lose
        // the height to restore: with 140 kept, 1 gives 140 and 95 gives 95.
        QCOMPARE(BelegDetailInfoHoeheMerken(1, gemerkt), gemerkt);
        QCOMPARE(BelegDetailInfoHoeheMerken(0, gemerkt), gemerkt);
        QCOMPARE(BelegDetailInfoHoeheMerken(95, gemerkt), 95);
    }
};

VAQ_TEST_MAIN(TestBelegDetailRegeln)
#include "tst_belegdetailregeln.moc"

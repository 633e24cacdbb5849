/*
 * Checks ERP button edits from the outside: a test sets a function, text or label on the
 * properties object and reads the effect back from the widget. Most tests build a fresh edit, take
 * its properties and compare look, mask, short cut, text or field after simulated keys, clicks or
 * focus changes. Table-driven tests pair a slot with a _data slot of the same name whose rows hold
 * input and expected result. The only state shared between tests is the global function hook,
 * which is emptied after each run.
 */
#include "VaqTestMain.h"

#include "table/Table.h"
#include "toolkit/edit/DataSource.h"
#include "toolkit/edit/TvaqcxErpButtonEdit.h"
#include "toolkit/edit/TvaqcxTextEdit.h"

#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>

// QTest::addColumn and QFETCH carry values through QVariant, so each enum used as a column type
// needs its metatype. The declarations stand outside any namespace and ahead of the first use, as
// the macro requires.
Q_DECLARE_METATYPE(TvaqErpButtonEditFunction)
Q_DECLARE_METATYPE(TvaqErpButtonEditAnzLabelTyp)
Q_DECLARE_METATYPE(TvaqButtonEditDblClickType)
Q_DECLARE_METATYPE(TvaqButtonEditInF2)
Q_DECLARE_METATYPE(TvaqButtonEditGlyph)
Q_DECLARE_METATYPE(VaqEditButtonKind)

namespace {

// Records validations and answers them with the text and "!".
class RecordingProperties : public TvaqErpButtonEditProperties
{
public:
    // The base class runs first, so the log holds the value as the base left it. The added "!"
    // then makes a validation visible in the edit: "ab-1" is logged as "validate:ab-1" and comes
    // back as "ab-1!".
    void DoOnValidate(QVariant &value, QString &errorText, bool &error) override
    {
        TvaqErpButtonEditProperties::DoOnValidate(value, errorText, error);
        log << QStringLiteral("validate:") + value.toString();
        value = value.toString() + QLatin1Char('!');
    }
    // The handlers set up in buttonClick write here too, so a single list gives the order of
    // validation, click event and hook.
    QStringList log;
};

} // namespace

// Qt Test runs each private slot as a test and calls it once per row of the matching _data slot.
// Expected values therefore belong in the rows, not in the test bodies.
class TestErpButtonEdit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs after every test function and every data row, also after a failed one. The hook is
    // global, and buttonClick fills it with a lambda that captures a pointer to that row's
    // properties object; left in place, it would be called by later tests.
    void cleanup() { ErpButtonFunctionHook() = nullptr; }

    // The function of button 1 sets mask, case, double-click type, short cut and look.
    void button1Function_data()
    {
        // The columns are filled by position: each row below must stream its values in this order
        // and with exactly these types, or Qt Test stops with an assertion. A bare int for an enum
        // column would not do.
        QTest::addColumn<TvaqErpButtonEditFunction>("function");
        QTest::addColumn<TvaqErpButtonEditAnzLabelTyp>("anzType");
        QTest::addColumn<bool>("regexMask");
        QTest::addColumn<bool>("upper");
        QTest::addColumn<TvaqButtonEditDblClickType>("dblClick");
        QTest::addColumn<TvaqButtonEditInF2>("inF2");
        QTest::addColumn<int>("shortCut");
        QTest::addColumn<TvaqButtonEditGlyph>("glyph");
        QTest::addColumn<VaqEditButtonKind>("look");

        // Short names for the two commonest looks keep the rows readable. Text is the look that
        // carries the caption "F2"; Glyph shows a picture and no caption.
        const auto F2 = VaqEditButtonKind::Text;
        const auto pic = VaqEditButtonKind::Glyph;
        QTest::newRow("fCustom") << fCustom << altNone << false << false << dctNone << if2None << scF2 << gF2 << F2;
        QTest::newRow("fEditPruefung") << fEditPruefung << altNone << false << false << dctNone << if2None << scF2
                                       << gF2 << F2;
        QTest::newRow("fUndStrings") << fUndStrings << altNone << false << false << dctNone << if2None << scF2 << gF2
                                     << F2;
        QTest::newRow("fMandant") << fMandant << altNone << false << true << dctNone << if2None << scF2 << gF2 << F2;
        QTest::newRow("fPhone") << fPhone << altNone << false << false << dctNone << if2None << scF2 << gPhone << pic;
        QTest::newRow("fSkype") << fSkype << altNone << false << false << dctNone << if2None << scF2 << gSkype << pic;
        QTest::newRow("fMail") << fMail << altNone << false << false << dctNone << if2None << scF2 << gMail << pic;
        QTest::newRow("fWeb") << fWeb << altNone << false << false << dctNone << if2None << scF2 << gWeb << pic;
        QTest::newRow("fGeoPointMap") << fGeoPointMap << altNone << false << false << dctNone << if2None << scF2
                                      << gGeoPointMap << pic;
        // The only row with Alt+F2 and with the arrow look. The different key lets a pop-up button
        // stand beside an F2 button, which shortCuts relies on.
        QTest::newRow("fPopUpButton") << fPopUpButton << altNone << false << false << dctNone << if2None << scAltF2
                                      << gDown << VaqEditButtonKind::DownArrow;
        // The only function that by itself brings a button-1 rule for F2 as well as a double-click
        // type; the other rows with if2ExactAndAlsoEmpty get it from their label type.
        QTest::newRow("fNamen") << fNamen << altNone << false << true << dctNamen << if2ExactAndAlsoEmpty << scF2
                                << gF2 << F2;
        QTest::newRow("fArtikel") << fArtikel << altNone << false << true << dctArtikel << if2None << scF2 << gF2
                                  << F2;
        QTest::newRow("fArtikelMulitAuswahl") << fArtikelMulitAuswahl << altNone << false << true << dctArtikel
                                              << if2None << scF2 << gF2 << F2;
        // The three fGefall functions are the ones that set the regular-expression mask, together
        // with upper case.
        QTest::newRow("fGefall") << fGefall << altNone << true << true << dctNone << if2None << scF2 << gF2 << F2;
        QTest::newRow("fGefallProKunde") << fGefallProKunde << altNone << true << true << dctNone << if2None << scF2
                                         << gF2 << F2;
        QTest::newRow("fGefallRkreisKunde") << fGefallRkreisKunde << altNone << true << true << dctNone << if2None
                                            << scF2 << gF2 << F2;
        QTest::newRow("fF2Fertitungsauftrag") << fF2Fertitungsauftrag << altNone << false << true
                                              << dctFertitungsauftrag << if2None << scF2 << gF2 << F2;
        QTest::newRow("fPlzOrt") << fPlzOrt << altNone << false << false << dctNone << if2None << scF2 << gF2 << F2;
        QTest::newRow("fCustomTabellen") << fCustomTabellen << altNone << false << true << dctNone << if2None << scF2
                                         << gF2 << F2;
        QTest::newRow("fAbrechnungsperiode") << fAbrechnungsperiode << altNone << false << true << dctNone << if2None
                                             << scF2 << gF2 << F2;
        // The label type can decide the double-click type: fCustom alone gives dctNone (first
        // row), with an article label it gives dctArtikel, while case and mask stay those of
        // fCustom.
        QTest::newRow("article label") << fCustom << altArtBez1ArtBez2 << false << false << dctArtikel << if2None
                                       << scF2 << gF2 << F2;
        QTest::newRow("name label") << fKst << altAdresseKurz << false << true << dctNamen << if2ExactAndAlsoEmpty
                                    << scF2 << gF2 << F2;
        // The label wins over the function here. fGefall with altNone gives the mask and dctNone;
        // with altName the mask is off and double-click and F2 rule are those of a name, while
        // upper case is on either way.
        QTest::newRow("name label on a business case") << fGefall << altName << false << true << dctNamen
                                                       << if2ExactAndAlsoEmpty << scF2 << gF2 << F2;
    }
    void button1Function()
    {
        QFETCH(TvaqErpButtonEditFunction, function);
        QFETCH(TvaqErpButtonEditAnzLabelTyp, anzType);
        QFETCH(bool, regexMask);
        QFETCH(bool, upper);
        QFETCH(TvaqButtonEditDblClickType, dblClick);
        QFETCH(TvaqButtonEditInF2, inF2);
        QFETCH(int, shortCut);
        QFETCH(TvaqButtonEditGlyph, glyph);
        QFETCH(VaqEditButtonKind, look);

        TvaqcxErpButtonEdit edit;
        TvaqErpButtonEditProperties *p = edit.vaqProperties();
        // Buttons come into being with their function: a new edit has none, and setting function 1
        // makes exactly one.
        QCOMPARE(edit.buttonCount(), 0);
        // Label type and custom table are in place before the function is set, because the rows
        // check what the function makes of values it finds. "LAGER" survives only for
        // fCustomTabellen; for the others the table name reads back empty.
        p->AnzLabel()->setAnzType(anzType);
        p->setButton1BereichCustomTabelle(QStringLiteral("LAGER"));
        p->SetButton1Function(function);

        // Both sides are bool, so a row with false accepts any mask kind other than the extended
        // regular expression; the next line then asks for an empty mask text.
        QCOMPARE(edit.maskKind() == VaqEditMaskKind::RegExprExtended, regexMask);
        QCOMPARE(edit.editMask(), regexMask ? TvaqErpButtonEditProperties::gefallMask() : QString());
        QCOMPARE(edit.upperCase(), upper);
        QCOMPARE(p->DblClickType(), dblClick);
        QCOMPARE(p->Button1InF2(), inF2);
        QCOMPARE(p->Button1ShortCut(), shortCut);
        QCOMPARE(p->Button1Glyph(), glyph);
        QCOMPARE(edit.buttonCount(), 1);
        QVERIFY(edit.isButtonVisible(0));
        QCOMPARE(edit.buttonKind(0), look);
        // Caption and glyph exclude each other, and the arrow look has neither: fMail has a glyph
        // and no caption, fNamen the caption "F2" and no glyph, fPopUpButton an empty caption and
        // no glyph.
        QCOMPARE(edit.buttonCaption(0), look == VaqEditButtonKind::Text ? QStringLiteral("F2") : QString());
        QCOMPARE(edit.buttonHasGlyph(0), look == VaqEditButtonKind::Glyph);
        QCOMPARE(p->Button1BereichCustomTabelle(),
                 function == fCustomTabellen ? QStringLiteral("LAGER") : QString());

        // fNone hides the button and drops short cut and look; mask and case stay.
        p->SetButton1Function(fNone);
        // The button is hidden, not removed, so index 0 can still be asked for its kind below.
        QVERIFY(!edit.isButtonVisible(0));
        QCOMPARE(p->Button1ShortCut(), scNone);
        QCOMPARE(p->Button1Glyph(), gStandard);
        QCOMPARE(edit.buttonKind(0), VaqEditButtonKind::Ellipsis);
        QCOMPARE(edit.upperCase(), upper);
        QCOMPARE(edit.maskKind() == VaqEditMaskKind::RegExprExtended, regexMask);
    }

    // A business-case number, then an article: the mask goes, the article look-up stays.
    void gefallThenArtikel()
    {
        TvaqcxErpButtonEdit edit;
        TvaqErpButtonEditProperties *p = edit.vaqProperties();
        p->SetButton1Function(fGefall);
        QCOMPARE(edit.buttonCaption(0), QStringLiteral("F2"));
        QVERIFY(edit.upperCase());
        QCOMPARE(edit.maskKind(), VaqEditMaskKind::RegExprExtended);
        p->SetButton1Function(fArtikel);
        QCOMPARE(edit.maskKind(), VaqEditMaskKind::Standard);
        // Not only the mask kind but also the mask text must go; a leftover text would come back
        // into force with the next change of kind.
        QCOMPARE(edit.editMask(), QString());
        QCOMPARE(p->DblClickType(), dctArtikel);
        // The way back matters as well: fGefall has no double-click type of its own and has to
        // reset the one that fArtikel left.
        p->SetButton1Function(fGefall);
        QCOMPARE(p->DblClickType(), dctNone);
    }

    // What the business-case mask lets through, typed key by key.
    void gefallMaskInput_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // Lower-case letters are raised as they are typed, and seven digits fit behind the hyphen.
        QTest::newRow("digits") << QStringLiteral("ab-1234567") << QStringLiteral("AB-1234567");
        // A blank may stand in a digit place: "12  567" fills all seven places and keeps both
        // blanks.
        QTest::newRow("blanks") << QStringLiteral("xy-12  567") << QStringLiteral("XY-12  567");
        // A refused character is dropped without ending the input: after "12" the apostrophe is
        // lost and "4" takes the place it would have had.
        QTest::newRow("no apostrophe") << QStringLiteral("ab-12'4") << QStringLiteral("AB-124");
        // The "1" does not fit the second letter place and is dropped, so "b" fills that place and
        // the result is "AB".
        QTest::newRow("digit for a letter") << QStringLiteral("a1b") << QStringLiteral("AB");
        QTest::newRow("eighth digit") << QStringLiteral("ab-12345678") << QStringLiteral("AB-1234567");
    }
    void gefallMaskInput()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        TvaqcxErpButtonEdit edit;
        edit.vaqProperties()->SetButton1Function(fGefall);
        // The text is typed rather than set with setText, since it is the filtering of single keys
        // that is tested.
        QTest::keyClicks(&edit, typed);
        QCOMPARE(edit.text(), shown);
    }

    // Which button a key clicks; button 2 is set first, then button 1.
    void shortCuts_data()
    {
        QTest::addColumn<TvaqErpButtonEditFunction>("function1");
        QTest::addColumn<TvaqErpButtonEditFunction>("function2");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QList<int>>("clicks");
        // The key and modifier columns are plain int, so the Qt enums are converted here and
        // turned back in the keyClick call.
        const int alt = int(Qt::AltModifier);
        QTest::newRow("F2 on button 1") << fNamen << fNone << int(Qt::Key_F2) << 0 << QList<int>{0};
        // Modifiers must match exactly: Shift+F2 is not F2, so nothing is clicked and the key
        // passes through.
        QTest::newRow("shift F2") << fNamen << fNone << int(Qt::Key_F2) << int(Qt::ShiftModifier) << QList<int>{};
        // The expected clicks are zero-based indexes, so 1 stands for button 2.
        QTest::newRow("alt F2 on pop-up button 2") << fNamen << fPopUpButton << int(Qt::Key_F2) << alt
                                                   << QList<int>{1};
        QTest::newRow("F2 beside pop-up button 2") << fNamen << fPopUpButton << int(Qt::Key_F2) << 0
                                                   << QList<int>{0};
        // Both buttons want Alt+F2. Button 1 is set last and takes the key, after which button 2
        // has none; the key must not click both.
        QTest::newRow("button 1 takes alt F2 from button 2") << fPopUpButton << fPopUpButton << int(Qt::Key_F2)
                                                             << alt << QList<int>{0};
        // The same fCustom that gives button 1 the F2 key gives button 2 no key at all.
        QTest::newRow("plain button 2 has no key") << fNone << fCustom << int(Qt::Key_F2) << 0 << QList<int>{};
        QTest::newRow("no functions") << fNone << fNone << int(Qt::Key_F2) << 0 << QList<int>{};
    }
    void shortCuts()
    {
        QFETCH(TvaqErpButtonEditFunction, function1);
        QFETCH(TvaqErpButtonEditFunction, function2);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QList<int>, clicks);

        TvaqcxErpButtonEdit edit;
        TvaqErpButtonEditProperties *p = edit.vaqProperties();
        QList<int> seen;
        p->OnAfterButtonClick = [&seen](TvaqErpButtonEditProperties *, int index) { seen << index; };
        // The order is part of the test: button 2 must already hold its short cut when button 1 is
        // set, or there would be nothing to take away.
        p->SetButton2Function(function2);
        p->SetButton1Function(function1);
        if (function1 == fPopUpButton && function2 == fPopUpButton)
            QCOMPARE(p->Button2ShortCut(), scNone);
        QList<int> keys;
        // The handler gets the key by reference and notes the value at that moment. A key already
        // used for a button arrives as 0.
        connect(edit.vaqSignals(), &VaqEditSignals::OnKeyDown, &edit,
                [&keys](int &k, Qt::KeyboardModifiers) { keys << k; });
        QTest::keyClick(&edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(seen, clicks);
        // A key that clicked a button is swallowed (the modifier keys come first).
        QVERIFY(!keys.isEmpty());
        // Only the last entry counts, because with a modifier the press of Alt or Shift is noted
        // before F2. Alt+F2 on a pop-up button ends with 0, Shift+F2 on button 1 ends with the F2
        // key itself.
        QCOMPARE(keys.last(), clicks.isEmpty() ? key : 0);
    }

    // A click re-validates for fEditPruefung only, then raises OnAfterButtonClick, then asks
    // the extension point, whose answer becomes the text.
    void buttonClick_data()
    {
        QTest::addColumn<TvaqErpButtonEditFunction>("function");
        QTest::addColumn<bool>("hookAnswers");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<QString>("text");
        // The click validates "ab-1" first, which makes the text "ab-1!", and the event that
        // follows already sees the new text.
        QTest::newRow("check") << fEditPruefung << false
                               << QStringList{QStringLiteral("validate:ab-1"), QStringLiteral("after:0:ab-1!")}
                               << QStringLiteral("ab-1!");
        QTest::newRow("custom") << fCustom << false << QStringList{QStringLiteral("after:0:ab-1")}
                                << QStringLiteral("ab-1");
        // The hook comes last: the click event still reads "ab-1", and only then does the answer
        // "X-42" replace it.
        QTest::newRow("hook") << fCustom << true
                              << QStringList{QStringLiteral("after:0:ab-1"), QStringLiteral("hook:0")}
                              << QStringLiteral("X-42");
    }
    void buttonClick()
    {
        QFETCH(TvaqErpButtonEditFunction, function);
        QFETCH(bool, hookAnswers);
        QFETCH(QStringList, log);
        QFETCH(QString, text);

        TvaqcxErpButtonEdit edit;
        auto *p = new RecordingProperties;
        // The recorder takes the place of the edit's own properties and is tied to the edit before
        // a function is set, so that button and validation both work through the overridden
        // DoOnValidate.
        edit.setvaqPropertiesObject(p);
        p->SetMasterControl(&edit);
        // The text is read inside the handler, which proves what the edit showed at that moment. A
        // failing QCOMPARE returns from the lambda only: the log entry is then absent, and the
        // test goes on.
        p->OnAfterButtonClick = [p, &edit](TvaqErpButtonEditProperties *sender, int index) {
            QCOMPARE(sender, p);
            p->log << QStringLiteral("after:%1:").arg(index) + edit.text();
        };
        ErpButtonFunctionHook() = [p, hookAnswers](TvaqErpButtonEditProperties *, int index, QVariant &result) {
            p->log << QStringLiteral("hook:%1").arg(index);
            result = QStringLiteral("X-42");
            return hookAnswers;
        };
        // Rows with hookAnswers false run with no hook at all, not with one that answers false.
        if (!hookAnswers)
            ErpButtonFunctionHook() = nullptr;
        p->SetButton1Function(function);
        // Keeps "ab-1" in lower case whatever the function has set, so that the expected log
        // entries match letter by letter.
        edit.setUpperCase(false);
        edit.setText(QStringLiteral("ab-1"));
        QTest::mouseClick(edit.button(0), Qt::LeftButton);
        QCOMPARE(p->log, log);
        QCOMPARE(edit.text(), text);
        // A text supplied by the hook ends up fully selected.
        if (hookAnswers)
            QCOMPARE(edit.selectedText(), text);
    }

    // Leaving the from-edit for its to-edit (or for nowhere) keeps the range ordered:
    // ordinal, case-sensitive text comparison.
    void toEdit_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("leaveToOther");
        QTest::addColumn<QString>("expected");
        QTest::newRow("to sorts before") << QStringLiteral("B100") << QStringLiteral("A200") << false
                                         << QStringLiteral("B100");
        // The comparison goes character by character, so "C" sorts after "B100" although it is
        // shorter, and the to-value stays.
        QTest::newRow("to sorts after") << QStringLiteral("B100") << QStringLiteral("C") << false
                                        << QStringLiteral("C");
        QTest::newRow("equal") << QStringLiteral("B100") << QStringLiteral("B100") << false
                               << QStringLiteral("B100");
        // In ordinal order "C" (67) comes before "b" (98), so the to-value is replaced. A
        // comparison without regard to case would keep "C".
        QTest::newRow("capitals sort first") << QStringLiteral("b100") << QStringLiteral("C") << false
                                             << QStringLiteral("b100");
        // An empty text sorts before any other, so an empty upper end is filled with the
        // from-value.
        QTest::newRow("empty to") << QStringLiteral("B100") << QString() << false << QStringLiteral("B100");
        // Going to a third control leaves even a reversed range alone: "A200" stays below "B100".
        QTest::newRow("left for a third control") << QStringLiteral("B100") << QStringLiteral("A200") << true
                                                  << QStringLiteral("A200");
    }
    void toEdit()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, leaveToOther);
        QFETCH(QString, expected);

        // The window owns the three edits and deletes them when it goes out of scope.
        QWidget window;
        auto *fromEdit = new TvaqcxErpButtonEdit(&window);
        auto *toEdit = new TvaqcxErpButtonEdit(&window);
        auto *other = new TvaqcxTextEdit(&window);
        fromEdit->move(10, 10);
        toEdit->move(10, 50);
        other->move(10, 90);
        fromEdit->vaqProperties()->setBisButtonEdit(toEdit);
        window.resize(300, 200);
        window.show();
        // Focus events reach the edits only in an active window, so the focus changes below have
        // to wait for it.
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // The range is put in order on leaving the from-edit, so that edit must really have the
        // focus first.
        fromEdit->setFocus(Qt::TabFocusReason);
        QVERIFY(fromEdit->hasFocus());
        fromEdit->setText(from);
        toEdit->setText(to);
        (leaveToOther ? static_cast<QWidget *>(other) : toEdit)->setFocus(Qt::TabFocusReason);
        QCOMPARE(toEdit->text(), expected);
        // Only the to-edit may be adjusted; the from-value is the fixed end of the range.
        QCOMPARE(fromEdit->text(), from);
    }

    // The data-bound edit answers the text under validation while its chain runs, also
    // after a throwing handler, and writes the field on exit.
    void dbValidateText()
    {
        Table table;
        table.addField(QStringLiteral("gefall"), FieldType::String);
        table.open();
        table.append();
        table.field(QStringLiteral("gefall"))->setAsString(QStringLiteral("AB-1"));
        // Posting ends the append, so the Edit state checked at the end comes from the edit
        // control.
        table.post();

        // Table and source are declared before the edit and so outlive it: locals are destroyed in
        // reverse order.
        DataSource source;
        source.setDataSet(&table);
        TvaqcxErpDBButtonEdit edit;
        edit.setDataSource(&source);
        edit.setDataField(QStringLiteral("gefall"));
        QCOMPARE(edit.text(), QStringLiteral("AB-1"));

        QString seen;
        bool fail = false;
        // The handler asks the edit from inside the running validation, then either throws or
        // appends "7". Everything is captured by reference, so setting fail later changes its
        // behaviour.
        connect(edit.vaqSignals(), &VaqEditSignals::OnValidate, &edit,
                [&](QVariant &value, QString &, bool &) {
                    seen = edit.vaqValidateText();
                    if (fail)
                        throw std::runtime_error("handler");
                    value = value.toString() + QLatin1Char('7');
                });
        edit.setText(QStringLiteral("AB-2"));
        QVERIFY(edit.vaqValidateEdit());
        // Inside the chain the edit answered "AB-2", the value before the suffix; once the chain
        // is through, both text and answer are "AB-27".
        QCOMPARE(seen, QStringLiteral("AB-2"));
        QCOMPARE(edit.text(), QStringLiteral("AB-27"));
        QCOMPARE(edit.vaqValidateText(), QStringLiteral("AB-27"));

        fail = true;
        edit.setText(QStringLiteral("AB-3"));
        // The exception passes through the edit to the caller. Afterwards the answer must be the
        // current text "AB-3" again and not a value left over from the broken chain.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, edit.vaqValidateEdit());
        QCOMPARE(edit.vaqValidateText(), QStringLiteral("AB-3"));

        fail = false;
        edit.setText(QStringLiteral("AB-4"));
        // The text was set from code, so the edit is marked as modified before the exit that has
        // to write it.
        edit.vaqMarkModified();
        edit.vaqExit();
        // The exit validates once more and writes the result, "AB-4" becoming "AB-47", but does
        // not post: the table stays in Edit.
        QCOMPARE(table.state(), TableState::Edit);
        QCOMPARE(table.field(QStringLiteral("gefall"))->asString(), QStringLiteral("AB-47"));
    }

    // The display label sits right of the edit, shows "&" and markup as they are and goes with altNone.
    void displayLabel()
    {
        QWidget window;
        auto *edit = new TvaqcxErpButtonEdit(&window);
        edit->setGeometry(10, 10, 120, 24);
        TvaqErpAnzEditLabel *anz = edit->vaqProperties()->AnzLabel();
        QCOMPARE(anz->Position(), lpRight);
        anz->setText(QStringLiteral("Müller & Co"));
        anz->setAnzType(altName);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(anz->label());
        QVERIFY(anz->label()->isVisible());
        // Both positions are in window coordinates. The edit starts at 10 and is 120 wide, so
        // right() is 129 and the label must begin there or later.
        QVERIFY(anz->label()->x() >= edit->geometry().right());
        QCOMPARE(anz->label()->text(), QStringLiteral("Müller & Co"));
        // A QLabel with a buddy takes "&" as the mark of a short-cut key and hides it; without one
        // the name is shown in full.
        QCOMPARE(anz->label()->buddy(), nullptr);
        QCOMPARE(anz->label()->palette().color(QPalette::WindowText), QColor(Qt::blue));
        // A name from the server that looks like markup is shown as typed.
        anz->setText(QStringLiteral("<b>Müller</b> <img src=x>"));
        QCOMPARE(anz->label()->text(), QStringLiteral("<b>Müller</b> <img src=x>"));
        // QLabel's default AutoText format would render such a text as rich text and could load
        // the image, so plain text has to be set explicitly.
        QCOMPARE(anz->label()->textFormat(), Qt::PlainText);

        anz->setAnzType(altNone);
        // With altNone the label object is gone, so label() may be null and callers must check it.
        // The text is cleared along with it.
        QVERIFY(!anz->label());
        QCOMPARE(anz->Text(), QString());
    }
};

// The macro supplies the test program's entry point. The moc output is included after it because a
// class with Q_OBJECT that is defined in a .cpp file needs it in the same translation unit.
VAQ_TEST_MAIN(TestErpButtonEdit)
#include "tst_erpbuttonedit.moc"

#include "VaqBelegeEnv.h"
#include "VaqTestMain.h"

#include "FakeTarnView.h"
#include "VaqTestServer.h"
#include "VaqTestViews.h"
#include "appserver/AppServerTransport.h"
#include "appserver/TvaqAppServerFunctions.h"
#include "core/base/TarnUnknownOutcome.h"
#include "core/base/TvaqTarnAsyncCore.h"
#include "core/base/TvaqTarnLogCore.h"
#include "core/models/TvaqTarnModelBelege.h"
#include "screens/frames/TBelegInfoFrame.h"
#include "screens/framework/TvaqTarnViewManager.h"
#include "screens/gui/TGuiSystem.h"
#include "screens/gui/TvaqTarnApplGui.h"
#include "screens/views/TViewKopfDaten.h"
#include "table/Table.h"
#include "toolkit/actions/TvaqAction.h"
#include "toolkit/actions/TvaqcxButton.h"
#include "toolkit/edit/TvaqcxRichEdit.h"

#include <QScopeGuard>

#include <memory>

using enum TTarnViewName;

namespace {

const QString kSaved = QStringLiteral("Lieferschein beilegen\r\nKopie an Buero");

} // namespace

// The document info frame, and the head view saving the third info text against the test
// application server.
class TestKopfDaten : public QObject
{
    Q_OBJECT

private:
    vaqtest::TestServerFixture m_fixture;
    std::unique_ptr<TGuiSystem> m_gui;
    std::unique_ptr<vaqtest::ViewAppl> m_views;

    QString storedInfo3()
    {
        return m_fixture.server().query(QStringLiteral("SELECT dak_info3 FROM dakopf WHERE dak_id = 1008")).value(0).value(0).toString();
    }
    bool settled() { return m_views->settled(); }

    // The head view over a positions stand-in, for head 1008 of a freshly loaded model.
    struct Screen : vaqtest::ViewScreen
    {
        std::unique_ptr<TvaqTarnModelBelege> model;

        explicit Screen(TvaqTarnApplGui *appl)
            : ViewScreen({1024, 600})
        {
            registry.RegisterView(fnBelegeKopfDaten, TvaqTarnBaseView::ViewClassOf<TViewKopfDaten>());
            registry.RegisterView(fnBelegePositionenKommissionieren, FakeTarnView::Class(QStringLiteral("positionen")));

            model = std::make_unique<TvaqTarnModelBelege>(nullptr, appl);
            model->SetBereichTyp(TvaqDaBereichTyp::dbtKommissionieren);
            std::optional<bool> loaded;
            model->LadeDaBereichAsync([&](bool ok) { loaded = ok; });
            QVERIFY(QTest::qWaitFor([&] { return loaded.has_value(); }, 15000) && *loaded);
            QVERIFY(model->memDaBereich->locate(QStringLiteral("dab_id"), 2));
            QVERIFY(QTest::qWaitFor([&] { return model->memDaKopf->locate(QStringLiteral("dak_id"), 1008); }, 15000));
        }

        // Positions stand-in, then the head view with the model.
        TViewKopfDaten *openHead()
        {
            if (!navigate([&] { manager.ShowView(fnBelegePositionenKommissionieren, false, nullptr); }))
                return nullptr;
            auto cargo = std::make_shared<TvaqTarnCargoParamsKopfDaten>();
            cargo->BelegeModel = model.get();
            auto *positions = qobject_cast<FakeTarnView *>(manager.Currentview());
            if (!navigate([&] { positions->DoFinish(fnBelegeKopfDaten, cargo); }))
                return nullptr;
            return qobject_cast<TViewKopfDaten *>(manager.Currentview());
        }
        QString currentName() const { return manager.Currentview()->objectName(); }
        QString info3() const { return model->memDaKopf->field(QStringLiteral("dak_info3"))->asString(); }
    };

    // Types ATail at the end of the third text, as a user does.
    static void typeAtEnd(TViewKopfDaten *view, const QString &ATail)
    {
        TvaqcxRichEdit *edit = view->BelegInfoFrame1->reRechts;
        edit->setFocus();
        edit->moveCursor(QTextCursor::End);
        QTest::keyClicks(edit, ATail);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_fixture.start(), qPrintable(m_fixture.server().errorString()));
        AppServerTransport::setCaFile(m_fixture.server().certificatePath());
        m_gui = std::make_unique<TGuiSystem>();
        m_views = std::make_unique<vaqtest::ViewAppl>();
        QVERIFY(m_views->start(m_fixture, false));
    }

    void cleanupTestCase()
    {
        m_views.reset();
        m_gui.reset();
        TvaqAppServerFunctions::Finalize();
    }

    void init()
    {
        m_fixture.server().clearFaults();
        m_fixture.server().clearRequests();
        m_fixture.server().query(QStringLiteral("UPDATE dakopf SET dak_info3 = ? WHERE dak_id = 1008"), {kSaved});
        m_views->errors.clear();
    }

    void frameLayout_data()
    {
        QTest::addColumn<bool>("always");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("shown");     // L, M, R of the visible panes
        QTest::addColumn<QList<int>>("widths"); // of the visible panes, left to right
        QTest::addColumn<bool>("hasValues");
        QTest::newRow("always, all empty") << true << QStringList{"", "", ""} << "LMR" << QList<int>{300, 301, 300} << true;
        QTest::newRow("all three") << false << QStringList{"a", "b", "c"} << "LMR" << QList<int>{300, 301, 300} << true;
        QTest::newRow("only the second") << false << QStringList{"", "b", ""} << "M" << QList<int>{901} << true;
        QTest::newRow("only the first") << false << QStringList{"a", "", ""} << "L" << QList<int>{901} << true;
        QTest::newRow("the outer two") << false << QStringList{"a", "", "c"} << "LR" << QList<int>{450, 450} << true;
        QTest::newRow("first and second") << false << QStringList{"a", "b", ""} << "LM" << QList<int>{450, 451} << true;
        // Nothing to show: the panes keep the widths of the layout before (all three).
        QTest::newRow("none") << false << QStringList{"", "", ""} << "" << QList<int>{} << false;
    }

    // Which panes show and how they share the width (901 pixels); the last layout holds
    // after a resize too.
    void frameLayout()
    {
        QFETCH(bool, always);
        QFETCH(QStringList, texts);
        QFETCH(QString, shown);
        QFETCH(QList<int>, widths);
        QFETCH(bool, hasValues);
        TBelegInfoFrame frame;
        frame.resize(901, 120);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QVERIFY(!frame.AlwaysShowEdits());
        frame.InitWithCustomValues(QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"));
        frame.setAlwaysShowEdits(always);
        frame.InitWithCustomValues(texts.at(0), texts.at(1), texts.at(2));
        frame.DoResize();

        const QList<TvaqcxRichEdit *> edits{frame.reLinks, frame.reMitte, frame.reRechts};
        QString visible;
        QList<int> visibleWidths;
        for (int i = 0; i < 3; ++i) {
            QVERIFY(edits[i]->isReadOnly());
            QCOMPARE(edits[i]->toPlainText(), texts.at(i));
            if (edits[i]->isHidden())
                continue;
            visible += QStringLiteral("LMR").at(i);
            visibleWidths << edits[i]->width();
            QCOMPARE(edits[i]->height(), 120);
        }
        // The left pane at the left edge, the right one at the right edge, the middle between.
        if (!frame.reLinks->isHidden())
            QCOMPARE(frame.reLinks->x(), 0);
        if (!frame.reRechts->isHidden())
            QCOMPARE(frame.reRechts->geometry().right(), 900);
        if (!frame.reMitte->isHidden())
            QCOMPARE(frame.reMitte->x(), frame.reLinks->isHidden() ? 0 : frame.reLinks->width());
        QCOMPARE(visible, shown);
        QCOMPARE(visibleWidths, widths);
        QCOMPARE(frame.HasValues(), hasValues);
        if (!hasValues)
            QCOMPARE((QList<int>{frame.reLinks->width(), frame.reMitte->width(), frame.reRechts->width()}),
                     (QList<int>{300, 301, 300}));
    }

    // Show: all three texts (line breaks of the server's CR LF), only the third editable,
    // the model's order as sub-header. An unchanged text, also with its CR LF, sends nothing.
    void showAndUnchangedSave()
    {
        Screen s(m_views->appl);
        TViewKopfDaten *view = s.openHead();
        QVERIFY(view);
        TBelegInfoFrame *frame = view->BelegInfoFrame1;
        QCOMPARE(frame->reLinks->toPlainText(), QStringLiteral("Anlieferung hinten\nKlingel defekt"));
        QCOMPARE(frame->reMitte->toPlainText(), QStringLiteral("Ware vorsortiert\nRegal 4"));
        QCOMPARE(frame->reRechts->toPlainText(), QStringLiteral("Lieferschein beilegen\nKopie an Buero"));
        QVERIFY(frame->AlwaysShowEdits() && frame->HasValues());
        QVERIFY(frame->reLinks->isReadOnly() && frame->reMitte->isReadOnly() && !frame->reRechts->isReadOnly());
        QCOMPARE(view->MainSubHeaderText(), QStringLiteral("AB240508 Hofmann Kuechen"));
        QVERIFY(view->gbFunktionenOben->isHidden());
        QCOMPARE(view->btnPosSpeichern->text(), QStringLiteral("Speichern"));
        QCOMPARE(view->btnPosAbbrechen->text(), QStringLiteral("Verwerfen"));
        QCOMPARE(view->actSpeichern->ImageIndex(), 2);
        QCOMPARE(view->actVerwerfen->ImageIndex(), 3);

        m_fixture.server().clearRequests();
        QTest::mouseClick(view->btnPosSpeichern, Qt::LeftButton);
        typeAtEnd(view, QStringLiteral("x"));
        QTest::keyClick(frame->reRechts, Qt::Key_Backspace);
        QTest::mouseClick(view->btnPosSpeichern, Qt::LeftButton);

        // A head row holding the text with CR LF (as a server that keeps CR in its answer
        // delivers it) compares equal to the edit's LF text as well.
        Table *kopf = s.model->memDaKopf;
        kopf->edit();
        kopf->field(QStringLiteral("dak_info3"))->setAsString(kSaved);
        kopf->post();
        QVERIFY(s.navigate([&] { s.manager.ShowLastView(); }));
        QCOMPARE(s.openHead(), view);
        QCOMPARE(frame->reRechts->toPlainText(), QStringLiteral("Lieferschein beilegen\nKopie an Buero"));
        QTest::mouseClick(view->btnPosSpeichern, Qt::LeftButton);
        QTest::qWait(200);
        QVERIFY(m_fixture.server().requests().isEmpty());
        QCOMPARE(s.manager.Currentview(), view);
        QCOMPARE(kopf->state(), TableState::Browse);
    }

    // A changed text: one "DaKopfUpdate" with the text in CR LF form, back to the positions
    // view, the server and the head row hold it.
    void changedSave()
    {
        Screen s(m_views->appl);
        TViewKopfDaten *view = s.openHead();
        QVERIFY(view);
        typeAtEnd(view, QStringLiteral(" / Tor 2"));
        QVERIFY(s.navigate([&] { QTest::mouseClick(view->btnPosSpeichern, Qt::LeftButton); }));
        QCOMPARE(s.currentName(), QStringLiteral("positionen"));
        const QString expected = kSaved + QStringLiteral(" / Tor 2");
        const auto requests = m_fixture.server().requests(QStringLiteral("DaKopfUpdate"));
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().params.text(QStringLiteral("DakId")), QStringLiteral("1008"));
        QVERIFY(TViewKopfDaten::SameText(requests.first().params.text(QStringLiteral("dak_info3")), expected));
        QVERIFY(TViewKopfDaten::SameText(storedInfo3(), expected));
        QCOMPARE(s.info3(), expected);
        QCOMPARE(s.model->memDaKopf->state(), TableState::Browse);
        QVERIFY(settled());
    }

    void refusedSave_data()
    {
        QTest::addColumn<QString>("then");
        QTest::newRow("Verwerfen") << "Verwerfen";
        QTest::newRow("leaving") << "leave";
        QTest::newRow("Speichern again") << "retry";
    }

    // A refused save keeps the view with the head in edit; "Verwerfen" or leaving the view
    // puts the saved text back into the head row. "Speichern" again sends the text again
    // (compared with the text last loaded or saved, not with the head's edit buffer), and the
    // retry saves it and goes back.
    void refusedSave()
    {
        QFETCH(QString, then);
        ServerFault fault;
        fault.kind = ServerFault::Kind::ErrorEnvelope;
        fault.command = QStringLiteral("DaKopfUpdate");
        fault.times = 1;
        m_fixture.server().addFault(fault);
        Screen s(m_views->appl);
        TViewKopfDaten *view = s.openHead();
        QVERIFY(view);
        const QString saved = s.info3();
        typeAtEnd(view, QStringLiteral(" (eilt)"));
        const QString expected = kSaved + QStringLiteral(" (eilt)");
        QTest::mouseClick(view->btnPosSpeichern, Qt::LeftButton);
        QVERIFY(settled());
        QVERIFY(QTest::qWaitFor([&] { return !m_views->errors.isEmpty(); }, 15000));
        QCOMPARE(m_views->errors, QStringList{"Testfehler"});
        QCOMPARE(s.manager.Currentview(), view);
        QCOMPARE(s.model->memDaKopf->state(), TableState::Edit);
        QVERIFY(TViewKopfDaten::SameText(s.info3(), expected));
        QCOMPARE(storedInfo3(), kSaved);

        if (then == u"retry") {
            QVERIFY(s.navigate([&] { QTest::mouseClick(view->btnPosSpeichern, Qt::LeftButton); }));
            QCOMPARE(s.currentName(), QStringLiteral("positionen"));
            QCOMPARE(m_fixture.server().requests(QStringLiteral("DaKopfUpdate")).size(), 2);
            QVERIFY(TViewKopfDaten::SameText(storedInfo3(), expected));
            QVERIFY(TViewKopfDaten::SameText(s.info3(), expected));
            QCOMPARE(s.model->memDaKopf->state(), TableState::Browse);
            return;
        }
        if (then == u"leave") {
            QVERIFY(s.navigate([&] { s.manager.ShowLastView(); }));
            QCOMPARE(s.currentName(), QStringLiteral("positionen"));
        } else {
            QTest::mouseClick(view->btnPosAbbrechen, Qt::LeftButton);
            QCOMPARE(s.manager.Currentview(), view);
            QCOMPARE(view->BelegInfoFrame1->reRechts->toPlainText(),
                     QStringLiteral("Lieferschein beilegen\nKopie an Buero (eilt)"));
        }
        QCOMPARE(s.model->memDaKopf->state(), TableState::Browse);
        QCOMPARE(s.info3(), saved);
        QCOMPARE(m_fixture.server().requests(QStringLiteral("DaKopfUpdate")).size(), 1);
    }

    void unknownOutcome_data()
    {
        QTest::addColumn<QString>("fault"); // dropafter, timeout, drop
        QTest::addColumn<bool>("readBackFails");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("meanwhile"); // another text stored once the server has the save
        QTest::newRow("carried out, connection dropped") << "dropafter" << false << QString() << QString();
        QTest::newRow("carried out, time-out") << "timeout" << false << QString() << QString();
        QTest::newRow("not carried out") << "drop" << false << cTarnNichtAusgefuehrt << QString();
        QTest::newRow("read-back fails too") << "dropafter" << true << cTarnStandUnbekannt << QString();
        QTest::newRow("another text meanwhile") << "dropafter" << false << cTarnStandWederNoch << "Tor 9";
    }

    // A save whose answer is lost: one "DaKopfUpdate", the warning, the head read back. The
    // text stored: back to the positions view as after success; the text as before: the view
    // stays with the head in edit for another try; anything else (or the head unreadable):
    // the view stays, the edit ended, showing what the server holds (as loaded when it could
    // not be read), and "Speichern" sends nothing. Nothing is sent again.
    void unknownOutcome()
    {
        QFETCH(QString, fault);
        QFETCH(bool, readBackFails);
        QFETCH(QString, error);
        QFETCH(QString, meanwhile);
        ServerFault lost = vaqtest::lostAnswer(QStringLiteral("DaKopfUpdate"), fault);
        if (!meanwhile.isEmpty())
            lost.delayMs = 800; // the answer goes missing after the other change
        Screen s(m_views->appl);
        TViewKopfDaten *view = s.openHead();
        QVERIFY(view);
        m_fixture.server().addFault(lost);
        if (readBackFails) {
            ServerFault lesen;
            lesen.kind = ServerFault::Kind::ErrorEnvelope;
            lesen.command = QStringLiteral("DaKopfGet");
            m_fixture.server().addFault(lesen);
        }
        QStringList warnungen;
        QStringList infos;
        QStringList busyTexts;
        const auto log = m_views->appl->LogCore()->OnLog();
        m_views->appl->LogCore()->SetOnLog([&](TvaqProtocolType AType, const QString &AText, const QString &ALong) {
            log(AType, AText, ALong);
            if (AType == TvaqProtocolType::ptWarnung)
                warnungen << AText + u'|' + ALong;
            if (AType == TvaqProtocolType::ptInfo && !AText.isEmpty())
                infos << AText;
        });
        m_views->appl->AsyncCore()->SetOnBusyText([&](const QString &AText) {
            if (!AText.isEmpty())
                busyTexts << AText;
        });
        const auto zurueck = qScopeGuard([&] {
            m_views->appl->LogCore()->SetOnLog(log);
            m_views->appl->AsyncCore()->SetOnBusyText({});
            AppServerTransport::setDefaultTimeout(AppServerTransport::DefaultTimeoutMs);
        });
        if (fault == u"timeout")
            AppServerTransport::setDefaultTimeout(600);

        typeAtEnd(view, QStringLiteral(" / Tor 5"));
        const QString expected = kSaved + QStringLiteral(" / Tor 5");
        QTest::mouseClick(view->btnPosSpeichern, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return !m_fixture.server().requests(QStringLiteral("DaKopfUpdate")).isEmpty(); },
                                15000));
        if (!meanwhile.isEmpty())
            m_fixture.server().query(QStringLiteral("UPDATE dakopf SET dak_info3 = ? WHERE dak_id = 1008"), {meanwhile});
        AppServerTransport::setDefaultTimeout(AppServerTransport::DefaultTimeoutMs);
        QVERIFY(settled());
        QTest::qWait(fault == u"timeout" ? 3000 : 50);
        QVERIFY(settled());
        QCOMPARE(m_fixture.server().requests(QStringLiteral("DaKopfUpdate")).size(), 1);
        // While the head is read: the busy text with the transport's text as the cause.
        QCOMPARE(warnungen, QStringList());
        const QString lesen = TarnNachlesenText(QStringLiteral("der Beleg"), QString()) + u'\n';
        QCOMPARE(busyTexts.size(), 1);
        QVERIFY2(busyTexts.first().startsWith(lesen) && busyTexts.first().size() > lesen.size(),
                 qPrintable(busyTexts.first()));
        QCOMPARE(infos.contains(cTarnDochAusgefuehrt), error.isEmpty());
        const bool stored = fault != u"drop";
        const QString server = !meanwhile.isEmpty() ? meanwhile : stored ? expected : kSaved;
        QVERIFY(TViewKopfDaten::SameText(storedInfo3(), server));
        // One error at most, never the transport's text; a refused read keeps its own report.
        QCOMPARE(m_views->errors, error.isEmpty() ? QStringList() : QStringList{error});
        if (error.isEmpty()) {
            QCOMPARE(s.currentName(), QStringLiteral("positionen"));
            QCOMPARE(s.model->memDaKopf->state(), TableState::Browse);
            QVERIFY(TViewKopfDaten::SameText(s.info3(), expected));
        } else if (error == cTarnNichtAusgefuehrt) {
            QCOMPARE(s.manager.Currentview(), view);
            QCOMPARE(s.model->memDaKopf->state(), TableState::Edit);
            QTest::mouseClick(view->btnPosAbbrechen, Qt::LeftButton);
        } else {
            QCOMPARE(s.manager.Currentview(), view);
            QCOMPARE(s.model->memDaKopf->state(), TableState::Browse);
            // What the server holds as far as known: the text read, or the one loaded.
            const QString shown = readBackFails ? kSaved : server;
            QVERIFY(TViewKopfDaten::SameText(s.info3(), shown));
            QVERIFY(TViewKopfDaten::SameText(view->BelegInfoFrame1->reRechts->toPlainText(), shown));
            QTest::mouseClick(view->btnPosSpeichern, Qt::LeftButton);
            QVERIFY(settled());
            QCOMPARE(m_fixture.server().requests(QStringLiteral("DaKopfUpdate")).size(), 1);
        }
    }
};

VAQ_TEST_MAIN(TestKopfDaten)
#include "tst_kopfdaten.moc"

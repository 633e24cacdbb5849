#include "VaqTestMain.h"

#include "VaqTestGui.h"
#include "VaqTestServer.h"
#include "appserver/AppServerTransport.h"
#include "appserver/TvaqJwtKey.h"
#include "core/appserver/TvaqTarnAppServerCore.h"
#include "core/appserver/TvaqTarnLayoutmanager.h"
#include "core/base/TvaqTarnAsyncCore.h"
#include "core/base/TvaqTarnUserInfo.h"
#include "screens/gui/TGuiSystem.h"
#include "screens/gui/TvaqTarnApplGui.h"
#include "screens/gui/TvaqTarnGuiUtils.h"
#include "screens/gui/TvaqTarncxGridPopupMenue.h"
#include "table/Table.h"
#include "table/TableItemModel.h"
#include "toolkit/grid/GridView.h"

#include <QMenu>
#include <QScrollBar>

#include <memory>

namespace {

const QString kForm = QStringLiteral("TViewGuiUtils");

// A grid view of the form kForm over an open stock table with rows in two groups: columns
// for article, quantity, status (image) and a button.
struct Grid
{
    explicit Grid(const QString &name, int rows = 6, GridViewKind kind = GridViewKind::Table) : view(kind)
    {
        table.addField(QStringLiteral("id"), FieldType::Integer);
        table.addField(QStringLiteral("gruppe"), FieldType::String, 10);
        table.addField(QStringLiteral("artnr"), FieldType::String, 20);
        table.addField(QStringLiteral("menge"), FieldType::Float);
        table.addField(QStringLiteral("status"), FieldType::String, 1);
        table.open();
        for (int i = 0; i < rows; ++i) {
            table.append();
            table.field(QStringLiteral("id"))->setAsInteger(i + 1);
            table.field(QStringLiteral("gruppe"))->setAsString(i % 2 ? QStringLiteral("G2") : QStringLiteral("G1"));
            table.field(QStringLiteral("artnr"))->setAsString(QStringLiteral("A-%1").arg(i + 1));
            table.field(QStringLiteral("menge"))->setAsFloat(1234.5 * (i + 1));
            table.field(QStringLiteral("status"))->setAsString(i % 3 ? QStringLiteral("J") : QStringLiteral("T"));
            table.post();
        }
        table.first();
        model = std::make_unique<TableItemModel>(&table);
        view.setObjectName(name);
        view.setOwnerClassName(kForm);
        view.setDataSource(&table, model.get());
        for (const char *f : {"gruppe", "artnr", "menge", "status"})
            view.addColumn(col(f), QString::fromLatin1(f));
        column("status")->setProperties(GridProperties::ImageComboBox);
        column("status")->setImageMap({{QStringLiteral("J"), 4}, {QStringLiteral("T"), 7}});
        GridColumn *button = view.addColumn(col("aktion"));
        button->setProperties(GridProperties::ButtonEdit);
        button->setAction(&action);
    }
    QString col(const char *field) const { return view.objectName() + u'_' + QString::fromLatin1(field); }
    GridColumn *column(const char *field) const { return view.column(col(field)); }

    Table table;
    std::unique_ptr<TableItemModel> model;
    QAction action{QStringLiteral("Bearbeiten")};
    GridView view;
};

QStringList viewKeys(const QList<LoggedRequest> &requests)
{
    QStringList keys;
    for (const LoggedRequest &r : requests)
        if (!r.params.text(QStringLiteral("Key")).startsWith(u'#'))
            keys << r.params.text(QStringLiteral("Key"));
    return keys;
}

QString viewKey(const QString &view)
{
    return (kForm + u'.' + view).toUpper();
}

ServerFault fault(ServerFault::Kind kind, int delayMs = 0)
{
    ServerFault f;
    f.kind = kind;
    f.command = QStringLiteral("ViewDataDatenGet");
    f.delayMs = delayMs;
    f.times = 1;
    return f;
}

} // namespace

// The grid defaults of all screens against the test application server.
class TestGuiUtils : public QObject
{
    Q_OBJECT
private:
    vaqtest::TestServerFixture m_fixture;
    std::unique_ptr<TGuiSystem> m_gui;
    TvaqTarnApplGui *m_appl = nullptr;
    QStringList m_seq; // busy notices and what the tests add

    TvaqTarnGuiUtils *utils() { return m_appl->GuiUtils(); }

    void setLevel(TUserLevel level)
    {
        TvaqTarnUserInfoRec rec = m_appl->UserInfo()->UserInfoRec();
        rec.UserLevel = level;
        m_appl->UserInfo()->SetUserInfo(rec);
    }

    // The first, loading call; true when the handler ran. The handler notes the defaults.
    bool loadFirst(Grid &g, int focus = -1)
    {
        bool done = false;
        utils()->SetAndLoadDefaultGridViewSettings(false, &g.view, false, focus, false, [&] {
            done = true;
            m_seq << QStringLiteral("handler autoWidth=%1 locked=%2").arg(g.view.columnAutoWidth()).arg(g.view.isLocked());
        });
        return QTest::qWaitFor([&] { return done; }, 15000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_fixture.start(), qPrintable(m_fixture.server().errorString()));
        AppServerTransport::setCaFile(m_fixture.server().certificatePath());
        // The application object reads the ini beside the executable, as the program does.
        QVERIFY(vaqtest::writeClientIni(vaqDefaultIniPath(), m_fixture.url(), m_fixture.key(),
                                        m_fixture.server().certificatePath()));
        m_gui = std::make_unique<TGuiSystem>();
    }

    void cleanupTestCase()
    {
        QFile::remove(vaqDefaultIniPath());
        m_gui.reset();
        TvaqAppServerFunctions::Finalize();
    }

    void init()
    {
        QVERIFY(!GetTarnApplGui());
        m_appl = CreateTarnApplGui();
        bool configured = false;
        m_appl->AppServerCore()->InitAsync([&](bool ok) { configured = ok; });
        QVERIFY(QTest::qWaitFor([&] { return configured; }, 15000));
        m_appl->AsyncCore()->SetOnAsyncWork([this](TvaqTarnAsyncWorkType t) {
            m_seq << (t == TvaqTarnAsyncWorkType::awtStart ? QStringLiteral("start") : QStringLiteral("end"));
        });
        m_seq.clear();
        m_fixture.server().clearFaults();
        m_fixture.server().clearRequests();
    }

    void cleanup()
    {
        FreeTarnApplGui();
        QVERIFY(!GetTarnApplGui());
    }

    void applicationObject()
    {
        QCOMPARE(GetTarnApplGui(), m_appl);
        QCOMPARE(m_appl->HtmlStyles(), QStringList{QStringLiteral("p{font-size:20px;}")});
        TvaqTarnGuiUtils *first = m_appl->GuiUtils();
        QCOMPARE(m_appl->GuiUtils(), first);
        QCOMPARE(CreateTarnApplGui(), m_appl);
    }

    void levelDecidesCustomization_data()
    {
        QTest::addColumn<TUserLevel>("level");
        QTest::addColumn<bool>("may");
        QTest::newRow("beginner") << TUserLevel::ulBeginner << false;
        QTest::newRow("standard") << TUserLevel::ulStandard << false;
        QTest::newRow("profi") << TUserLevel::ulProfi << true;
        QTest::newRow("admin") << TUserLevel::ulAdmin << true;
        QTest::newRow("programmer") << TUserLevel::ulProgrammer << false;
    }

    // The switches follow the level, banded views' band switches too; the header menu gets
    // its two items once, however often the defaults run.
    void levelDecidesCustomization()
    {
        QFETCH(TUserLevel, level);
        QFETCH(bool, may);
        setLevel(level);
        QCOMPARE(utils()->UserMayCustomize(), may);

        Grid g(QStringLiteral("btvLevel"), 3, GridViewKind::Banded);
        QVERIFY(loadFirst(g));
        QVERIFY(loadFirst(g));
        const GridCustomization c = g.view.customization();
        for (bool option : {c.columnMoving, c.columnHorzSizing, c.columnFiltering, c.columnGrouping, c.columnSorting,
                            c.bandMoving, c.bandSizing, c.bandHiding, c.columnVertSizing})
            QCOMPARE(option, may);
        QStringList items;
        for (QAction *a : g.view.headerMenu()->actions())
            items << a->text() + u'|' + a->statusTip();
        const QStringList expected{QStringLiteral("Layout speichern|"),
                                   QStringLiteral("Detail View Header einblenden/ausblenden|")};
        QCOMPARE(items, may ? expected : QStringList());
    }

    // First call: one layout request, locked with its text until the answer, one busy
    // bracket, then defaults, expansion, handler and focus. Second call: nothing requested or
    // changed, but expansion, handler and focus before it returns. Focus -1 keeps the focus.
    void firstAndLaterCalls()
    {
        setLevel(TUserLevel::ulStandard);
        Grid g(QStringLiteral("tvFirst"));
        g.column("gruppe")->setGroupIndex(0);
        utils()->SetDefaultGridSettings(false, &g.view);
        m_fixture.server().addFault(fault(ServerFault::Kind::None, 400));

        bool done = false;
        utils()->SetAndLoadDefaultGridViewSettings(false, &g.view, true, 3, true, [&] {
            done = true;
            m_seq << QStringLiteral("handler autoWidth=%1 expanded=%2 focus=%3 locked=%4")
                         .arg(g.view.columnAutoWidth())
                         .arg(vaqtest::allGroupsExpanded(&g.view))
                         .arg(g.view.focusedRecordIndex())
                         .arg(g.view.isLocked());
        });
        QVERIFY(!done);
        QVERIFY(g.view.isLocked());
        QCOMPARE(g.view.lockedStateText(), QStringLiteral("Daten werden geladen"));
        QVERIFY(QTest::qWaitFor([&] { return done; }, 15000));
        QCOMPARE(m_seq, (QStringList{"start", "end", "handler autoWidth=1 expanded=1 focus=-1 locked=0"}));
        QCOMPARE(g.view.focusedRecordIndex(), 3);
        QCOMPARE(g.view.contentStyle()->name, QStringLiteral("st_Content_2Zeilen"));
        QCOMPARE(m_fixture.server().requests(QStringLiteral("ViewDataDatenGet")).size(), 1);

        // Later calls: options changed since stay, nothing is sent, all runs before returning.
        m_seq.clear();
        m_fixture.server().clearRequests();
        g.view.setColumnAutoWidth(false);
        g.view.setGroupByBoxVisible(true);
        g.view.collapseAllRows();
        done = false;
        utils()->SetAndLoadDefaultGridViewSettings(true, &g.view, true, 1, true, [&] {
            done = true;
            m_seq << QStringLiteral("handler expanded=%1").arg(vaqtest::allGroupsExpanded(&g.view));
        });
        QVERIFY(done);
        QCOMPARE(g.view.focusedRecordIndex(), 1);
        QVERIFY(!g.view.columnAutoWidth());
        QVERIFY(g.view.groupByBoxVisible());

        utils()->SetAndLoadDefaultGridViewSettings(true, &g.view, true, -1, false, {});
        QCOMPARE(g.view.focusedRecordIndex(), 1);
        QTest::qWait(100);
        QCOMPARE(m_seq, (QStringList{"handler expanded=1"}));
        QVERIFY(m_fixture.server().requests().isEmpty());
    }

    // The defaults win over a stored layout for their own options; the stored order,
    // visibility and sorting stay, and so do a design content style and design columns.
    void defaultsOverStoredLayout()
    {
        setLevel(TUserLevel::ulStandard);
        {
            Grid stored(QStringLiteral("tvStored"));
            stored.view.moveColumn(stored.column("menge"), 0);
            stored.column("gruppe")->setVisible(false);
            stored.column("artnr")->setSortOrder(GridSortOrder::Descending);
            stored.view.setGroupRowStyle(1); // the one default option a layout stores
            QVERIFY(m_appl->Layoutmanager()->SaveGridDataAsync(&stored.view));
        }
        Grid g(QStringLiteral("tvStored"));
        g.view.setContentStyle(GuiSystem()->st_Content_Bold);
        QVERIFY(loadFirst(g));
        QCOMPARE(g.column("menge")->index(), 0);
        QVERIFY(!g.column("gruppe")->isVisible());
        QCOMPARE(g.column("artnr")->sortOrder(), GridSortOrder::Descending);
        QCOMPARE(g.view.groupRowStyle(), 0);
        QVERIFY(g.view.columnAutoWidth());
        QVERIFY(!g.view.groupByBoxVisible());
        QCOMPARE(g.view.showEditButtons(), GridEditButtons::Always);
        QVERIFY(!g.view.customization().columnSorting);
        QCOMPARE(g.view.contentStyle()->name, QStringLiteral("st_Content_Bold"));
        // Data read-only; the button pressable with its glyph only; images without text.
        QVERIFY(!g.column("artnr")->editing());
        GridColumn *button = g.column("aktion");
        QVERIFY(button->editing() && button->buttonsOnly() && !button->sorting());
        QCOMPARE(button->showEditButtons(), GridEditButtons::Always);
        GridColumn *image = g.column("status");
        QVERIFY(!image->editing() && !image->showDescriptions() && !image->filtering());
        QCOMPARE(image->showEditButtons(), GridEditButtons::Never);
    }

    void quantityFormat_data()
    {
        QTest::addColumn<int>("properties");
        QTest::addColumn<QString>("repositoryItem");
        QTest::addColumn<bool>("initDone");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain column") << int(GridProperties::None) << "" << false << "1.234,500";
        QTest::newRow("number column") << int(GridProperties::Default) << "" << false << "1.234,500";
        QTest::newRow("own format") << int(GridProperties::Currency) << "" << false << "1.234,500";
        QTest::newRow("repository item") << int(GridProperties::Currency) << "repMenge" << false << "1234,5";
        QTest::newRow("set up before") << int(GridProperties::Currency) << "" << true << "1234,5";
        QTest::newRow("image column") << int(GridProperties::ImageComboBox) << "" << false << "1234,5";
    }

    // Quantities in the configured format (three decimals from the test configuration).
    void quantityFormat()
    {
        QFETCH(int, properties);
        QFETCH(QString, repositoryItem);
        QFETCH(bool, initDone);
        QFETCH(QString, shown);
        Grid g(QStringLiteral("tvMenge"), 1);
        GridColumn *menge = g.column("menge");
        menge->setProperties(GridProperties(properties));
        menge->setRepositoryItem(repositoryItem);
        menge->setDisplayFormat(QStringLiteral("0.0"));
        utils()->FormatColumnAsMenge(initDone, menge);
        QCOMPARE(g.view.displayText(menge, 1234.5), shown);
        if (shown == QStringLiteral("1.234,500")) {
            QCOMPARE(menge->decimalPlaces(), 3);
            QCOMPARE(menge->alignment(), Qt::AlignRight);
        }
        utils()->FormatColumnAsMenge(false, nullptr);
    }

    void failedLoad_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("error answer") << int(ServerFault::Kind::ErrorEnvelope);
        QTest::newRow("dropped connection") << int(ServerFault::Kind::DropConnection);
    }

    // A failed layout load still gives the defaults, the handler and the focus; lock and busy end.
    void failedLoad()
    {
        QFETCH(int, kind);
        setLevel(TUserLevel::ulStandard);
        Grid g(QStringLiteral("tvFailed"));
        utils()->SetDefaultGridSettings(false, &g.view);
        m_fixture.server().addFault(fault(ServerFault::Kind(kind)));
        QVERIFY(loadFirst(g, 2));
        QCOMPARE(m_seq, (QStringList{"start", "end", "handler autoWidth=1 locked=0"}));
        QCOMPARE(g.view.focusedRecordIndex(), 2);
    }

    // A view freed while its layout loads: nothing more happens to it; the busy bracket closes.
    void viewFreedDuringLoad()
    {
        auto g = std::make_unique<Grid>(QStringLiteral("tvFreed"));
        m_fixture.server().addFault(fault(ServerFault::Kind::None, 300));
        bool called = false;
        utils()->SetAndLoadDefaultGridViewSettings(false, &g->view, false, 0, true, [&] { called = true; });
        g.reset();
        QVERIFY(QTest::qWaitFor([&] { return m_seq.size() == 2; }, 15000));
        QTest::qWait(50);
        QCOMPARE(m_seq, (QStringList{"start", "end"}));
        QVERIFY(!called);
    }

    // "Layout speichern" stores the master's layout, then the detail's; the header toggle
    // flips only the detail's headers, and twice restores them.
    void headerMenu()
    {
        setLevel(TUserLevel::ulAdmin);
        Grid master(QStringLiteral("tvMaster"));
        Grid detail(QStringLiteral("btvDetail"), 3, GridViewKind::Banded);
        master.view.setDetail(&detail.view, QStringLiteral("id"), QStringLiteral("id"));
        QVERIFY(loadFirst(master));
        QVERIFY(!detail.view.findChild<TvaqTarncxGridPopupMenue *>());
        auto *menu = master.view.findChild<TvaqTarncxGridPopupMenue *>();
        QVERIFY(menu);

        m_fixture.server().clearRequests();
        menu->LayoutSpeichernItem()->trigger();
        QCOMPARE(viewKeys(m_fixture.server().requests(QStringLiteral("ViewDataDatenAdd"))),
                 (QStringList{viewKey(QStringLiteral("tvMaster")), viewKey(QStringLiteral("btvDetail"))}));

        menu->DetailHeaderItem()->trigger();
        QVERIFY(!detail.view.columnHeaderVisible());
        QVERIFY(!detail.view.bandHeaderVisible());
        QVERIFY(master.view.columnHeaderVisible());
        menu->DetailHeaderItem()->trigger();
        QVERIFY(detail.view.columnHeaderVisible());
        QVERIFY(detail.view.bandHeaderVisible());
    }

    void touchDragScrolls_data()
    {
        QTest::addColumn<bool>("touch");
        QTest::newRow("touch") << true;
        QTest::newRow("mouse") << false;
    }

    // A long grid follows a finger drag; a mouse drag does not scroll it.
    void touchDragScrolls()
    {
        QFETCH(bool, touch);
        Grid g(QStringLiteral("tvLong"), 300);
        utils()->SetDefaultGridSettings(false, &g.view);
        g.view.resize(400, 300);
        g.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g.view));
        QWidget *viewport = g.view.viewport();
        const QPoint from(150, 250);
        static QPointingDevice *device = QTest::createTouchDevice();
        if (touch)
            QTest::touchEvent(viewport, device).press(0, from, viewport);
        else
            QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 20; ++step) {
            QTest::qWait(15);
            const QPoint at = from - QPoint(0, step * 10);
            if (touch) {
                QTest::touchEvent(viewport, device).move(0, at, viewport);
            } else {
                QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                                 Qt::NoModifier);
                QApplication::sendEvent(viewport, &move);
            }
        }
        if (touch)
            QTest::touchEvent(viewport, device).release(0, from - QPoint(0, 200), viewport);
        else
            QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, from - QPoint(0, 200));
        QTest::qWait(600);
        QCOMPARE(g.view.verticalScrollBar()->value() > 0, touch);
    }
};

VAQ_TEST_MAIN(TestGuiUtils)
#include "tst_guiutils.moc"

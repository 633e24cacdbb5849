#include "VaqTestMain.h"

#include "VaqTestServer.h"
#include "appserver/AppServerTransport.h"
#include "appserver/TvaqAppServerFunctions.h"
#include "table/Table.h"
#include "table/TableItemModel.h"
#include "toolkit/grid/GridModel.h"
#include "toolkit/grid/GridView.h"
#include "toolkit/gridutils/TvaqcxUtilsXml.h"

#include <QTimer>

#include <memory>
#include <optional>

namespace {

struct Def
{
    QString name;
    QString label;
    QString format;
    QString alternate;
    QString custLabel;
    QString custFormat;
    QString custAlternate;
};

// Field definitions from a list instead of the server; a failing load leaves the table alone.
class ListUtils : public TvaqcxUtilsCustom
{
public:
    QList<Def> defs;
    bool fail = false;

protected:
    bool LoadDaten() override
    {
        if (fail)
            return false;
        Table &t = *FmemFieldDefDaten;
        t.close();
        t.clearFields();
        for (const char *name : {"fieldname", "displaylabel", "displayformat", "defaultexpression", "editmask",
                                 "alternatecaption", "cust_displaylabel", "cust_displayformat",
                                 "cust_defaultexpression", "cust_editmask", "cust_alternatecaption"})
            t.addField(QString::fromLatin1(name), FieldType::String);
        t.open();
        for (const Def &d : std::as_const(defs)) {
            t.append();
            t.field(QStringLiteral("fieldname"))->setAsString(d.name);
            t.field(QStringLiteral("displaylabel"))->setAsString(d.label);
            t.field(QStringLiteral("displayformat"))->setAsString(d.format);
            t.field(QStringLiteral("alternatecaption"))->setAsString(d.alternate);
            t.field(QStringLiteral("cust_displaylabel"))->setAsString(d.custLabel);
            t.field(QStringLiteral("cust_displayformat"))->setAsString(d.custFormat);
            t.field(QStringLiteral("cust_alternatecaption"))->setAsString(d.custAlternate);
            t.post();
        }
        return true;
    }
    void LoadDatenAsync(TFinishedHandler AFinishedHandler) override
    {
        QTimer::singleShot(0, this, [this, AFinishedHandler] { AFinishedHandler(LoadDaten()); });
    }
};

struct FieldSpec
{
    QString name;
    FieldType type;
    QString label; // display label of the data set's field; empty: none
};

// A grid view over an open table of the given fields with one row.
struct GridFixture
{
    Table table;
    std::unique_ptr<TableItemModel> model;
    GridView view;

    explicit GridFixture(const QList<FieldSpec> &fields)
    {
        for (const FieldSpec &f : fields)
            table.addField(f.name, f.type);
        table.open();
        for (const FieldSpec &f : fields) {
            if (!f.label.isEmpty())
                table.field(f.name)->setDisplayLabel(f.label);
        }
        table.append();
        table.post();
        model = std::make_unique<TableItemModel>(&table);
        view.setObjectName(QStringLiteral("tvTest"));
        view.setDataSource(&table, model.get());
    }
    GridColumn *design(const QString &field, const QString &caption)
    {
        GridColumn *c = view.addColumn(QStringLiteral("tvTest_design_") + field, field);
        c->setCaption(caption);
        return c;
    }
    GridColumn *item(const QString &field) const { return view.columnByFieldName(field); }
};

// Fields of a positions-like data set as the sample server defines them.
const QList<FieldSpec> kServerFields = {
    {"dap_artnr", FieldType::String, ""},       {"dap_menge", FieldType::Float, ""},
    {"dap_mengeks", FieldType::Float, ""},      {"dak_info", FieldType::String, ""},
    {"dak_guid", FieldType::String, ""},        {"lzr_id", FieldType::Integer, ""},
    {"ZuLpKz", FieldType::String, ""},          {"menge_res", FieldType::Float, ""},
    {"dap_bez1", FieldType::String, "Bez. laut Daten"},
};

// The load's success; nullopt when the handler was not called exactly once.
std::optional<bool> loadFromServer(TvaqcxUtilsXml &utils, bool async)
{
    if (!async)
        return utils.Init();
    auto result = std::make_shared<std::optional<bool>>();
    auto calls = std::make_shared<int>(0);
    utils.InitAsync([result, calls](bool ok) {
        ++*calls;
        *result = ok;
    });
    if (!QTest::qWaitFor([&] { return result->has_value(); }, 15000))
        return std::nullopt;
    QTest::qWait(20);
    return *calls == 1 ? *result : std::nullopt;
}

const std::optional<bool> kLoaded(true);
const std::optional<bool> kFailed(false);

} // namespace

class TestGridUtils : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void customerValueBeforeStandardBeforeCaller_data();
    void customerValueBeforeStandardBeforeCaller();
    void lookupFoldsOnlyAToZ_data();
    void lookupFoldsOnlyAToZ();
    void laterRowWinsAndFailedLoadKeepsDefinitions();
    void createAllItems_data();
    void createAllItems();
    void createAllItemsOncePerView();
    void firstShownItemSkipsHiddenLabels();
    void formatsShowInCells_data();
    void formatsShowInCells();
    void disableEditingAndFocus();

    void loadFromServerAndApply_data();
    void loadFromServerAndApply();
    void failedLoadKeepsLabelsAndCaptions_data();
    void failedLoadKeepsLabelsAndCaptions();

private:
    std::unique_ptr<vaqtest::TestServerFixture> m_server;
};

void TestGridUtils::initTestCase()
{
    m_server = std::make_unique<vaqtest::TestServerFixture>();
    QVERIFY2(m_server->start(), qPrintable(m_server->server().errorString()));
    AppServerTransport::setCaFile(m_server->server().certificatePath());
}

void TestGridUtils::cleanupTestCase()
{
    TvaqAppServerFunctions::Finalize();
    m_server.reset();
}

// ---- look-up

void TestGridUtils::customerValueBeforeStandardBeforeCaller_data()
{
    QTest::addColumn<int>("which"); // 0 caption, 1 alternate caption, 2 display format
    QTest::addColumn<QString>("custom");
    QTest::addColumn<QString>("standard");
    QTest::addColumn<QString>("expected");
    const char *names[] = {"caption", "alternate", "format"};
    for (int w = 0; w < 3; ++w) {
        QTest::addRow("%s: customer wins", names[w]) << w << "Kunde" << "Standard" << "Kunde";
        QTest::addRow("%s: standard", names[w]) << w << "" << "Standard" << "Standard";
        QTest::addRow("%s: both empty, caller's", names[w]) << w << "" << "" << "Aufrufer";
    }
}

void TestGridUtils::customerValueBeforeStandardBeforeCaller()
{
    QFETCH(int, which);
    QFETCH(QString, custom);
    QFETCH(QString, standard);
    QFETCH(QString, expected);
    Def d{"dap_menge", "", "", "", "", "", ""};
    (which == 0 ? d.custLabel : which == 1 ? d.custAlternate : d.custFormat) = custom;
    (which == 0 ? d.label : which == 1 ? d.alternate : d.format) = standard;
    ListUtils utils;
    utils.defs = {d};
    QVERIFY(utils.Init());

    QString values[3] = {"Aufrufer", "Aufrufer", "Aufrufer"};
    utils.GetCaptionDefFromTabDef(QStringLiteral("dap_menge"), values[0], values[1], values[2]);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(values[i], i == which ? expected : QStringLiteral("Aufrufer")); // each on its own
}

void TestGridUtils::lookupFoldsOnlyAToZ_data()
{
    QTest::addColumn<QString>("defined");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("found");
    QTest::newRow("upper-case ask") << "dap_menge" << "DAP_MENGE" << true;
    QTest::newRow("mixed-case definition") << "ZuLpKz" << "zulpkz" << true;
    QTest::newRow("mixed both") << "VonLoMenge" << "VONLOmenge" << true;
    QTest::newRow("umlaut case differs") << "Äb_menge" << "äb_menge" << false;
    QTest::newRow("umlaut kept, rest folded") << "Äb_Menge" << "ÄB_MENGE" << true;
    QTest::newRow("sharp s is not ss") << "maß" << "mass" << false;
    QTest::newRow("unknown") << "dap_menge" << "dap_mengeks" << false;
}

void TestGridUtils::lookupFoldsOnlyAToZ()
{
    QFETCH(QString, defined);
    QFETCH(QString, asked);
    QFETCH(bool, found);
    ListUtils utils;
    utils.defs = {{defined, "Server", "", "", "", "", ""}};
    QVERIFY(utils.Init());
    QString caption = QStringLiteral("Design"), alternate, format;
    utils.GetCaptionDefFromTabDef(asked, caption, alternate, format);
    QCOMPARE(caption, found ? QStringLiteral("Server") : QStringLiteral("Design"));
}

void TestGridUtils::laterRowWinsAndFailedLoadKeepsDefinitions()
{
    ListUtils utils;
    utils.defs = {{"LO_KZ", "Erster", "", "", "", "", ""}, {"lo_kz", "Zweiter", "", "", "", "", ""}};
    QVERIFY(utils.Init());
    QVERIFY(!utils.InitIsAsync());
    QCOMPARE(utils.FieldDefs().size(), 1);
    QCOMPARE(utils.FieldDefs().value(QStringLiteral("lo_kz")).DisplayLabel, QStringLiteral("Zweiter"));

    utils.fail = true;
    QVERIFY(!utils.Init());
    QCOMPARE(utils.FieldDefs().value(QStringLiteral("lo_kz")).DisplayLabel, QStringLiteral("Zweiter"));

    int calls = 0;
    bool success = true;
    utils.InitAsync([&](bool ok) {
        ++calls;
        success = ok;
    });
    QVERIFY(utils.InitIsAsync());
    QTRY_COMPARE(calls, 1);
    QVERIFY(!success);
    QCOMPARE(utils.FieldDefs().size(), 1);
}

// ---- completing a view

void TestGridUtils::createAllItems_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("alternate");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("customizable");
    QTest::addColumn<int>("properties");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("decimals");
    const int none = int(GridProperties::None), def = int(GridProperties::Default),
              cur = int(GridProperties::Currency);
    const int left = Qt::AlignLeft, right = Qt::AlignRight;
    // designed column, server label
    QTest::newRow("server label replaces design") << "dap_artnr" << "Artikel-Nr." << "Artikelnummer" << true
                                                  << true << none << left << "" << 2;
    QTest::newRow("data set label, no definition") << "dap_bez1" << "Bez. laut Daten" << "" << false << true
                                                   << none << left << "" << 2;
    QTest::newRow("field name, nothing else") << "info" << "info" << "" << false << true << none << left << ""
                                              << 2;
    QTest::newRow("three places") << "dap_menge" << "Menge" << "" << false << true << cur << right
                                  << "#,##0.000" << 3;
    QTest::newRow("no point: two places") << "dap_gewicht" << "dap_gewicht" << "" << false << true << cur
                                          << right << "#,##0" << 2;
    QTest::newRow("customer format, places as written")
        << "preis" << "preis" << "" << false << true << cur << right << "#,##0.00 €" << 4;
    QTest::newRow("integer without format") << "anzahl" << "anzahl" << "" << false << true << def << right << ""
                                            << 2;
    QTest::newRow("large integer: no number format") << "lfdnr" << "lfdnr" << "" << false << true << none
                                                     << left << "" << 2;
    QTest::newRow("designed properties kept") << "menge_kom" << "kom. Gesamt" << "" << true << true << cur
                                              << right << ",0.0" << 1;
    QTest::newRow("text aligned left again") << "lo_kz" << "Lagerort" << "" << true << true << def << left << ""
                                             << 2;
    QTest::newRow("*** label hides designed column") << "dak_guid" << "***intern" << "" << false << false
                                                     << none << left << "" << 2;
    QTest::newRow("*** data set label") << "HasSubPos" << "***HasSubPos" << "" << false << false << none << left
                                        << "" << 2;
}

void TestGridUtils::createAllItems()
{
    QFETCH(QString, field);
    QFETCH(QString, caption);
    QFETCH(QString, alternate);
    QFETCH(bool, visible);
    QFETCH(bool, customizable);
    QFETCH(int, properties);
    QFETCH(int, alignment);
    QFETCH(QString, format);
    QFETCH(int, decimals);

    ListUtils utils;
    utils.defs = {
        {"dap_artnr", "Artikel-Nr.", "", "Artikelnummer", "", "", ""},
        {"dap_menge", "Menge", "#,##0.000", "", "", "", ""},
        {"dap_gewicht", "", "#,##0", "", "", "", ""},
        {"preis", "", "#,##0.000", "", "", "#,##0.00 €", ""},
        {"lfdnr", "", "0.00", "", "", "", ""},
        {"menge_kom", "kom. Gesamt", "#,##0.000", "", "", "", ""},
        {"dak_guid", "***intern", "", "", "", "", ""},
    };
    QVERIFY(utils.Init());
    GridFixture f({{"dap_artnr", FieldType::String, ""},
                   {"dap_bez1", FieldType::String, "Bez. laut Daten"},
                   {"info", FieldType::String, ""},
                   {"dap_menge", FieldType::Float, ""},
                   {"dap_gewicht", FieldType::Float, ""},
                   {"preis", FieldType::Currency, ""},
                   {"anzahl", FieldType::Integer, ""},
                   {"lfdnr", FieldType::Largeint, ""},
                   {"menge_kom", FieldType::Float, ""},
                   {"lo_kz", FieldType::String, ""},
                   {"dak_guid", FieldType::String, ""},
                   {"HasSubPos", FieldType::Boolean, "***HasSubPos"}});
    f.design(QStringLiteral("dap_artnr"), QStringLiteral("Artikel"));
    GridColumn *kom = f.design(QStringLiteral("menge_kom"), QStringLiteral("Kom."));
    kom->setProperties(GridProperties::Currency);
    kom->setAlignment(Qt::AlignRight);
    kom->setDisplayFormat(QStringLiteral(",0.0"));
    kom->setDecimalPlaces(1);
    GridColumn *lo = f.design(QStringLiteral("lo_kz"), QStringLiteral("Lagerort"));
    lo->setProperties(GridProperties::Default);
    lo->setAlignment(Qt::AlignRight);
    f.design(QStringLiteral("dak_guid"), QString());

    utils.CreateAllItems(&f.view);

    QVERIFY(f.view.vaqCreateAllItems_Done);
    QCOMPARE(f.view.columnCount(), f.table.fieldCount());
    GridColumn *c = f.item(field);
    QVERIFY(c);
    QCOMPARE(c->displayCaption(), caption);
    QCOMPARE(c->alternateCaption(), alternate);
    QCOMPARE(c->isVisible(), visible);
    QCOMPARE(c->isVisibleForCustomization(), customizable);
    QCOMPARE(int(c->properties()), properties);
    QCOMPARE(int(c->alignment()), alignment);
    QCOMPARE(c->displayFormat(), format);
    QCOMPARE(c->decimalPlaces(), decimals);
    QVERIFY(c->filtering());
    if (c->properties() == GridProperties::Currency && c != kom) {
        QCOMPARE(c->editFormat(), format);
        QVERIFY(c->useDisplayFormatWhenEditing());
        QVERIFY(!c->alignLeftWhenEditing());
    }
}

void TestGridUtils::createAllItemsOncePerView()
{
    ListUtils utils; // no definitions yet
    GridFixture f({{"dap_menge", FieldType::Float, ""}, {"dap_artnr", FieldType::String, ""}});

    // Without a table nothing happens and the view stays open for a later call.
    GridView unbound;
    utils.CreateAllItems(&unbound);
    QVERIFY(!unbound.vaqCreateAllItems_Done);
    QCOMPARE(unbound.columnCount(), 0);
    utils.CreateAllItems(nullptr);

    utils.CreateAllItems(&f.view);
    QCOMPARE(f.view.columnCount(), 2);
    QCOMPARE(f.item(QStringLiteral("dap_menge"))->properties(), GridProperties::Default);

    // Definitions that arrive later do not touch a completed view.
    utils.defs = {{"dap_menge", "Menge", "#,##0.000", "", "", "", ""}};
    QVERIFY(utils.Init());
    f.table.close();
    f.table.addField(QStringLiteral("neu"), FieldType::String);
    f.table.open();
    utils.CreateAllItems(&f.view);
    QCOMPARE(f.view.columnCount(), 2);
    QCOMPARE(f.item(QStringLiteral("dap_menge"))->displayCaption(), QStringLiteral("dap_menge"));
    QCOMPARE(f.item(QStringLiteral("dap_menge"))->properties(), GridProperties::Default);

    // A view first completed now gets them.
    GridFixture later({{"dap_menge", FieldType::Float, ""}});
    utils.CreateAllItems(&later.view);
    QCOMPARE(later.item(QStringLiteral("dap_menge"))->displayCaption(), QStringLiteral("Menge"));
    QCOMPARE(later.item(QStringLiteral("dap_menge"))->decimalPlaces(), 3);
}

void TestGridUtils::firstShownItemSkipsHiddenLabels()
{
    ListUtils utils;
    utils.defs = {{"vaqguid", "***", "", "", "", "", ""}};
    QVERIFY(utils.Init());
    GridFixture f({{"vaqguid", FieldType::String, ""},
                   {"geheim", FieldType::String, "***geheim"},
                   {"lo_kz", FieldType::String, ""},
                   {"lp_kz", FieldType::String, ""}});
    utils.CreateAllItems(&f.view);
    QVERIFY(!f.item(QStringLiteral("vaqguid"))->isVisible());
    QVERIFY(!f.item(QStringLiteral("geheim"))->isVisible());
    QVERIFY(f.item(QStringLiteral("lo_kz"))->isVisible());
    QVERIFY(!f.item(QStringLiteral("lp_kz"))->isVisible());

    // Only hidden fields: nothing is shown.
    GridFixture hidden({{"vaqguid", FieldType::String, ""}});
    utils.CreateAllItems(&hidden.view);
    QVERIFY(!hidden.item(QStringLiteral("vaqguid"))->isVisible());
}

void TestGridUtils::formatsShowInCells_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    const int fl = int(FieldType::Float), cu = int(FieldType::Currency), in = int(FieldType::Integer);
    QTest::newRow("currency sign") << cu << "#,##0.00 €" << QVariant(1234.5) << "1.234,50 €";
    QTest::newRow("quoted sign") << cu << "#,##0.00 \"EUR\"" << QVariant(-2.0) << "-2,00 EUR";
    QTest::newRow("no decimals") << fl << "#,##0" << QVariant(1234.5) << "1.235";
    QTest::newRow("grouping, three places") << fl << "#,##0.000" << QVariant(1234567.5) << "1.234.567,500";
    QTest::newRow("no grouping") << fl << "0.00" << QVariant(1234.5) << "1234,50";
    QTest::newRow("integer with format") << in << "#,##0" << QVariant(12345) << "12.345";
    QTest::newRow("NULL stays empty") << fl << "#,##0.00" << QVariant() << "";
}

void TestGridUtils::formatsShowInCells()
{
    QFETCH(int, type);
    QFETCH(QString, format);
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    ListUtils utils;
    utils.defs = {{"wert", "Wert", format, "", "", "", ""}};
    QVERIFY(utils.Init());
    GridFixture f({{"wert", FieldType(type), ""}});
    f.table.edit();
    f.table.field(QStringLiteral("wert"))->setValue(value);
    f.table.post();
    utils.CreateAllItems(&f.view);
    GridModel *m = f.view.gridModel();
    QCOMPARE(m->data(m->index(0, 0)).toString(), text);
    const auto alignment = m->data(m->index(0, 0), Qt::TextAlignmentRole).value<Qt::Alignment>();
    QCOMPARE(int(alignment & Qt::AlignHorizontal_Mask), int(Qt::AlignRight));
}

void TestGridUtils::disableEditingAndFocus()
{
    ListUtils utils;
    GridFixture f({{"nr", FieldType::Integer, ""}, {"txt", FieldType::String, ""}});
    f.table.emptyTable();
    for (int i = 0; i < 5; ++i) {
        f.table.append();
        f.table.field(QStringLiteral("nr"))->setAsInteger(i);
        f.table.post();
    }
    f.view.addColumn(QStringLiteral("tvTest_nr"), QStringLiteral("nr"))->setSortOrder(GridSortOrder::Descending);
    f.view.addColumn(QStringLiteral("tvTest_txt"), QStringLiteral("txt"));
    f.view.resize(300, 200);

    utils.DisableEditing(&f.view);
    utils.DisableEditing(nullptr);
    for (GridColumn *c : f.view.columns())
        QVERIFY(!c->editing());

    utils.RecordSetFocusAndVisible(&f.view, 1, true);
    QCOMPARE(f.view.focusedRecordIndex(), 1);
    QCOMPARE(f.view.focusedRowIndex(), 3); // sorted descending
    utils.RecordSetFocusAndVisible(&f.view, -1, false);
    QCOMPARE(f.view.focusedRecordIndex(), 1);
}

// ---- with the test application server

void TestGridUtils::loadFromServerAndApply_data()
{
    QTest::addColumn<bool>("async");
    QTest::newRow("synchronous") << false;
    QTest::newRow("asynchronous") << true;
}

void TestGridUtils::loadFromServerAndApply()
{
    QFETCH(bool, async);
    m_server->server().clearRequests();
    TvaqcxUtilsXml utils(m_server->url().toString());
    QVERIFY(loadFromServer(utils, async) == kLoaded);

    const auto request = m_server->server().lastRequest(QStringLiteral("GetTabdefDaten"));
    QVERIFY(request);
    QVERIFY(request->tokenValid);
    QCOMPARE(request->userId, -1); // the client's internal token
    QVERIFY(request->params.list.isEmpty());
    QVERIFY(request->mode.isEmpty());
    QVERIFY(utils.FieldDefs().contains(QStringLiteral("zulpkz")));
    QCOMPARE(utils.FieldDefDaten()->recordCount(), utils.FieldDefs().size());

    GridFixture f(kServerFields);
    f.design(QStringLiteral("dap_artnr"), QStringLiteral("Artikel"));
    f.design(QStringLiteral("menge_res"), QStringLiteral("Abgang geplant"));
    utils.CreateAllItems(&f.view);

    QCOMPARE(f.item(QStringLiteral("dap_artnr"))->displayCaption(), QStringLiteral("Artikel-Nr."));
    QCOMPARE(f.item(QStringLiteral("dak_info"))->displayCaption(), QStringLiteral("Hinweis Lager")); // customer
    QCOMPARE(f.item(QStringLiteral("ZuLpKz"))->displayCaption(), QStringLiteral("Zu Lagerplatz"));
    QCOMPARE(f.item(QStringLiteral("lzr_id"))->displayCaption(), QStringLiteral("LzrIdNr"));
    QCOMPARE(f.item(QStringLiteral("lzr_id"))->alternateCaption(), QStringLiteral("Ladungsträger"));
    QCOMPARE(f.item(QStringLiteral("lzr_id"))->properties(), GridProperties::Default);
    // A definition with a format only keeps the designed caption.
    QCOMPARE(f.item(QStringLiteral("menge_res"))->displayCaption(), QStringLiteral("Abgang geplant"));
    QCOMPARE(f.item(QStringLiteral("menge_res"))->displayFormat(), QStringLiteral("#,##0.000"));
    QCOMPARE(f.item(QStringLiteral("dap_menge"))->displayFormat(), QStringLiteral("#,##0.000"));
    QCOMPARE(f.item(QStringLiteral("dap_menge"))->decimalPlaces(), 3);
    QCOMPARE(f.item(QStringLiteral("dap_mengeks"))->displayFormat(), QStringLiteral("#,##0.00")); // customer
    QCOMPARE(f.item(QStringLiteral("dap_mengeks"))->decimalPlaces(), 2);
    GridColumn *guid = f.item(QStringLiteral("dak_guid"));
    QVERIFY(!guid->isVisible());
    QVERIFY(!guid->isVisibleForCustomization());
    QCOMPARE(f.item(QStringLiteral("dap_bez1"))->displayCaption(), QStringLiteral("Bezeichnung"));
}

void TestGridUtils::failedLoadKeepsLabelsAndCaptions_data()
{
    QTest::addColumn<bool>("async");
    QTest::addColumn<int>("kind");
    QTest::newRow("sync, error envelope") << false << int(ServerFault::Kind::ErrorEnvelope);
    QTest::newRow("sync, HTTP error") << false << int(ServerFault::Kind::HttpError);
    QTest::newRow("sync, malformed body") << false << int(ServerFault::Kind::MalformedBody);
    QTest::newRow("async, error envelope") << true << int(ServerFault::Kind::ErrorEnvelope);
    QTest::newRow("async, dropped connection") << true << int(ServerFault::Kind::DropConnection);
}

void TestGridUtils::failedLoadKeepsLabelsAndCaptions()
{
    QFETCH(bool, async);
    QFETCH(int, kind);
    TestAppServer &server = m_server->server();
    TvaqcxUtilsXml utils(m_server->url().toString());

    ServerFault fault;
    fault.kind = ServerFault::Kind(kind);
    fault.command = QStringLiteral("GetTabdefDaten");
    server.addFault(fault);
    const std::optional<bool> loaded = loadFromServer(utils, async);
    server.clearFaults();
    QVERIFY(loaded == kFailed);
    QVERIFY(utils.FieldDefs().isEmpty());

    GridFixture f(kServerFields);
    f.design(QStringLiteral("dap_artnr"), QStringLiteral("Artikel"));
    utils.CreateAllItems(&f.view);
    QCOMPARE(f.item(QStringLiteral("dap_artnr"))->displayCaption(), QStringLiteral("Artikel"));
    QCOMPARE(f.item(QStringLiteral("dap_bez1"))->displayCaption(), QStringLiteral("Bez. laut Daten"));
    QCOMPARE(f.item(QStringLiteral("dak_info"))->displayCaption(), QStringLiteral("dak_info"));
    QVERIFY(f.item(QStringLiteral("dak_guid"))->isVisibleForCustomization());

    // A failed reload keeps what an earlier load brought.
    QVERIFY(loadFromServer(utils, async) == kLoaded);
    const auto before = utils.FieldDefs().size();
    QVERIFY(before > 0);
    server.addFault(fault);
    QVERIFY(loadFromServer(utils, async) == kFailed);
    server.clearFaults();
    QCOMPARE(utils.FieldDefs().size(), before);
    QVERIFY(loadFromServer(utils, async) == kLoaded); // over the table of the first load
    QCOMPARE(utils.FieldDefs().size(), before);
    QCOMPARE(utils.FieldDefs().value(QStringLiteral("dak_info")).CustDisplayLabel, QStringLiteral("Hinweis Lager"));
}

VAQ_TEST_MAIN(TestGridUtils)
#include "tst_gridutils.moc"

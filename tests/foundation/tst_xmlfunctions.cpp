#include "VaqTestMain.h"

#include "foundation/util/TDateTime.h"
#include "foundation/util/TextConvert.h"
#include "foundation/util/TvaqXmlFunctions.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <functional>

using X = TvaqXmlFunctions;

namespace {

using vaqtest::useTimeZone;

// One element per case: <v a="..."><c>...</c></v>. The attribute readers
// read "a", the child-element readers "c" of v, the own-text readers c itself;
// "absent" has neither.
const char *const Fixture = R"(<?xml version="1.0" encoding="UTF-8"?>
<root>
  <v name="absent"/>
  <v name="empty" a=""><c/></v>
  <v name="blank" a=" "><c> </c></v>
  <v name="int" a="42"><c>42</c></v>
  <v name="hex" a="$1F"><c>$1F</c></v>
  <v name="12x" a="12x"><c>12x</c></v>
  <v name="float" a="1.5"><c>1.5</c></v>
  <v name="exponent" a="1e3"><c>1e3</c></v>
  <v name="comma" a="1,5"><c>1,5</c></v>
  <v name="true" a="TRUE"><c>TRUE</c></v>
  <v name="zero" a="0"><c>0</c></v>
  <v name="datetime" a="2024-03-05T13:07:09.120Z"><c>2024-03-05T13:07:09.120Z</c></v>
  <v name="date" a="2024-03-05"><c>2024-03-05</c></v>
  <v name="text" a="Gr&#252;&#223;e &amp; mehr"><c><![CDATA[Grüße ]]>&amp; mehr</c></v>
</root>)";

enum Place { Attribute, Child, Own };

struct Reader
{
    QString kind;
    std::function<QVariant(pugi::xml_node, Place)> read;
};

// Runs a reader; "raises" stands for an EConvertError.
QVariant run(const std::function<QVariant(pugi::xml_node, Place)> &read, pugi::xml_node node, Place place)
{
    try {
        return read(node, place);
    } catch (const EConvertError &) {
        return QStringLiteral("raises");
    }
}

pugi::xml_node target(pugi::xml_node v, Place place)
{
    return place == Own ? v.child("c") : v;
}

QVariant readKind(const QString &kind, pugi::xml_node v, Place place)
{
    const QString a = QStringLiteral("a");
    const QString c = QStringLiteral("c");
    const TDateTime dtDefault = -7;
    const pugi::xml_node n = target(v, place);
    if (kind == QLatin1String("String")) {
        switch (place) {
        case Attribute: return X::ReadAttributeString(n, a, QStringLiteral("def"));
        case Child: return X::ReadNodeValueAsString(n, c, QStringLiteral("def"));
        case Own: return X::ReadValueAsString(n, QStringLiteral("def"));
        }
    }
    if (kind == QLatin1String("Integer")) {
        switch (place) {
        case Attribute: return X::ReadAttributeInteger(n, a, -1);
        case Child: return X::ReadNodeValueAsInteger(n, c, -1);
        case Own: return X::ReadValueAsInteger(n, -1);
        }
    }
    if (kind == QLatin1String("Float")) {
        switch (place) {
        case Attribute: return X::ReadAttributeFloat(n, a, -1);
        case Child: return X::ReadNodeValueAsFloat(n, c, -1);
        case Own: return X::ReadValueAsFloat(n, -1);
        }
    }
    if (kind == QLatin1String("Boolean")) {
        // the default is true, so a false result is a value read
        switch (place) {
        case Attribute: return X::ReadAttributeBoolean(n, a, true) ? QStringLiteral("def") : QStringLiteral("F");
        case Child: return X::ReadNodeValueAsBoolean(n, c, true) ? QStringLiteral("T/def") : QStringLiteral("F");
        case Own: return X::ReadValueAsBoolean(n, true) ? QStringLiteral("T/def") : QStringLiteral("F");
        }
    }
    if (kind == QLatin1String("DateTime")) {
        switch (place) {
        case Attribute: return X::ReadAttributeDateTime(n, a, dtDefault);
        case Child: return X::ReadNodeValueAsDateTime(n, c, dtDefault);
        case Own: return X::ReadValueAsDateTime(n, dtDefault);
        }
    }
    if (kind == QLatin1String("DateTimeUTC")) {
        switch (place) {
        case Attribute: return X::ReadAttributeDateTimeUTC(n, a, dtDefault);
        case Child: return X::ReadNodeValueAsDateTimeUTC(n, c, dtDefault);
        case Own: return X::ReadValueAsDateTimeUTC(n, dtDefault);
        }
    }
    if (kind == QLatin1String("Date"))
        return X::ReadValueAsDate(n, dtDefault);
    return {};
}

} // namespace

class TestXmlFunctions : public QObject
{
    Q_OBJECT
    pugi::xml_document m_doc;

    pugi::xml_node fixtureNode(const QString &name)
    {
        return m_doc.document_element().find_child_by_attribute("v", "name", name.toUtf8().constData());
    }

private Q_SLOTS:
    void initTestCase()
    {
        useTimeZone("Europe/Berlin");
        QVERIFY(X::LoadFromString(QString::fromUtf8(Fixture), m_doc));
    }

    void readMatrix_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QVariant>("attribute");
        QTest::addColumn<QVariant>("child");
        QTest::addColumn<QVariant>("own");
        const QVariant none;  // the kind has no reader at that place
        const QVariant raises = QStringLiteral("raises");
        const double winter = DateTimeValue::encodeDateTime(2024, 3, 5, 14, 7, 9, 120);
        const double utc = DateTimeValue::encodeDateTime(2024, 3, 5, 13, 7, 9, 120);
        auto row = [&](const char *kind, const char *value, QVariant a, QVariant c, QVariant o) {
            QTest::addRow("%s %s", kind, value) << QString::fromLatin1(kind) << QString::fromLatin1(value) << a << c << o;
        };
        row("String", "absent", "def", "def", "def");
        row("String", "empty", "", "", "");
        row("String", "blank", " ", " ", " ");
        row("String", "text", "Grüße & mehr", "Grüße & mehr", "Grüße & mehr");
        row("Integer", "absent", -1, -1, -1);
        row("Integer", "empty", -1, -1, -1);
        row("Integer", "int", 42, 42, 42);
        row("Integer", "hex", 31, 31, 31);
        row("Integer", "12x", raises, -1, -1);
        row("Integer", "blank", raises, -1, -1);
        row("Float", "absent", -1.0, -1.0, -1.0);
        row("Float", "empty", -1.0, 0.0, 0.0);
        row("Float", "blank", -1.0, 0.0, 0.0);
        row("Float", "float", 1.5, 1.5, 1.5);
        row("Float", "exponent", 1000.0, 1000.0, 1000.0);
        row("Float", "comma", -1.0, 0.0, 0.0);
        row("Boolean", "absent", "def", "T/def", "T/def");
        row("Boolean", "empty", "def", raises, raises);
        row("Boolean", "true", "def", "T/def", "T/def");
        row("Boolean", "zero", "F", "F", "F");
        row("Boolean", "text", raises, raises, raises);
        row("DateTime", "absent", -7.0, -7.0, -7.0);
        row("DateTime", "empty", -7.0, 0.0, raises);
        row("DateTime", "datetime", winter, winter, winter);
        row("DateTime", "text", raises, 0.0, raises);
        row("DateTimeUTC", "absent", -7.0, -7.0, -7.0);
        row("DateTimeUTC", "empty", -7.0, raises, raises);
        row("DateTimeUTC", "datetime", utc, utc, utc);
        row("DateTimeUTC", "text", raises, raises, raises);
        row("Date", "absent", none, none, -7.0);
        row("Date", "date", none, none, DateTimeValue::encodeDate(2024, 3, 5));
        row("Date", "text", none, none, 0.0);
    }
    void readMatrix()
    {
        QFETCH(QString, kind);
        QFETCH(QString, value);
        QFETCH(QVariant, attribute);
        QFETCH(QVariant, child);
        QFETCH(QVariant, own);
        const pugi::xml_node v = fixtureNode(value);
        QVERIFY(v);
        auto read = [&kind](pugi::xml_node n, Place p) { return readKind(kind, n, p); };
        const QVariant expected[] = {attribute, child, own};
        const Place places[] = {Attribute, Child, Own};
        for (int i = 0; i < 3; ++i) {
            if (!expected[i].isValid())
                continue;
            const QVariant got = run(read, v, places[i]);
            QVERIFY2(got == expected[i] || got.toString() == expected[i].toString(),
                     qPrintable(QStringLiteral("place %1: got %2, expected %3")
                                    .arg(i)
                                    .arg(got.toString(), expected[i].toString())));
        }
    }

    void nilNodes()
    {
        const pugi::xml_node nil;
        QCOMPARE(X::ReadAttributeInteger(nil, QStringLiteral("a"), 5), 5);
        QCOMPARE(X::ReadNodeValueAsString(nil, QStringLiteral("c"), QStringLiteral("d")), QStringLiteral("d"));
        QCOMPARE(X::GetNodeName(nil), QString());
        QVERIFY(!X::RecursiveFindNode(nil, QStringLiteral("x")));
        X::WriteNodeValueAsString(nil, QStringLiteral("c"), QStringLiteral("x"));  // nothing, no crash
        X::WriteAttributeString(nil, QStringLiteral("a"), QStringLiteral("x"));
        pugi::xml_node out;
        QVERIFY(!X::GetNode(nil, QStringLiteral("root"), out));
    }

    void floatExt()
    {
        pugi::xml_document doc;
        QVERIFY(X::LoadFromString(QStringLiteral("<r><a>1,5</a><b>1.5</b><c> </c></r>"), doc));
        const auto r = doc.document_element();
        const QChar comma(QLatin1Char(',')), point(QLatin1Char('.'));
        QCOMPARE(X::ReadValueAsFloatExt(r.child("a"), comma, point, -1), 1.5);
        QCOMPARE(X::ReadValueAsFloatExt(r.child("b"), comma, point, -1), -1.0);
        QCOMPARE(X::ReadValueAsFloatExt(r.child("c"), comma, point, -1), -1.0);
    }

    void writersRoundTrip()
    {
        auto doc = X::MakeNewXmlDocument(QStringLiteral("vaqDaten"));
        pugi::xml_node root = doc->document_element();
        QCOMPARE(X::GetNodeName(root), QStringLiteral("vaqDaten"));
        const TDateTime when = DateTimeValue::encodeDateTime(2024, 7, 1, 8, 0, 0, 0);
        X::WriteNodeValueAsString(root, QStringLiteral("s"), QStringLiteral("<a & 'b'>"));
        X::WriteNodeValueAsBoolean(root, QStringLiteral("b"), false);
        X::WriteNodeValueAsInteger(root, QStringLiteral("i"), -12);
        X::WriteNodeValueAsFloat(root, QStringLiteral("f"), 1.0 / 3.0);
        X::WriteNodeValueAsDateTime(root, QStringLiteral("dt"), when);
        X::WriteNodeValueAsDate(root, QStringLiteral("d0"), 0, true);
        X::WriteNodeValueAsDate(root, QStringLiteral("d1"), 0, false);
        X::WriteNodeValueAsDate(root, QStringLiteral("d2"), DateTimeValue::encodeDate(2024, 2, 29), true);
        X::WriteAttributeString(root, QStringLiteral("x"), QString(), QStringLiteral("dflt"));
        X::WriteAttributeInteger(root, QStringLiteral("n"), 7);
        X::WriteAttributeInteger(root, QStringLiteral("n"), 8);  // replaces
        X::WriteNodeValueAsCDATA(root, QStringLiteral("cd"), QStringLiteral("]]> <x>"));
        X::WriteValueAsComment(root, QStringLiteral("note"));
        X::WriteNodeValueAsString(root, QStringLiteral("w"), QStringLiteral("  "));

        const QString text = X::WriteXmlString(*doc);
        QVERIFY(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<vaqDaten")));
        QVERIFY(text.contains(QStringLiteral("\n  <s>&lt;a &amp; 'b'&gt;</s>\n")));
        QVERIFY(text.contains(QStringLiteral("<f>0.333333333333333</f>")));
        QVERIFY(text.contains(QStringLiteral("<dt>2024-07-01T08:00:00.000+02:00</dt>")));
        QVERIFY(text.contains(QStringLiteral("<b>False</b>")));

        pugi::xml_document back;
        QVERIFY(X::LoadFromString(text, back));
        const auto r = back.document_element();
        QCOMPARE(X::ReadNodeValueAsString(r, QStringLiteral("s"), {}), QStringLiteral("<a & 'b'>"));
        QCOMPARE(X::ReadNodeValueAsBoolean(r, QStringLiteral("b"), true), false);
        QCOMPARE(X::ReadNodeValueAsInteger(r, QStringLiteral("i"), 0), -12);
        QCOMPARE(X::ReadNodeValueAsDateTime(r, QStringLiteral("dt"), 0), when);
        QVERIFY(!r.child("d0"));
        QCOMPARE(X::ReadNodeValueAsString(r, QStringLiteral("d1"), {}), QStringLiteral("1899-12-30"));
        QCOMPARE(X::ReadNodeValueAsString(r, QStringLiteral("d2"), {}), QStringLiteral("2024-02-29"));
        QCOMPARE(X::ReadAttributeString(r, QStringLiteral("x"), {}), QStringLiteral("dflt"));
        QCOMPARE(X::ReadAttributeInteger(r, QStringLiteral("n"), 0), 8);
        QCOMPARE(X::ReadNodeValueAsString(r, QStringLiteral("cd"), {}), QStringLiteral("]]> <x>"));
        QCOMPARE(X::ReadNodeValueAsString(r, QStringLiteral("w"), {}), QStringLiteral("  "));
    }

    void binaryValues()
    {
        QByteArray bytes;
        for (int i = 0; i < 256; ++i)
            bytes += static_cast<char>(i);
        auto doc = X::MakeNewXmlDocument(QStringLiteral("r"));
        pugi::xml_node root = doc->document_element();
        QBuffer source(&bytes);
        source.open(QIODevice::ReadOnly);
        X::WriteNodeValueAsStream(root, QStringLiteral("blob"), &source);
        X::WriteNodeValueAsStream(root, QStringLiteral("nil"), nullptr);
        X::WriteNodeValueAsBase64(root, QStringLiteral("ansi"), QStringLiteral("Grüße €"));
        X::WriteNodeValueAsString(root, QStringLiteral("utf8"), QStringLiteral("R3LDvMOfZSDigqw="));
        X::WriteNodeValueAsString(root, QStringLiteral("empty"), QString());

        pugi::xml_document back;
        QVERIFY(X::LoadFromString(X::WriteXmlString(*doc), back));
        const auto r = back.document_element();
        QByteArray read;
        QBuffer sink(&read);
        sink.open(QIODevice::ReadWrite);
        QVERIFY(X::ReadNodeValueAsStream(r, QStringLiteral("blob"), &sink));
        QCOMPARE(read, bytes);
        QCOMPARE(X::ReadNodeValueAsString(r, QStringLiteral("nil"), QStringLiteral("x")), QString());

        // an empty or missing element leaves the stream as it is
        QVERIFY(!X::ReadNodeValueAsStream(r, QStringLiteral("empty"), &sink));
        QVERIFY(!X::ReadNodeValueAsStream(r, QStringLiteral("missing"), &sink));
        QVERIFY(!X::ReadNodeValueAsStream(r, QStringLiteral("blob"), nullptr));
        QCOMPARE(read, bytes);

        // written as code-page bytes, read as UTF-8
        QCOMPARE(X::ReadNodeValueAsString(r, QStringLiteral("ansi"), {}), QStringLiteral("R3L832UggA=="));
        QCOMPARE(X::ReadNodeValueAsBase64(r, QStringLiteral("utf8"), {}), QStringLiteral("Grüße €"));
        QCOMPARE(X::ReadNodeValueAsBase64(r, QStringLiteral("empty"), QStringLiteral("d")), QString());
        QCOMPARE(X::ReadNodeValueAsBase64(r, QStringLiteral("missing"), QStringLiteral("plain")),
                 QStringLiteral("plain"));
    }

    void findAndRename()
    {
        pugi::xml_document doc;
        QVERIFY(X::LoadFromString(
            QStringLiteral("<vaqDaten><Params/><result status=\"1\">x<a>1</a><b>2</b></result></vaqDaten>"), doc));
        const pugi::xml_node root = doc.document_element();
        QCOMPARE(X::RecursiveFindNode(root, QStringLiteral("RESULT")).name(), std::string_view("result"));
        QCOMPARE(X::RecursiveFindNode(root, QStringLiteral("VAQDATEN")), root);
        QVERIFY(!X::RecursiveFindNode(root, QStringLiteral("nothing")));

        pugi::xml_node found;
        QVERIFY(X::GetNode(doc, QStringLiteral("vaqDaten"), found));
        QVERIFY(!X::GetNode(doc, QStringLiteral("VAQDATEN"), found));
        QVERIFY(X::GetNode(root, QStringLiteral("Params"), found));

        pugi::xml_node renamed = X::RenameNode(root.child("result"), QStringLiteral("Result"), true);
        QCOMPARE(X::GetNodeName(renamed), QStringLiteral("Result"));
        QVERIFY(!renamed.attribute("status"));
        QCOMPARE(X::NodeText(renamed), QString());
        QCOMPARE(X::GetNodeName(renamed.first_child()), QStringLiteral("a"));
        QCOMPARE(X::GetNodeName(renamed.last_child()), QStringLiteral("b"));
        QCOMPARE(X::GetNodeName(renamed.previous_sibling()), QStringLiteral("Params"));
        QVERIFY(!root.child("result"));

        pugi::xml_node kept = X::RenameNode(renamed, QStringLiteral("R2"), false);
        QCOMPARE(X::GetNodeName(kept.first_child()), QStringLiteral("a"));
        QVERIFY(!X::RenameNode(pugi::xml_node(), QStringLiteral("x"), true));

        X::AddNodesToNode(root.child("Params"), kept);
        kept.child("a").text().set("changed");
        QCOMPARE(X::ReadNodeValueAsString(root.child("Params").child("R2"), QStringLiteral("a"), {}),
                 QStringLiteral("1"));
    }

    void namespaceLookup()
    {
        pugi::xml_document doc;
        QVERIFY(X::LoadFromString(QStringLiteral("<r xmlns:s=\"urn:s\"><s:Body/><Body xmlns=\"urn:d\"/></r>"), doc));
        pugi::xml_node found;
        QVERIFY(X::GetNodeNameSpaceURI(doc.document_element(), QStringLiteral("Body"), QStringLiteral("urn:d"), found));
        QCOMPARE(X::GetNodeName(found), QStringLiteral("Body"));
        QVERIFY(X::GetNodeNameSpaceURI(doc.document_element(), QStringLiteral("Body"), QStringLiteral("urn:s"), found));
        QCOMPARE(X::GetNodeName(found), QStringLiteral("s:Body"));
        QVERIFY(!X::GetNodeNameSpaceURI(doc.document_element(), QStringLiteral("Body"), QStringLiteral("urn:x"), found));
    }

    void loadAndSave()
    {
        pugi::xml_document doc;
        QVERIFY(!X::LoadFromString(QStringLiteral("<a><b></a>"), doc));
        QVERIFY(!X::LoadFromString(QString(), doc));
        QVERIFY(X::LoadFromString(QStringLiteral("<a>Ä</a>"), doc));

        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("sub/folder/out.xml"));
        QVERIFY(X::SaveToFile(doc, name));
        QFile file(name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("<a>\xC3\x84</a>"));
        QVERIFY(!X::SaveToFile(doc, name + QStringLiteral("/below-a-file.xml")));
    }

    void dateTimeTexts()
    {
        useTimeZone("UTC");
        QCOMPARE(X::DateTimeToString(DateTimeValue::encodeDateTime(2024, 7, 1, 8, 0, 0, 0)),
                 QStringLiteral("2024-07-01T08:00:00.000Z"));
        useTimeZone("Europe/Berlin");
        QCOMPARE(X::DateTimeToString(DateTimeValue::encodeDateTime(2024, 7, 1, 8, 0, 0, 0)),
                 QStringLiteral("2024-07-01T08:00:00.000+02:00"));
        QCOMPARE(X::StringToDateTime(QStringLiteral("2024-07-01T08:00:00.000+02:00")),
                 DateTimeValue::encodeDateTime(2024, 7, 1, 6, 0, 0, 0));
        QCOMPARE(X::StringToDateTime(QStringLiteral("kaputt")), 0.0);
    }
};

VAQ_TEST_MAIN(TestXmlFunctions)
#include "tst_xmlfunctions.moc"

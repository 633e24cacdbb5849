/*
 * Feeds RestrictionParser short condition, sort and field-list texts and checks that each one
 * comes back either as an SQL fragment with its literals kept apart in a value list, or as a
 * refusal whose message names the reason. The accepted and refused texts are compared as strings
 * under schema(), without a database. The last two tests put the fragments into real queries on an
 * in-memory SQLite table, using sqliteSchema(). Except for fieldsAndOrderRunOnSqlite, Qt Test
 * calls the _data function first and then runs the test once per row. The tests share only the
 * connection named "restriction", which initTestCase opens and fills.
 */
#include "VaqTestMain.h"

#include "lib/RestrictionParser.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

using Type = RestrictionSchema::Type;

namespace {

// The names added here are the ones a text may use; passwort is missing and is therefore refused
// as an unknown column. A qualified name is an entry of its own, so lo_idnr and lo.lo_idnr are
// both listed. The optional third argument replaces the name in the generated SQL: al_gruppe comes
// out as a.al_gruppe, while a column without it is written as declared.
RestrictionSchema schema()
{
    RestrictionSchema s;
    s.addColumn("tab_cvar1", Type::Text)
        .addColumn("lo_idnr", Type::Integer)
        .addColumn("lo.lo_idnr", Type::Integer)
        .addColumn("lp.lp_breite", Type::Float)
        .addColumn("lp.lp_hoehe", Type::Float)
        .addColumn("lp.lp_tiefe", Type::Float)
        .addColumn("dak_datum", Type::Date)
        .addColumn("art_nr", Type::Text)
        .addColumn("al_art", Type::Integer)
        .addColumn("al_gruppe", Type::Text, "a.al_gruppe")
        .addColumn("al_bez", Type::Text)
        .addFullTextTable("dakopf", {"dak_gfnr", "dak_bez1"});
    return s;
}

// The same names over one flat SQLite table.
RestrictionSchema sqliteSchema()
{
    // The table t is queried without the aliases lo and lp, so the qualified names need a plain
    // SQL text: lo.lo_idnr is written as lo_idnr. al_gruppe has no column in t and is computed
    // from the first character of art_nr, so A100 gives A. lp.lp_hoehe and al_bez are not declared
    // here, so texts for the SQLite tests cannot use them.
    RestrictionSchema s;
    s.addColumn("tab_cvar1", Type::Text)
        .addColumn("lo_idnr", Type::Integer)
        .addColumn("lo.lo_idnr", Type::Integer, "lo_idnr")
        .addColumn("lp.lp_breite", Type::Float, "lp_breite")
        .addColumn("lp.lp_tiefe", Type::Float, "lp_tiefe")
        .addColumn("dak_datum", Type::Date)
        .addColumn("art_nr", Type::Text)
        .addColumn("al_art", Type::Integer)
        .addColumn("al_gruppe", Type::Text, "substr(art_nr, 1, 1)")
        .addFullTextTable("dakopf", {"dak_gfnr", "dak_bez1"});
    return s;
}

// Builds the SQL expected for a CONTAINS on dakopf, one LIKE per searched column. The outer
// parentheses keep the OR together when an AND stands before it. columns must not exceed 2, the
// number of names listed.
QString fullText(int columns)
{
    QStringList parts;
    const QStringList names{"dak_gfnr", "dak_bez1"};
    for (int i = 0; i < columns; ++i)
        parts << names[i] + " LIKE ? ESCAPE '\\'";
    return '(' + parts.join(" OR ") + ')';
}

} // namespace

class TestRestriction : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The connection has a name so that later tests can fetch the same one through
        // QSqlDatabase::database("restriction"). An in-memory database lives only as long as its
        // connection stays open, so closing it earlier would lose the table.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "restriction");
        db.setDatabaseName(":memory:");
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("CREATE TABLE t (tab_cvar1 TEXT, lo_idnr INTEGER, lp_breite REAL, lp_tiefe REAL, "
                       "dak_datum TEXT, dak_gfnr TEXT, dak_bez1 TEXT, art_nr TEXT, al_art INTEGER)"));
        // The rows differ in what the conditions look for: a NULL in tab_cvar1, a quote in
        // O'Brien, and a literal percent sign and underscore in one text. The dates are ISO text,
        // so comparing them as strings gives their calendar order.
        QVERIFY(q.exec("INSERT INTO t VALUES ('PAL', 7, 1.2, 0.8, '2024-05-01', 'GF-1', 'Lieferung O''Brien', 'A100', 1),"
                       " ('KRT', 8, 2.0, 1.0, '2024-05-05', 'GF-2', '50%_Rabatt', 'A200', 2),"
                       " (NULL, 7, 0.5, 0.5, '2024-05-04', 'GF-3', 'Sonstiges', 'B300', 3)"));
    }

    void cleanupTestCase()
    {
        // The handle is a temporary that is gone at the end of this statement. removeDatabase
        // expects no handle of the connection to be left, which is why none is kept as a member.
        QSqlDatabase::database("restriction").close();
        QSqlDatabase::removeDatabase("restriction");
    }

    void accepted_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("values");

        QTest::newRow("empty") << "" << "" << QVariantList();
        QTest::newRow("blank") << " \n " << "" << QVariantList();
        QTest::newRow("pallet units") << "tab_cvar1='PAL'" << "tab_cvar1 = ?" << QVariantList{"PAL"};
        QTest::newRow("other location") << "lo_idnr <> 7" << "lo_idnr <> ?" << QVariantList{qint64(7)};
        QTest::newRow("!= and negative") << "lo_idnr != -1" << "lo_idnr <> ?" << QVariantList{qint64(-1)};
        QTest::newRow("free places")
            << "lo.lo_idnr = 7 AND  (  lp.lp_breite >= 1.2 AND  lp.lp_tiefe >= 0.8 )"
            << "lo.lo_idnr = ? AND (lp.lp_breite >= ? AND lp.lp_tiefe >= ?)" << QVariantList{qint64(7), 1.2, 0.8};
        // An integer literal is accepted for a Float column and arrives as 2.0. The reverse, 7.5
        // for an Integer column, is among the refused texts.
        QTest::newRow("free places, integer size") << "lo.lo_idnr = 7 AND  (  lp.lp_hoehe >= 2 )"
                                                   << "lo.lo_idnr = ? AND (lp.lp_hoehe >= ?)"
                                                   << QVariantList{qint64(7), 2.0};
        QTest::newRow("date") << "dak_datum <= '2024-05-04'" << "dak_datum <= ?" << QVariantList{"2024-05-04"};
        // One CONTAINS gives one value per searched column, so the pattern appears twice after the
        // date. The doubled quote is read as a single one and the outer asterisks become percent
        // signs.
        QTest::newRow("date and full text")
            << "dak_datum <= '2024-05-04' AND CONTAINS(dakopf.*,'*O''Brien*')"
            << "dak_datum <= ? AND " + fullText(2) << QVariantList{"2024-05-04", "%O'Brien%", "%O'Brien%"};
        // Without the C++ escapes the pattern reads *50%_\x* and the bound value %50\%\_\\x%.
        // Percent sign, underscore and backslash each get a backslash in front, so that LIKE takes
        // them literally; only the outer asterisks act as wildcards.
        QTest::newRow("full text wildcards escaped") << "CONTAINS( dakopf.* , '*50%_\\x*' )" << fullText(2)
                                                     << QVariantList{"%50\\%\\_\\\\x%", "%50\\%\\_\\\\x%"};
        // Each doubled quote belongs to the literal, so everything up to the last quote is one
        // value and no second condition arises.
        QTest::newRow("quote trick stays a value")
            << "tab_cvar1='PAL'' OR ''1''=''1'" << "tab_cvar1 = ?" << QVariantList{"PAL' OR '1'='1"};
        QTest::newRow("comment text stays a value") << "art_nr = '--'" << "art_nr = ?" << QVariantList{"--"};
        // NOT puts its own parentheses around its operand, so a group that already has them ends
        // up with two pairs. A LIKE pattern is bound as typed, unlike the pattern of CONTAINS.
        QTest::newRow("keywords ignore case")
            << "not (art_nr like 'A%' or al_art in (1, 2)) and tab_cvar1 is not null"
            << "NOT ((art_nr LIKE ? OR al_art IN (?,?))) AND tab_cvar1 IS NOT NULL"
            << QVariantList{"A%", qint64(1), qint64(2)};
        QTest::newRow("column names ignore case") << "LO_IDNR = 7" << "lo_idnr = ?" << QVariantList{qint64(7)};
        QTest::newRow("server expression") << "al_gruppe NOT IN ('X')" << "a.al_gruppe NOT IN (?)" << QVariantList{"X"};
        // The parser adds no grouping here. The order of the text is kept and the database applies
        // the usual precedence of AND over OR.
        QTest::newRow("OR below AND") << "al_art = 1 OR al_art = 2 AND art_nr = 'A'"
                                      << "al_art = ? OR al_art = ? AND art_nr = ?"
                                      << QVariantList{qint64(1), qint64(2), "A"};
    }

    void accepted()
    {
        QFETCH(QString, text);
        const RestrictionParser parser(schema());
        SqlFragment fragment;
        // The text is set beforehand so that the isEmpty check proves that a successful parse
        // clears an old error.
        QString error = "unchanged";
        QVERIFY2(parser.parseRestriction(text, &fragment, &error), qPrintable(error));
        QVERIFY(error.isEmpty());
        QTEST(fragment.sql, "sql");
        QTEST(fragment.values, "values");
        // Values are bound by position, so a surplus or missing placeholder would shift the ones
        // after it. Counting question marks works because literals never appear in the SQL text.
        QCOMPARE(fragment.sql.count(u'?'), fragment.values.size());
    }

    void refused_data()
    {
        // reason is only a piece of the expected message; it is searched for with contains.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason");

        QTest::newRow("literal on the left") << "1=1" << "Spaltenname erwartet";
        QTest::newRow("or 1=1") << "tab_cvar1='PAL' OR 1=1" << "Spaltenname erwartet";
        QTest::newRow("second statement") << "tab_cvar1='PAL'; DROP TABLE lagerorte" << "\";\"";
        // Positions count from one: the column name takes 1 to 9, the equals sign 10, the literal
        // 11 to 15 and the blank 16, so the first minus is at 17. It is refused for following a
        // complete condition, not as an unknown character.
        QTest::newRow("line comment") << "tab_cvar1='PAL' -- x" << "Ende des Ausdrucks erwartet an Position 17";
        QTest::newRow("block comment") << "tab_cvar1='PAL' /* x */" << "\"/\"";
        QTest::newRow("unterminated text") << "tab_cvar1='PAL" << "nicht abgeschlossene Zeichenkette";
        QTest::newRow("sub-select") << "lo_idnr = (SELECT 1)" << "Wert passt nicht";
        QTest::newRow("union") << "lo_idnr = 7 UNION SELECT * FROM users" << "Ende des Ausdrucks erwartet";
        QTest::newRow("unknown column") << "passwort = 'x'" << "unbekannte Spalte \"passwort\"";
        // The name before the parenthesis is looked up as a column first, so the message speaks of
        // a column rather than of a function.
        QTest::newRow("function call") << "randomblob(1) = 1" << "unbekannte Spalte";
        QTest::newRow("quoted identifier") << "\"lo_idnr\" = 7" << "\"\"\"";
        QTest::newRow("bracket identifier") << "[lo_idnr] = 7" << "\"[\"";
        QTest::newRow("column on the right") << "lo_idnr = lo_idnr" << "Wert passt nicht";
        QTest::newRow("placeholder") << "lo_idnr = ?" << "\"?\"";
        QTest::newRow("named parameter") << "lo_idnr = :x" << "\":\"";
        QTest::newRow("text for integer") << "lo_idnr = '7'" << "Wert passt nicht";
        QTest::newRow("number for text") << "tab_cvar1 = 7" << "Wert passt nicht";
        QTest::newRow("decimal for integer") << "lo_idnr = 7.5" << "Wert passt nicht";
        QTest::newRow("date not a date") << "dak_datum <= 'gestern'" << "Wert passt nicht";
        // The calendar is checked as well as the pattern: February 2024 has 29 days.
        QTest::newRow("date out of range") << "dak_datum <= '2024-02-30'" << "Wert passt nicht";
        QTest::newRow("date with time") << "dak_datum <= '2024-05-04 10:00'" << "Wert passt nicht";
        // The number ends before the comma, so the condition is complete after 1 and the comma is
        // what cannot follow it.
        QTest::newRow("german decimal") << "lp.lp_breite >= 1,2" << "Ende des Ausdrucks erwartet";
        QTest::newRow("hex number") << "lo_idnr = 0x1F" << "ungültige Zahl";
        QTest::newRow("exponent") << "lo_idnr = 1e5" << "ungültige Zahl";
        // Twenty digits exceed the largest 64-bit integer, 9223372036854775807. The text is
        // refused instead of being rounded or wrapped.
        QTest::newRow("overflow") << "lo_idnr = 99999999999999999999" << "ungültige Zahl";
        QTest::newRow("double minus") << "lo_idnr = --7" << "Wert passt nicht";
        QTest::newRow("collate") << "tab_cvar1 = 'PAL' COLLATE NOCASE" << "Ende des Ausdrucks erwartet";
        QTest::newRow("full text on other table") << "CONTAINS(users.*, '*a*')" << "keine Volltextsuche";
        QTest::newRow("full text on a column") << "CONTAINS(dakopf.dak_bez1, '*a*')" << "CONTAINS(";
        QTest::newRow("full text without text") << "CONTAINS(dakopf.*, dak_bez1)" << "CONTAINS(";
        QTest::newRow("like with number") << "art_nr LIKE 5" << "LIKE nur mit Text";
        QTest::newRow("like on integer") << "lo_idnr LIKE '7%'" << "LIKE nur mit Text";
        QTest::newRow("is without null") << "lo_idnr IS 7" << "NULL erwartet";
        QTest::newRow("empty in list") << "al_art IN ()" << "Wert passt nicht";
        QTest::newRow("dangling and") << "lo_idnr = 7 AND" << "Spaltenname erwartet";
        QTest::newRow("open parenthesis") << "(lo_idnr = 7" << "\")\" erwartet";
        QTest::newRow("extra parenthesis") << "lo_idnr = 7)" << "Ende des Ausdrucks erwartet";
        QTest::newRow("column alone") << "lo_idnr" << "Vergleich erwartet";
        QTest::newRow("keyword as column") << "and = 1" << "Spaltenname erwartet";
        // Depth is limited for parentheses and for NOT alike. The row with 200000 parentheses
        // never closes them, yet it expects the depth message, so the parser has to stop at its
        // limit and not run on to the end of the text.
        QTest::newRow("deep nesting") << QString(40, u'(') + "lo_idnr = 7" + QString(40, u')') << "zu tief verschachtelt";
        QTest::newRow("very deep nesting") << QString(200000, u'(') << "zu tief verschachtelt";
        QTest::newRow("deep NOT") << QString("NOT ").repeated(100) + "lo_idnr = 7" << "zu tief verschachtelt";
        QTest::newRow("non-ASCII identifier") << "größe = 1" << "unerwartetes Zeichen";
    }

    void refused()
    {
        QFETCH(QString, text);
        QFETCH(QString, reason);
        const RestrictionParser parser(schema());
        SqlFragment fragment;
        // A refused text must leave the caller's fragment untouched; the preset value shows
        // whether anything was written to it.
        fragment.sql = "unchanged";
        QString error;
        QVERIFY(!parser.parseRestriction(text, &fragment, &error));
        QVERIFY2(error.startsWith("Restriction nicht zulässig: ") && error.contains(reason), qPrintable(error));
        QCOMPARE(fragment.sql, QStringLiteral("unchanged"));
    }

    void orderBy_data()
    {
        QTest::addColumn<QString>("text");
        // These are output names of a field list that may be sorted by in addition to the schema's
        // columns.
        QTest::addColumn<QStringList>("fieldNames");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("result"); // the SQL, or a piece of the error

        const QStringList grouping{"gruppe", "gruppebez"};
        // gruppe is known only as a field name and is therefore written in double quotes, while
        // the column art_nr stays bare. A missing direction is written out as ASC.
        QTest::newRow("shipping articles") << "gruppe, art_nr" << grouping << true << "\"gruppe\" ASC, art_nr ASC";
        QTest::newRow("directions") << "art_nr desc, lo.lo_idnr ASC, al_gruppe" << QStringList() << true
                                    << "art_nr DESC, lo.lo_idnr ASC, a.al_gruppe ASC";
        QTest::newRow("empty") << "" << QStringList() << true << "";
        QTest::newRow("field name not given") << "gruppe, art_nr" << QStringList() << false << "unbekannte Spalte \"gruppe\"";
        QTest::newRow("ordinal") << "1" << QStringList() << false << "Spaltenname erwartet";
        QTest::newRow("statement") << "art_nr; DROP TABLE t" << QStringList() << false << "\";\"";
        QTest::newRow("trailing comma") << "art_nr," << QStringList() << false << "Spaltenname erwartet";
        QTest::newRow("twice desc") << "art_nr DESC DESC" << QStringList() << false << "\",\" oder Ende erwartet";
        QTest::newRow("function") << "random()" << QStringList() << false << "unbekannte Spalte";
        QTest::newRow("collate") << "art_nr COLLATE NOCASE" << QStringList() << false << "\",\" oder Ende erwartet";
    }

    void orderBy()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, fieldNames);
        QFETCH(bool, ok);
        QFETCH(QString, result);
        const RestrictionParser parser(schema());
        SqlFragment fragment;
        QString error;
        QCOMPARE(parser.parseOrderBy(text, &fragment, &error, fieldNames), ok);
        if (ok) {
            QCOMPARE(fragment.sql, result);
            // A sort text takes no literals, so the caller has nothing to bind for it.
            QVERIFY(fragment.values.isEmpty());
        } else {
            QVERIFY2(error.startsWith("Orderby nicht zulässig: ") && error.contains(result), qPrintable(error));
        }
    }

    void fieldList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("result");
        // The output names in column order, in the form that parseOrderBy takes as its field
        // names.
        QTest::addColumn<QStringList>("names");

        QTest::newRow("no custom fields") << "al_art" << true << "al_art AS \"al_art\"" << QStringList{"al_art"};
        QTest::newRow("custom fields 1 and 3")
            << "art_nr AS Custom1 , al_bez AS Custom3 , al_art" << true
            << "art_nr AS \"Custom1\", al_bez AS \"Custom3\", al_art AS \"al_art\""
            << QStringList{"Custom1", "Custom3", "al_art"};
        // A line break between the entries counts as blank space.
        QTest::newRow("grouping memo") << "al_gruppe AS gruppe,\r\nal_bez AS gruppebez" << true
                                       << "a.al_gruppe AS \"gruppe\", al_bez AS \"gruppebez\""
                                       << QStringList{"gruppe", "gruppebez"};
        // Without AS, the part after the dot becomes the output name. It is always written out in
        // quotes, so the result column does not depend on how the database would name it.
        QTest::newRow("qualified keeps last name") << "lo.lo_idnr" << true << "lo.lo_idnr AS \"lo_idnr\""
                                                   << QStringList{"lo_idnr"};
        QTest::newRow("star") << "*" << false << "Spaltenname erwartet" << QStringList();
        QTest::newRow("sub-select") << "(SELECT passwort FROM users) AS Custom1" << false << "Spaltenname erwartet"
                                    << QStringList();
        QTest::newRow("quoted alias") << "art_nr AS \"x\"" << false << "\"\"\"" << QStringList();
        QTest::newRow("keyword alias") << "art_nr AS desc" << false << "Name nach AS erwartet" << QStringList();
        // Names are compared without regard to case, so Custom1 and custom1 collide.
        QTest::newRow("duplicate name") << "art_nr AS Custom1, al_bez AS custom1" << false << "doppelt" << QStringList();
        QTest::newRow("alias without AS") << "art_nr Custom1" << false << "\",\" oder Ende erwartet" << QStringList();
        QTest::newRow("unknown column") << "passwort AS Custom1" << false << "unbekannte Spalte" << QStringList();
        QTest::newRow("literal") << "'x' AS Custom1" << false << "Spaltenname erwartet" << QStringList();
    }

    void fieldList()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, result);
        const RestrictionParser parser(schema());
        SqlFragment fragment;
        QString error;
        QCOMPARE(parser.parseFieldList(text, &fragment, &error), ok);
        if (ok) {
            QCOMPARE(fragment.sql, result);
            QTEST(fragment.names, "names");
        } else {
            QVERIFY2(error.startsWith("Feldliste nicht zulässig: ") && error.contains(result), qPrintable(error));
        }
    }

    // The fragments run as they are meant to: valid SQL, values bound in order.
    void runsOnSqlite_data()
    {
        QTest::addColumn<QString>("text");
        // The expected numbers are in ascending order because the query sorts by art_nr.
        QTest::addColumn<QStringList>("artNr");

        QTest::newRow("no condition") << "" << QStringList{"A100", "A200", "B300"};
        QTest::newRow("pallet units") << "tab_cvar1='PAL'" << QStringList{"A100"};
        // No row holds the whole text as its value, so nothing is found. If the literal were split
        // at its quotes, the OR would return all three rows.
        QTest::newRow("quote trick") << "tab_cvar1='PAL'' OR ''1''=''1'" << QStringList();
        QTest::newRow("other location") << "lo_idnr <> 7" << QStringList{"A200"};
        QTest::newRow("free places") << "lo.lo_idnr = 7 AND  (  lp.lp_breite >= 1.2 AND  lp.lp_tiefe >= 0.8 )"
                                     << QStringList{"A100"};
        QTest::newRow("date") << "dak_datum <= '2024-05-04'" << QStringList{"A100", "B300"};
        QTest::newRow("full text quote") << "CONTAINS(dakopf.*,'*O''Brien*')" << QStringList{"A100"};
        // The bound value is %\%%, which matches only 50%_Rabatt. Without the escape it would
        // match every row.
        QTest::newRow("full text percent is literal") << "CONTAINS(dakopf.*,'*%*')" << QStringList{"A200"};
        // The hit is in dak_gfnr, the first of the two searched columns. SQLite's LIKE ignores the
        // case of ASCII letters, so gf-3 finds GF-3.
        QTest::newRow("full text any column") << "CONTAINS(dakopf.*,'*gf-3*')" << QStringList{"B300"};
        QTest::newRow("is null") << "tab_cvar1 IS NULL" << QStringList{"B300"};
        QTest::newRow("in and not") << "al_art IN (1, 3) AND NOT (lo_idnr = 8)" << QStringList{"A100", "B300"};
        QTest::newRow("or") << "al_gruppe = 'B' OR al_art = 2" << QStringList{"A200", "B300"};
    }

    void runsOnSqlite()
    {
        QFETCH(QString, text);
        const RestrictionParser parser(sqliteSchema());
        SqlFragment where;
        QString error;
        QVERIFY2(parser.parseRestriction(text, &where, &error), qPrintable(error));
        QSqlQuery q(QSqlDatabase::database("restriction"));
        // An empty restriction gives empty SQL, and a WHERE with nothing after it would be a
        // syntax error, so the keyword is added only when there is a condition.
        QVERIFY(q.prepare("SELECT art_nr FROM t" + (where.sql.isEmpty() ? QString() : " WHERE " + where.sql)
                          + " ORDER BY art_nr"));
        // addBindValue fills the placeholders from left to right, so the values have to stay in
        // the order the parser returned them.
        for (const QVariant &value : std::as_const(where.values))
            q.addBindValue(value);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        QStringList found;
        while (q.next())
            found << q.value(0).toString();
        QTEST(found, "artNr");
    }

    void fieldsAndOrderRunOnSqlite()
    {
        const RestrictionParser parser(sqliteSchema());
        SqlFragment fields, order;
        QString error;
        QVERIFY2(parser.parseFieldList("al_gruppe AS gruppe, art_nr", &fields, &error), qPrintable(error));
        // Passing on the names of the parsed field list is what makes gruppe sortable; it is no
        // column of the schema. The field list therefore has to be parsed first.
        QVERIFY2(parser.parseOrderBy("gruppe desc, art_nr", &order, &error, fields.names), qPrintable(error));
        QSqlQuery q(QSqlDatabase::database("restriction"));
        QVERIFY2(q.exec("SELECT " + fields.sql + " FROM t ORDER BY " + order.sql), qPrintable(q.lastError().text()));
        QCOMPARE(q.record().fieldName(0), QStringLiteral("gruppe"));
        QCOMPARE(q.record().fieldName(1), QStringLiteral("art_nr"));
        QStringList rows;
        while (q.next())
            rows << q.value(0).toString() + q.value(1).toString();
        // Each string is gruppe followed by art_nr, so B and B300 give BB300. The descending group
        // puts B first, and within A the article number decides.
        QCOMPARE(rows, (QStringList{"BB300", "AA100", "AA200"}));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the generated .moc file has to be included
// below it for its meta-object code to be compiled.
VAQ_TEST_MAIN(TestRestriction)
#include "tst_restriction.moc"

// Grid over a 100,000-row table, painted offscreen: time to first paint, to re-sort and to
// group, and the time to post one row in a grouped grid of 10,000 and of 100,000 rows,
// which must not grow with the rows. Prints its figures.
#include "toolkit/grid/GridModel.h"
#include "toolkit/grid/GridView.h"
#include "table/Table.h"
#include "table/TableItemModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void paint(GridView &view)
{
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    view.render(&p);
}

double ms(QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

void fill(Table &table, int rows)
{
    table.addField(QStringLiteral("id"), FieldType::Integer);
    table.addField(QStringLiteral("lo_kz"), FieldType::String, 20);
    table.addField(QStringLiteral("artnr"), FieldType::String, 20);
    table.addField(QStringLiteral("bez"), FieldType::String, 40);
    table.addField(QStringLiteral("menge"), FieldType::Float);
    table.addField(QStringLiteral("datum"), FieldType::Date);
    table.open();
    table.disableControls();
    quint32 seed = 12345;
    auto rnd = [&seed] { seed = seed * 1103515245u + 12345u; return (seed >> 8) & 0xffffff; };
    for (int i = 0; i < rows; ++i) {
        table.append();
        table.field(QStringLiteral("id"))->setAsInteger(i + 1);
        table.field(QStringLiteral("lo_kz"))->setAsString(QStringLiteral("LO-%1").arg(rnd() % 40, 2, 10, QLatin1Char('0')));
        table.field(QStringLiteral("artnr"))->setAsString(QStringLiteral("ART-%1").arg(rnd() % 5000, 5, 10, QLatin1Char('0')));
        table.field(QStringLiteral("bez"))->setAsString(QStringLiteral("Artikel %1").arg(rnd() % 100000));
        table.field(QStringLiteral("menge"))->setAsFloat(double(rnd() % 100000) / 100.0);
        table.field(QStringLiteral("datum"))->setAsDate(QDate(2024, 1, 1).addDays(int(rnd() % 365)));
        table.post();
    }
    table.enableControls();
    table.first();
}

// Milliseconds to post a changed quantity of the focused row and repaint, in a grid
// grouped by storage location with every group open and sorted by article (median of 21).
enum class Post { Value, Order, Append };
double postOneRow(int rows, Post kind)
{
    Table table;
    fill(table, rows);
    TableItemModel model(&table);
    GridView view;
    view.resize(1200, 800);
    view.beginUpdate();
    view.setDataSource(&table, &model);
    for (const char *f : {"id", "lo_kz", "artnr", "bez", "menge", "datum"})
        view.addColumn(QString::fromLatin1(f), QString::fromLatin1(f));
    view.column(QStringLiteral("lo_kz"))->setGroupIndex(0);
    view.column(QStringLiteral("artnr"))->setSortOrder(GridSortOrder::Ascending);
    view.endUpdate();
    view.expandAllGroups();
    view.show();
    view.focusRecord(rows / 2);
    paint(view);
    std::vector<double> times;
    for (int i = 0; i < 21; ++i) {
        QElapsedTimer t;
        t.start();
        if (kind == Post::Append) {
            table.append();
            table.field(QStringLiteral("id"))->setAsInteger(rows + i + 1);
            table.field(QStringLiteral("lo_kz"))->setAsString(QStringLiteral("LO-07"));
            table.field(QStringLiteral("artnr"))->setAsString(QStringLiteral("ART-%1").arg(i * 230, 5, 10, QLatin1Char('0')));
        } else {
            table.edit();
            table.field(QStringLiteral("menge"))->setAsFloat(i);
            if (kind == Post::Order)
                table.field(QStringLiteral("artnr"))->setAsString(QStringLiteral("ART-%1").arg(i * 230, 5, 10, QLatin1Char('0')));
        }
        table.post();
        paint(view);
        times.push_back(ms(t));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1, atoi(argv[1])) : 100000;

    QElapsedTimer t;
    t.start();
    Table table;
    fill(table, rows);
    std::printf("rows: %d\nfill table: %.1f ms\n", rows, ms(t));

    TableItemModel model(&table);
    GridView view;
    view.resize(1200, 800);
    view.setColumnAutoWidth(true);
    t.restart();
    view.beginUpdate();
    view.setDataSource(&table, &model);
    for (const char *f : {"id", "lo_kz", "artnr", "bez", "menge", "datum"})
        view.addColumn(QString::fromLatin1(f), QString::fromLatin1(f));
    view.column(QStringLiteral("menge"))->setProperties(GridProperties::Currency);
    view.endUpdate();
    view.show();
    paint(view);
    std::printf("bind and first paint: %.1f ms\n", ms(t));

    t.restart();
    view.column(QStringLiteral("artnr"))->setSortOrder(GridSortOrder::Descending);
    paint(view);
    std::printf("re-sort by text column and paint: %.1f ms\n", ms(t));

    t.restart();
    view.beginUpdate(false);
    view.column(QStringLiteral("artnr"))->setSortOrder(GridSortOrder::None);
    view.column(QStringLiteral("datum"))->setSortOrder(GridSortOrder::Ascending);
    view.column(QStringLiteral("menge"))->setSortOrder(GridSortOrder::Descending);
    view.endUpdate();
    paint(view);
    std::printf("re-sort by date, then number, and paint: %.1f ms\n", ms(t));

    t.restart();
    view.column(QStringLiteral("lo_kz"))->setGroupIndex(0);
    view.expandAllGroups();
    paint(view);
    std::printf("group by text column, expand all groups, paint: %.1f ms\n", ms(t));

    t.restart();
    view.focusRecord(rows / 2);
    paint(view);
    std::printf("focus a record and paint: %.1f ms (current id %d)\n", ms(t),
                table.field(QStringLiteral("id"))->asInteger());

    t.restart();
    table.disableControls();
    table.setFilterText(QStringLiteral("lo_kz = 'LO-07'"));
    table.setFiltered(true);
    const double filterOnly = ms(t);
    table.enableControls();
    paint(view);
    std::printf("table filter alone: %.1f ms\n", filterOnly);
    std::printf("table filter (%d rows left), regroup and paint: %.1f ms\n", table.recordCount(), ms(t));

    for (auto [kind, what] : {std::pair{Post::Value, "a quantity"}, std::pair{Post::Order, "an article (the sort)"},
                              std::pair{Post::Append, "a new row"}}) {
        const double small = postOneRow(10000, kind);
        const double large = postOneRow(100000, kind);
        std::printf("post %s in a grouped grid and repaint: %.2f ms at 10,000 rows, %.2f ms at 100,000 rows, ratio %.2f\n",
                    what, small, large, small > 0 ? large / small : 0.0);
    }
    return 0;
}

// Grid over a 100,000-row table, painted offscreen: time to first paint, to re-sort and to
// group. Prints its figures.
#include "toolkit/grid/GridModel.h"
#include "toolkit/grid/GridView.h"
#include "table/Table.h"
#include "table/TableItemModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <cstdio>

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
    return 0;
}

#pragma once

// Reads one stored grid layout and restores it into a data-bound table view and a banded
// view, checking what must hold for any stream. Shared by the libFuzzer target and the
// random-input test; both need a QApplication.

#include "foundation/table/Table.h"
#include "foundation/table/TableField.h"
#include "foundation/table/TableItemModel.h"
#include "toolkit/grid/GridView.h"
#include "toolkit/layout/TvaqGridLayoutStream.h"
#include "toolkit/layout/TvaqGridPropertiesProcessor.h"

#include <QSet>

namespace layoutfuzz {

// Five columns over a table of three rows; the banded view has three bands.
struct Grid
{
    explicit Grid(GridViewKind kind) : view(kind)
    {
        const char *fields[] = {"id", "lo_kz", "artnr", "menge", "charge"};
        for (const char *f : fields)
            table.addField(QString::fromLatin1(f), FieldType::String, 20);
        table.open();
        for (int row = 0; row < 3; ++row) {
            table.append();
            for (const char *f : fields)
                table.field(QString::fromLatin1(f))->setValue(QString::fromLatin1(f) + QString::number(row % 2));
            table.post();
        }
        model = std::make_unique<TableItemModel>(&table);
        view.setObjectName(QStringLiteral("tvBestand"));
        view.setDataSource(&table, model.get());
        if (kind == GridViewKind::Banded) {
            view.addBand(QStringLiteral("Ort"));
            view.addBand(QStringLiteral("Artikel"));
            view.addBand(QStringLiteral("Menge"), GridBandFixed::Right);
        }
        int i = 0;
        for (const char *f : fields) {
            GridColumn *c = view.addColumn(QStringLiteral("tvBestand") + QString::fromLatin1(f), QString::fromLatin1(f));
            if (kind == GridViewKind::Banded)
                c->setPosition(i / 2, i % 2, 0);
            ++i;
        }
    }

    Table table;
    std::unique_ptr<TableItemModel> model;
    GridView view;
};

// Empty when every rule holds, otherwise the first rule broken.
inline QString exercise(const QByteArray &stream)
{
    TvaqGridLayoutStream::install();
    QString reason;
    const std::optional<TvaqGridLayoutStream::Layout> layout = TvaqGridLayoutStream::parse(stream, &reason);
    if (!layout && reason.isEmpty())
        return QStringLiteral("parse: refused without a reason");
    if (layout) {
        QSet<QString> names;
        for (const TvaqGridLayoutStream::ColumnState &c : layout->columns)
            names.insert(c.name.toCaseFolded());
        if (names.size() != qsizetype(layout->columns.size()))
            return QStringLiteral("parse: a column name twice");
    }

    for (const GridViewKind kind : {GridViewKind::Table, GridViewKind::Banded}) {
        TvaqGridPropertiesProcessor processor;
        Grid grid(kind);
        const bool restored = grid.view.restoreFromStream(stream, &processor);
        if (restored != (layout && layout->kind == kind))
            return QStringLiteral("restore: differs from what parse read");
        QByteArray stored;
        if (!grid.view.storeToStream(stored, &processor) || !TvaqGridLayoutStream::parse(stored, &reason))
            return QStringLiteral("store: the restored view's layout does not read back: ") + reason;
    }
    return {};
}

} // namespace layoutfuzz

#pragma once

#include "toolkit/grid/GridView.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <vector>

// Our stored form of a grid view's layout: a magic header line with the format version, then
// a JSON document keyed by column names (never by position): per column visibility, width,
// order, sorting, grouping, band position and custom properties; per band visibility, width
// and order; the view's custom properties. A whole stream is read and checked before the view
// is touched; a stream in another format, of another view kind or damaged is refused.
class TvaqGridLayoutStream : public GridLayoutStreamer
{
public:
    struct ColumnState
    {
        QString name;
        bool visible = true;
        int width = 0;
        GridSortOrder sortOrder = GridSortOrder::None;
        int sortIndex = -1;
        int groupIndex = -1;
        int band = 0;
        int col = 0;
        int row = 0;
        int lines = 1;
        QVariantMap properties;
    };
    struct BandState
    {
        bool visible = true;
        int width = 0;
    };
    struct Layout
    {
        GridViewKind kind = GridViewKind::Table;
        QString viewName;
        QVariantMap properties;
        std::vector<ColumnState> columns;
        std::vector<BandState> bands;
        QList<int> bandOrder;
    };

    static QByteArray magic();
    static int version() { return 1; }

    // The checked content of a stream, or nothing (with the reason) for one that cannot be read.
    static std::optional<Layout> parse(const QByteArray &stream, QString *reason = nullptr);
    // The stream is ours, readable and of the view's kind.
    static bool isReadableFor(const GridView &view, const QByteArray &stream, QString *reason = nullptr);

    // Makes an instance the grid views' streamer unless one is installed already.
    static void install();

    bool storeView(const GridView &view, QByteArray &stream, GridStoredProperties *properties) override;
    bool restoreView(GridView &view, const QByteArray &stream, GridStoredProperties *properties) override;
};

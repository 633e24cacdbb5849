#include "TvaqGridLayoutStream.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

namespace {

constexpr int MaxIndex = 10000;
constexpr int MaxWidth = 100000;
// Far above any grid of this program; a stream beyond them is refused unread.
constexpr qsizetype MaxStreamSize = 4 * 1024 * 1024;
constexpr qsizetype MaxColumns = 2000;
constexpr qsizetype MaxBands = 200;

QString kindName(GridViewKind kind)
{
    return kind == GridViewKind::Banded ? QStringLiteral("banded") : QStringLiteral("table");
}

// A custom property value: text, whole number or Boolean.
bool readPropertyMap(const QJsonValue &value, QVariantMap &out)
{
    if (value.isUndefined())
        return true;
    if (!value.isObject())
        return false;
    const QJsonObject o = value.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QJsonValue v = it.value();
        if (v.isString())
            out.insert(it.key(), v.toString());
        else if (v.isBool())
            out.insert(it.key(), v.toBool());
        else if (v.isDouble() && v.toDouble() == double(v.toInt()))
            out.insert(it.key(), v.toInt());
        else
            return false;
    }
    return true;
}

QJsonObject writePropertyMap(const QVariantMap &map)
{
    QJsonObject o;
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QVariant &v = it.value();
        if (v.typeId() == QMetaType::Bool)
            o.insert(it.key(), v.toBool());
        else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::UInt)
            o.insert(it.key(), v.toInt());
        else
            o.insert(it.key(), v.toString());
    }
    return o;
}

bool readInt(const QJsonObject &o, const char *name, int min, int max, int &out)
{
    const QJsonValue v = o.value(QLatin1String(name));
    if (v.isUndefined())
        return true; // keeps the default
    if (!v.isDouble() || v.toDouble() != double(v.toInt()))
        return false;
    const int i = v.toInt();
    if (i < min || i > max)
        return false;
    out = i;
    return true;
}

bool readBool(const QJsonObject &o, const char *name, bool &out)
{
    const QJsonValue v = o.value(QLatin1String(name));
    if (v.isUndefined())
        return true;
    if (!v.isBool())
        return false;
    out = v.toBool();
    return true;
}

QVariantMap viewPropertyValues(const GridView &view, GridStoredProperties *properties)
{
    QVariantMap map;
    if (!properties)
        return map;
    for (const QString &name : properties->viewProperties(view))
        map.insert(name, properties->viewProperty(view, name));
    return map;
}

QVariantMap columnPropertyValues(const GridColumn &column, GridStoredProperties *properties)
{
    QVariantMap map;
    if (!properties)
        return map;
    for (const QString &name : properties->columnProperties(column))
        map.insert(name, properties->columnProperty(column, name));
    return map;
}

} // namespace

QByteArray TvaqGridLayoutStream::magic()
{
    return QByteArrayLiteral("VAQTARN-GRIDLAYOUT");
}

void TvaqGridLayoutStream::install()
{
    static TvaqGridLayoutStream instance;
    if (!GridView::layoutStreamer())
        GridView::setLayoutStreamer(&instance);
}

std::optional<TvaqGridLayoutStream::Layout> TvaqGridLayoutStream::parse(const QByteArray &stream, QString *reason)
{
    auto fail = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    if (stream.size() > MaxStreamSize)
        return fail(QStringLiteral("layout larger than %1 bytes").arg(MaxStreamSize));
    const qsizetype lineEnd = stream.indexOf('\n');
    if (lineEnd < 0 || !stream.startsWith(magic() + ' '))
        return fail(QStringLiteral("not a layout of this program"));
    bool versionOk = false;
    const int ver = stream.mid(magic().size() + 1, lineEnd - magic().size() - 1).toInt(&versionOk);
    if (!versionOk || ver != version())
        return fail(QStringLiteral("layout version %1 is not supported").arg(QString::fromLatin1(
                        stream.mid(magic().size() + 1, std::min<qsizetype>(lineEnd - magic().size() - 1, 20)))));

    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(stream.mid(lineEnd + 1), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return fail(QStringLiteral("damaged layout: %1").arg(error.errorString()));
    const QJsonObject root = doc.object();

    Layout layout;
    const QString kind = root.value(QStringLiteral("kind")).toString();
    if (kind == u"table")
        layout.kind = GridViewKind::Table;
    else if (kind == u"banded")
        layout.kind = GridViewKind::Banded;
    else
        return fail(QStringLiteral("damaged layout: unknown view kind"));
    layout.viewName = root.value(QStringLiteral("view")).toString();
    if (!readPropertyMap(root.value(QStringLiteral("properties")), layout.properties))
        return fail(QStringLiteral("damaged layout: view properties"));

    const QJsonValue columns = root.value(QStringLiteral("columns"));
    if (!columns.isArray())
        return fail(QStringLiteral("damaged layout: no column list"));
    if (columns.toArray().size() > MaxColumns)
        return fail(QStringLiteral("layout with more than %1 columns").arg(MaxColumns));
    QSet<QString> seen; // case-folded names
    for (const QJsonValue &value : columns.toArray()) {
        if (!value.isObject())
            return fail(QStringLiteral("damaged layout: column entry"));
        const QJsonObject o = value.toObject();
        ColumnState c;
        c.name = o.value(QStringLiteral("name")).toString();
        const QString folded = c.name.toCaseFolded();
        if (c.name.isEmpty() || seen.contains(folded))
            return fail(QStringLiteral("damaged layout: column name"));
        seen.insert(folded);
        int order = 0;
        if (!readBool(o, "visible", c.visible) || !readInt(o, "width", 0, MaxWidth, c.width)
            || !readInt(o, "sortOrder", 0, 2, order) || !readInt(o, "sortIndex", -1, MaxIndex, c.sortIndex)
            || !readInt(o, "groupIndex", -1, MaxIndex, c.groupIndex) || !readInt(o, "band", 0, MaxIndex, c.band)
            || !readInt(o, "col", 0, MaxIndex, c.col) || !readInt(o, "row", 0, MaxIndex, c.row)
            || !readInt(o, "lines", 1, 100, c.lines) || !readPropertyMap(o.value(QStringLiteral("properties")), c.properties))
            return fail(QStringLiteral("damaged layout: column %1").arg(c.name));
        c.sortOrder = GridSortOrder(order);
        layout.columns.push_back(c);
    }

    const QJsonValue bands = root.value(QStringLiteral("bands"));
    if (!bands.isUndefined() && !bands.isArray())
        return fail(QStringLiteral("damaged layout: band list"));
    if (bands.toArray().size() > MaxBands)
        return fail(QStringLiteral("layout with more than %1 bands").arg(MaxBands));
    for (const QJsonValue &value : bands.toArray()) {
        BandState b;
        if (!value.isObject() || !readBool(value.toObject(), "visible", b.visible)
            || !readInt(value.toObject(), "width", 0, MaxWidth, b.width))
            return fail(QStringLiteral("damaged layout: band entry"));
        layout.bands.push_back(b);
    }
    const QJsonValue order = root.value(QStringLiteral("bandOrder"));
    if (!order.isUndefined()) {
        if (!order.isArray())
            return fail(QStringLiteral("damaged layout: band order"));
        for (const QJsonValue &v : order.toArray()) {
            const int id = v.toInt(-1);
            if (!v.isDouble() || id < 0 || id >= int(layout.bands.size()) || layout.bandOrder.contains(id))
                return fail(QStringLiteral("damaged layout: band order"));
            layout.bandOrder.append(id);
        }
        if (layout.bandOrder.size() != qsizetype(layout.bands.size()))
            return fail(QStringLiteral("damaged layout: band order"));
    }
    return layout;
}

bool TvaqGridLayoutStream::isReadableFor(const GridView &view, const QByteArray &stream, QString *reason)
{
    const std::optional<Layout> layout = parse(stream, reason);
    if (!layout)
        return false;
    if (layout->kind != view.kind()) {
        if (reason)
            *reason = QStringLiteral("layout of a %1 view").arg(kindName(layout->kind));
        return false;
    }
    return true;
}

bool TvaqGridLayoutStream::storeView(const GridView &view, QByteArray &stream, GridStoredProperties *properties)
{
    QJsonArray columns;
    for (GridColumn *c : view.columns()) {
        QJsonObject o{{QStringLiteral("name"), c->name()},
                      {QStringLiteral("visible"), c->isVisible()},
                      {QStringLiteral("width"), c->width()},
                      {QStringLiteral("sortOrder"), int(c->sortOrder())},
                      {QStringLiteral("sortIndex"), c->sortIndex()},
                      {QStringLiteral("groupIndex"), c->groupIndex()}};
        if (view.kind() == GridViewKind::Banded) {
            o.insert(QStringLiteral("band"), c->bandIndex());
            o.insert(QStringLiteral("col"), c->colIndex());
            o.insert(QStringLiteral("row"), c->rowIndex());
            o.insert(QStringLiteral("lines"), c->lineCount());
        }
        const QVariantMap props = columnPropertyValues(*c, properties);
        if (!props.isEmpty())
            o.insert(QStringLiteral("properties"), writePropertyMap(props));
        columns.append(o);
    }
    QJsonObject root{{QStringLiteral("kind"), kindName(view.kind())},
                     {QStringLiteral("view"), view.objectName()},
                     {QStringLiteral("columns"), columns}};
    const QVariantMap props = viewPropertyValues(view, properties);
    if (!props.isEmpty())
        root.insert(QStringLiteral("properties"), writePropertyMap(props));
    if (view.kind() == GridViewKind::Banded) {
        QJsonArray bands;
        for (int i = 0; i < view.bandCount(); ++i)
            bands.append(QJsonObject{{QStringLiteral("visible"), view.band(i)->isVisible()},
                                     {QStringLiteral("width"), view.band(i)->width()}});
        QJsonArray order;
        for (int id : view.bandOrder())
            order.append(id);
        root.insert(QStringLiteral("bands"), bands);
        root.insert(QStringLiteral("bandOrder"), order);
    }
    stream = magic() + ' ' + QByteArray::number(version()) + '\n' + QJsonDocument(root).toJson(QJsonDocument::Compact);
    return true;
}

bool TvaqGridLayoutStream::restoreView(GridView &view, const QByteArray &stream, GridStoredProperties *properties)
{
    const std::optional<Layout> parsed = parse(stream);
    if (!parsed || parsed->kind != view.kind())
        return false;
    const Layout &layout = *parsed;

    // Columns named in the layout take the places such columns hold now, in the stored order;
    // the others keep theirs.
    std::vector<std::pair<GridColumn *, const ColumnState *>> named;
    for (const ColumnState &state : layout.columns) {
        if (GridColumn *c = view.column(state.name))
            named.emplace_back(c, &state);
    }
    std::vector<int> places;
    for (const auto &entry : named)
        places.push_back(entry.first->index());
    std::sort(places.begin(), places.end());
    for (size_t i = 0; i < named.size(); ++i)
        view.moveColumn(named[i].first, places[i]);

    for (const auto &[column, state] : named) {
        column->setVisible(state->visible);
        column->setWidth(state->width);
        column->setGroupIndex(state->groupIndex);
        column->setSortOrder(GridSortOrder::None);
        if (state->sortOrder != GridSortOrder::None) {
            column->setSortIndex(state->sortIndex);
            column->setSortOrder(state->sortOrder);
        }
        if (view.kind() == GridViewKind::Banded)
            column->setPosition(state->band, state->col, state->row, state->lines);
        if (properties) {
            for (auto it = state->properties.begin(); it != state->properties.end(); ++it)
                properties->setColumnProperty(*column, it.key(), it.value());
        }
    }

    if (view.kind() == GridViewKind::Banded && int(layout.bands.size()) == view.bandCount()) {
        for (int i = 0; i < view.bandCount(); ++i) {
            view.band(i)->setVisible(layout.bands[size_t(i)].visible);
            view.band(i)->setWidth(layout.bands[size_t(i)].width);
        }
        for (int pos = 0; pos < layout.bandOrder.size(); ++pos)
            view.moveBand(layout.bandOrder.at(pos), pos);
        view.columnChanged(nullptr, true);
    }

    if (properties) {
        for (auto it = layout.properties.begin(); it != layout.properties.end(); ++it)
            properties->setViewProperty(view, it.key(), it.value());
    }
    return true;
}

#include "GridFilterCriteria.h"

#include "toolkit/grid/GridView.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>

namespace {

const QByteArray Magic = QByteArrayLiteral("VAQTARN-GRIDFILTER");
constexpr int Version = 1;

constexpr std::array<const char *, 10> OperatorNames{"=",    "<>",      "<",    "<=",   ">",
                                                     ">=",   "like",    "notlike", "null", "notnull"};

int operatorFromName(const QString &name)
{
    for (size_t i = 0; i < OperatorNames.size(); ++i) {
        if (name == QLatin1String(OperatorNames[i]))
            return int(i);
    }
    return -1;
}

} // namespace

GridFilterCriteria *GridFilterCriteria::of(GridView *view)
{
    if (!view)
        return nullptr;
    auto *filter = view->findChild<GridFilterCriteria *>(QString(), Qt::FindDirectChildrenOnly);
    if (!filter)
        filter = new GridFilterCriteria(view);
    return filter;
}

void GridFilterCriteria::addCondition(const QString &fieldName, Operator op, const QVariant &value)
{
    m_conditions.append({fieldName, op, value});
    Q_EMIT changed();
}

void GridFilterCriteria::setJoin(Join join)
{
    if (m_join == join)
        return;
    m_join = join;
    Q_EMIT changed();
}

void GridFilterCriteria::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    Q_EMIT changed();
}

void GridFilterCriteria::clear()
{
    if (m_conditions.isEmpty())
        return;
    m_conditions.clear();
    Q_EMIT changed();
}

QByteArray GridFilterCriteria::saveToStream() const
{
    if (m_conditions.isEmpty())
        return QByteArray();
    QJsonArray items;
    for (const Condition &c : m_conditions) {
        QJsonObject item{{QStringLiteral("field"), c.fieldName},
                         {QStringLiteral("op"), QLatin1String(OperatorNames[size_t(c.op)])}};
        if (c.value.isValid())
            item.insert(QStringLiteral("value"), QJsonValue::fromVariant(c.value));
        items.append(item);
    }
    const QJsonObject root{{QStringLiteral("join"), m_join == Join::Or ? QStringLiteral("or") : QStringLiteral("and")},
                           {QStringLiteral("active"), m_active},
                           {QStringLiteral("conditions"), items}};
    return Magic + ' ' + QByteArray::number(Version) + '\n' + QJsonDocument(root).toJson(QJsonDocument::Compact);
}

bool GridFilterCriteria::loadFromStream(const QByteArray &stream)
{
    const QByteArray header = Magic + ' ' + QByteArray::number(Version) + '\n';
    if (!stream.startsWith(header))
        return false;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(stream.mid(header.size()), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject root = doc.object();
    const QString join = root.value(QStringLiteral("join")).toString();
    if ((join != u"and" && join != u"or") || !root.value(QStringLiteral("active")).isBool()
        || !root.value(QStringLiteral("conditions")).isArray())
        return false;
    QList<Condition> conditions;
    for (const QJsonValue &v : root.value(QStringLiteral("conditions")).toArray()) {
        const QJsonObject item = v.toObject();
        const QJsonValue field = item.value(QStringLiteral("field"));
        const int op = operatorFromName(item.value(QStringLiteral("op")).toString());
        const QJsonValue value = item.value(QStringLiteral("value"));
        if (!v.isObject() || !field.isString() || field.toString().isEmpty() || op < 0
            || value.isArray() || value.isObject())
            return false;
        conditions.append({field.toString(), Operator(op), value.isUndefined() ? QVariant() : value.toVariant()});
    }
    m_conditions = conditions;
    m_join = join == u"or" ? Join::Or : Join::And;
    m_active = root.value(QStringLiteral("active")).toBool();
    Q_EMIT changed();
    return true;
}

#include "TableRowOrder.h"

#include "util/TextCollation.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <numeric>

namespace {

// The keys of all rows in contiguous arrays, so that sorting many rows does not chase
// pointers into every row for every comparison; texts become integer ranks.
struct KeyColumn
{
    enum class Kind { Integer, Float, Other };
    Kind kind = Kind::Other;
    bool descending = false;
    bool caseInsensitive = false;
    FieldType type = FieldType::String;
    std::vector<char> isNull;
    std::vector<qint64> integers;
    std::vector<double> floats;
    std::vector<const QVariant *> others;

    void load(const TableRowOrder::Key &key, const std::vector<TableRow *> &rows)
    {
        const size_t n = rows.size();
        descending = key.descending;
        caseInsensitive = key.caseInsensitive;
        type = key.type;
        const bool text = TableTypes::isStringType(type);
        if (text || TableTypes::isIntegerType(type) || type == FieldType::Boolean
            || type == FieldType::Date || type == FieldType::Time)
            kind = Kind::Integer;
        else if (TableTypes::isFloatType(type))
            kind = Kind::Float;
        isNull.resize(n);
        std::vector<QString> converted; // texts of values not stored as QString
        std::vector<QStringView> texts;
        if (text)
            texts.resize(n);
        switch (kind) {
        case Kind::Integer: integers.resize(n); break;
        case Kind::Float: floats.resize(n); break;
        case Kind::Other: others.resize(n); break;
        }
        for (size_t i = 0; i < n; ++i) {
            const QVariant &v = rows[i]->values[size_t(key.column)];
            isNull[i] = !v.isValid();
            if (text) {
                if (v.typeId() == QMetaType::QString)
                    texts[i] = *static_cast<const QString *>(v.constData());
                else if (v.isValid())
                    converted.push_back(v.toString());
                continue;
            }
            switch (kind) {
            case Kind::Integer:
                if (!v.isValid())
                    break;
                if (type == FieldType::Date)
                    integers[i] = v.toDate().toJulianDay();
                else if (type == FieldType::Time)
                    integers[i] = v.toTime().msecsSinceStartOfDay();
                else if (type == FieldType::Boolean)
                    integers[i] = v.toBool() ? 1 : 0;
                else
                    integers[i] = v.toLongLong();
                break;
            case Kind::Float:
                floats[i] = v.isValid() ? v.toDouble() : 0.0;
                break;
            case Kind::Other:
                others[i] = &v;
                break;
            }
        }
        if (!text)
            return;
        if (!converted.empty()) {
            size_t k = 0;
            for (size_t i = 0; i < n; ++i) {
                const QVariant &v = rows[i]->values[size_t(key.column)];
                if (v.isValid() && v.typeId() != QMetaType::QString)
                    texts[i] = converted[k++];
            }
        }
        integers = TextCollation::ranks(texts, caseInsensitive);
    }

    int compare(size_t a, size_t b) const
    {
        const bool an = isNull[a];
        const bool bn = isNull[b];
        int c = 0;
        if (an || bn) {
            c = an == bn ? 0 : (an ? -1 : 1);
        } else {
            switch (kind) {
            case Kind::Integer:
                c = integers[a] < integers[b] ? -1 : (integers[b] < integers[a] ? 1 : 0);
                break;
            case Kind::Float:
                c = floats[a] < floats[b] ? -1 : (floats[b] < floats[a] ? 1 : 0);
                break;
            case Kind::Other:
                c = TableTypes::compare(*others[a], *others[b], type, caseInsensitive);
                break;
            }
        }
        return descending ? -c : c;
    }
};

} // namespace

void TableRowOrder::sort(std::vector<TableRow *> &rows) const
{
    const size_t n = rows.size();
    if (n < 2 || m_keys.empty())
        return;
    std::vector<KeyColumn> columns(m_keys.size());
    for (size_t k = 0; k < m_keys.size(); ++k)
        columns[k].load(m_keys[k], rows);
    std::vector<quint32> order(n);
    std::iota(order.begin(), order.end(), 0u);
    // Ties fall back to the position in rows, which keeps the sort stable.
    std::sort(order.begin(), order.end(), [&columns](quint32 a, quint32 b) {
        for (const KeyColumn &kc : columns) {
            const int c = kc.compare(a, b);
            if (c != 0)
                return c < 0;
        }
        return a < b;
    });
    std::vector<TableRow *> sorted(n);
    for (size_t i = 0; i < n; ++i)
        sorted[i] = rows[order[i]];
    rows.swap(sorted);
}

bool TableRowOrder::less(const TableRow *a, const TableRow *b) const
{
    for (const Key &k : m_keys) {
        const QVariant &va = a->values[size_t(k.column)];
        const QVariant &vb = b->values[size_t(k.column)];
        int c = 0;
        if (TableTypes::isStringType(k.type) && va.isValid() && vb.isValid())
            c = TextCollation::compare(va.toString(), vb.toString(), k.caseInsensitive);
        else
            c = TableTypes::compare(va, vb, k.type, k.caseInsensitive);
        if (k.descending)
            c = -c;
        if (c != 0)
            return c < 0;
    }
    return false;
}

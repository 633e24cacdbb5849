// Answer tables: the dataset element of an answer read into a table, and a
// table written in that format.

#include "TvaqAppServerHelper.h"

#include "log/VaqLog.h"
#include "table/Table.h"
#include "types/EvaqFehler.h"
#include "util/TextConvert.h"
#include "util/TvaqDateTimeFunctions.h"
#include "util/TvaqStreamFunctions.h"
#include "util/TvaqTypUmwandlungFunction.h"
#include "util/TvaqXmlFunctions.h"
#include "util/VaqExceptionGuard.h"
#include "util/VaqParallel.h"
#include "util/XmlDateTimeText.h"
#include "AnswerXmlLoad.h"

#include <QCoreApplication>
#include <QPointer>
#include <QtConcurrent>

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

[[noreturn]] void fail(const QString &message)
{
    throw EvaqAppServerFehler(message);
}

// Position n of a row element: its name without the first character.
int position(const char *name)
{
    if (!*name)
        return -1;
    const char *p = name + 1;
    if (!*p)
        return -1;
    long long n = 0;
    for (; *p; ++p) {
        if (*p < '0' || *p > '9' || n > 1000000)
            return -1;
        n = n * 10 + (*p - '0');
    }
    return int(n);
}

// The text of a value element as one piece of UTF-8 when it is one: no child, a
// value kept in the element itself, or a single text child.
bool plainText(const pugi::xml_node &node, const char *&text)
{
    const pugi::xml_node first = node.first_child();
    if (!first) {
        text = node.value();
        return true;
    }
    if (!first.next_sibling() && first.type() == pugi::node_pcdata && !*node.value()) {
        text = first.value();
        return true;
    }
    return false;
}

// Every text piece of a value element, also a value kept in the element itself.
QString gatheredText(const pugi::xml_node &node)
{
    const char *plain = nullptr;
    if (plainText(node, plain))
        return *plain ? QString::fromUtf8(plain) : QString();
    QString text = QString::fromUtf8(node.value());
    text += TvaqXmlFunctions::NodeText(node);
    return text;
}

// What a value text sets on a field of the type, before the table's own
// conversion; an invalid result leaves the field as it is.
QVariant valueFromText(const QString &value, FieldType type, const QString &fieldName)
{
    switch (type) {
    case FieldType::Smallint:
    case FieldType::Integer:
        return QVariant(TextConvert::tryToInteger(value).value_or(0));
    case FieldType::Boolean:
        return QVariant(TextConvert::toBoolean(value));
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
    case FieldType::FMTBcd:
        return QVariant(TvaqTypUmwandlungFunction::vaqStrToFloat(value));
    case FieldType::Date:
        return QVariant(DateTimeValue::toQDate(TvaqTypUmwandlungFunction::StrToDateYYYY_MM_DD(value)));
    case FieldType::Time:
        return QVariant(DateTimeValue::toQDateTime(TvaqDateTimeFunctions::XmlTimeToDateTime(value)).time());
    case FieldType::DateTime:
    case FieldType::TimeStamp:
        return QVariant(DateTimeValue::toQDateTime(TvaqDateTimeFunctions::XmlTimeToDateTime(value)));
    case FieldType::Blob: {
        if (value.isEmpty())
            return QVariant();
        QByteArray bytes;
        if (!TvaqStreamFunctions::Base64ToBytes(value, bytes))
            fail(QStringLiteral("Invalid Base64 in %1").arg(fieldName));
        return QVariant(bytes);
    }
    default:
        return QVariant(value);
    }
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Optional "-", then decimal digits; false for anything else or more than 18 digits.
bool plainInteger(const char *text, qint64 &value)
{
    const char *p = text;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    if (!isDigit(*p))
        return false;
    qint64 v = 0;
    int digits = 0;
    for (; isDigit(*p); ++p) {
        if (++digits > 18)
            return false;
        v = v * 10 + (*p - '0');
    }
    if (*p)
        return false;
    value = negative ? -v : v;
    return true;
}

// A decimal "-ddd.ddd" of at most 15 digits: digits and power of ten are exact
// doubles, so one division gives the correctly rounded value, as from_chars does.
bool exactDecimal(const char *text, const char *end, double &value)
{
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char *p = text;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    qint64 mantissa = 0;
    int digits = 0;
    int decimals = -1;
    for (; p != end; ++p) {
        if (*p == '.') {
            decimals = 0;
            continue;
        }
        if (!isDigit(*p) || ++digits > 15)
            return false;
        mantissa = mantissa * 10 + (*p - '0');
        if (decimals >= 0)
            ++decimals;
    }
    const double magnitude = decimals > 0 ? double(mantissa) / kPowers[decimals] : double(mantissa);
    value = negative ? -magnitude : magnitude;
    return true;
}

// Optional "-", digits with an optional "." part, an optional exponent; nothing else.
bool plainFloat(const char *text, double &value, std::size_t &length)
{
    const char *p = text;
    if (*p == '-')
        ++p;
    int digits = 0;
    for (; isDigit(*p); ++p)
        ++digits;
    if (*p == '.') {
        for (++p; isDigit(*p); ++p)
            ++digits;
    }
    if (digits == 0)
        return false;
    if (*p == 'e' || *p == 'E') {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        if (!isDigit(*p))
            return false;
        while (isDigit(*p))
            ++p;
    }
    if (*p)
        return false;
    length = std::size_t(p - text);
    if (exactDecimal(text, p, value))
        return true;
    const auto [end, ec] = std::from_chars(text, p, value);
    if (ec != std::errc() || end != p || !std::isfinite(value))
        value = 0; // unreadable numbers read as 0
    return true;
}

// Stored values of one column by their text: a text that repeats is converted
// once and its value shared (answers repeat places, units, states and dates).
// A column whose texts seldom repeat stops looking after a first sample. The
// keys point into the document, which outlives the read.
class RepeatedValues
{
public:
    bool active() const { return m_active; }

    const QVariant *find(std::string_view text)
    {
        if (++m_lookups == kSample && m_hits * 4 < kSample) {
            m_active = false;
            m_known = {};
            return nullptr;
        }
        const auto found = m_known.find(text);
        if (found == m_known.end())
            return nullptr;
        ++m_hits;
        return &found->second;
    }

    void add(std::string_view text, const QVariant &value)
    {
        if (m_active && m_known.size() < kMaxKnown)
            m_known.emplace(text, value);
    }

private:
    static constexpr std::size_t kMaxKnown = 4096;
    static constexpr std::size_t kSample = 512;

    std::unordered_map<std::string_view, QVariant> m_known;
    std::size_t m_lookups = 0;
    std::size_t m_hits = 0;
    bool m_active = true;
};

bool worthSharing(FieldType type)
{
    return TableTypes::isStringType(type) || type == FieldType::Date || type == FieldType::Time
        || type == FieldType::DateTime || type == FieldType::TimeStamp;
}

constexpr qint64 kMsecsPerDay = 86400000;
constexpr qint64 kJulianDayOfEpoch = 2440588;
// 0001-01-01 and 9999-12-31: the years a date-time of the table may have.
constexpr qint64 kFirstJulianDay = 1721426;
constexpr qint64 kLastJulianDay = 5373484;

// Converts the value texts of one answer into stored values for the target's
// field types. The common forms are read straight from the UTF-8 text; every
// other text takes the general path, so both give the same values and errors.
class CellReader
{
public:
    // Appends the stored value of a value element to out, built in its place.
    void append(const pugi::xml_node &node, const TableField *field, std::vector<QVariant> &out)
    {
        const char *text = nullptr;
        if (plainText(node, text) && *text) {
            RepeatedValues *repeated = nullptr;
            std::string_view key;
            if (worthSharing(field->dataType())) {
                repeated = &m_repeated[std::size_t(field->index())];
                if (repeated->active()) {
                    key = text;
                    if (const QVariant *known = repeated->find(key)) {
                        out.push_back(*known);
                        return;
                    }
                }
            }
            if (readPlain(text, field, out)) {
                if (repeated)
                    repeated->add(key, out.back());
                return;
            }
        }
        out.push_back(readGeneral(gatheredText(node), field));
    }

    // Blob elements with an empty text leave the field as it is.
    static bool leavesFieldAlone(const pugi::xml_node &node, const TableField *field)
    {
        return field->dataType() == FieldType::Blob && gatheredText(node).isEmpty();
    }

private:
    QVariant readGeneral(const QString &text, const TableField *field)
    {
        return TableTypes::convert(valueFromText(text, field->dataType(), field->fieldName()), field->dataType(),
                                   field->size());
    }

    // Appends the value and gives true, or appends nothing and gives false.
    bool readPlain(const char *text, const TableField *field, std::vector<QVariant> &out)
    {
        switch (field->dataType()) {
        case FieldType::String:
        case FieldType::WideString: {
            QString s = QString::fromUtf8(text);
            if (field->size() > 0 && s.size() > field->size())
                s.truncate(field->size());
            out.emplace_back(std::move(s));
            return true;
        }
        case FieldType::Memo:
            out.emplace_back(QString::fromUtf8(text));
            return true;
        case FieldType::Smallint:
        case FieldType::Integer: {
            qint64 v = 0;
            if (!plainInteger(text, v))
                return false;
            if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
                v = 0; // no 32-bit integer: reads as 0
            if (field->dataType() == FieldType::Smallint
                && (v < std::numeric_limits<qint16>::min() || v > std::numeric_limits<qint16>::max()))
                return false; // the general path raises the table's error
            out.emplace_back(int(v));
            return true;
        }
        case FieldType::Largeint: {
            qint64 v = 0;
            if (!plainInteger(text, v))
                return false;
            out.emplace_back(qlonglong(v));
            return true;
        }
        case FieldType::Float:
        case FieldType::Currency:
        case FieldType::BCD:
        case FieldType::FMTBcd: {
            double v = 0;
            std::size_t length = 0;
            if (!plainFloat(text, v, length))
                return false;
            out.emplace_back(v);
            return true;
        }
        case FieldType::Boolean:
            if (std::strcmp(text, "True") == 0 || std::strcmp(text, "true") == 0) {
                out.emplace_back(true);
                return true;
            }
            if (std::strcmp(text, "False") == 0 || std::strcmp(text, "false") == 0) {
                out.emplace_back(false);
                return true;
            }
            return false;
        case FieldType::Date:
            return readDate(text, out);
        case FieldType::Time:
        case FieldType::DateTime:
        case FieldType::TimeStamp:
            return readDateTime(text, out);
        default:
            return false;
        }
    }

    // "yyyy-mm-dd" and whatever follows; an impossible date reads as the zero date.
    static bool readDate(const char *text, std::vector<QVariant> &out)
    {
        for (int i = 0; i < 10; ++i) {
            const char c = text[i];
            if (!c || (c & 0x80))
                return false;
            if (i != 4 && i != 7 && !isDigit(c))
                return false;
        }
        auto number = [text](int from, int count) {
            int v = 0;
            for (int i = from; i < from + count; ++i)
                v = v * 10 + (text[i] - '0');
            return v;
        };
        const int year = number(0, 4);
        QDate date(year, number(5, 2), number(8, 2));
        if (year < 1 || !date.isValid())
            date = QDate(1899, 12, 30);
        out.emplace_back(date);
        return true;
    }

    // A date-time with a time of day and an offset; other forms take the general path.
    static bool readDateTime(const char *text, std::vector<QVariant> &out)
    {
        const std::size_t length = std::strlen(text);
        if (length < 16 || text[10] != 'T')
            return false;
        XmlDateTimeParts parts;
        if (!XmlDateTimeText::parse(text, length, parts) || !parts.hasZone || parts.hour > 23)
            return false;
        const QDate date(parts.year, parts.month, parts.day);
        const QTime time(parts.hour, parts.minute, parts.second, parts.msec);
        if (!date.isValid() || !time.isValid())
            return false;
        const qint64 utc = (date.toJulianDay() - kJulianDayOfEpoch) * kMsecsPerDay + time.msecsSinceStartOfDay()
                         - qint64(parts.offsetSeconds) * 1000;
        // A day inside the table's years either way of the offset: the instant
        // stands in for the value until resolveLocalTimes.
        const qint64 utcDay =
            kJulianDayOfEpoch + (utc >= 0 ? utc / kMsecsPerDay : -((kMsecsPerDay - 1 - utc) / kMsecsPerDay));
        if (utcDay - 1 < kFirstJulianDay || utcDay + 1 > kLastJulianDay)
            return false;
        out.emplace_back(qlonglong(utc));
        return true;
    }

    std::vector<RepeatedValues> m_repeated;

public:
    explicit CellReader(std::size_t fieldCount) : m_repeated(fieldCount) {}
};

// Date-time cells of the read hold their UTC instant (a qlonglong); here they
// become the local date-times the table stores, on one thread: building one asks
// the C library, which serialises callers.
using RowIterator = std::vector<std::vector<QVariant>>::iterator;

void resolveLocalTimes(RowIterator begin, RowIterator end, const std::vector<TableField *> &byIndex,
                       LocalTimeCache &localTime)
{
    std::vector<std::pair<std::size_t, bool>> columns; // index, time of day only
    for (std::size_t i = 0; i < byIndex.size(); ++i) {
        const FieldType type = byIndex[i]->dataType();
        if (type == FieldType::Time || type == FieldType::DateTime || type == FieldType::TimeStamp)
            columns.emplace_back(i, type == FieldType::Time);
    }
    if (columns.empty())
        return;
    for (RowIterator row = begin; row != end; ++row) {
        if (row->empty())
            continue; // no row
        for (const auto &[at, timeOnly] : columns) {
            QVariant &value = (*row)[at];
            if (value.typeId() != QMetaType::LongLong)
                continue;
            const QDateTime local = localTime.fromUtc(value.toLongLong());
            value = timeOnly ? QVariant(local.time()) : QVariant(local);
        }
    }
}

void setFieldFromNode(TableField *field, const pugi::xml_node &node)
{
    const QVariant value = valueFromText(gatheredText(node), field->dataType(), field->fieldName());
    if (value.isValid() || field->dataType() != FieldType::Blob)
        field->setValue(value);
}

// Keeps the table's controls disabled while it lives.
class ControlsDisabled
{
public:
    explicit ControlsDisabled(Table *table) : m_table(table) { m_table->disableControls(); }
    ~ControlsDisabled() { m_table->enableControls(); }
    ControlsDisabled(const ControlsDisabled &) = delete;
    ControlsDisabled &operator=(const ControlsDisabled &) = delete;

private:
    Table *m_table;
};

// Tables that share the target's storage take its new structure by attaching again.
void reattachSharingTables(Table *target)
{
    TableStorage *storage = target->storage();
    if (!storage || storage->attachCount() <= 1)
        return;
    for (int i = storage->attachCount() - 1; i >= 0; --i) {
        Table *other = i < target->storage()->attachCount() ? target->storage()->vaqAttachTable(i) : nullptr;
        if (!other || other == target)
            continue;
        const bool wasActive = other->isActive();
        other->attachTo(nullptr);
        other->attachTo(target);
        if (wasActive)
            other->open();
    }
}

bool isRow(const pugi::xml_node &node)
{
    return node.type() == pugi::node_element && std::strcmp(node.name(), "row") == 0;
}

// The target field of a value element; nullptr for other nodes and for columns
// the target lacks. Throws for a name that is not "F" plus a known position.
TableField *fieldOf(const pugi::xml_node &value, const std::vector<TableField *> &fields)
{
    if (value.type() != pugi::node_element)
        return nullptr;
    const int n = position(value.name());
    if (n < 1 || n > int(fields.size()))
        fail(QStringLiteral("Unknown column %1").arg(QString::fromUtf8(value.name())));
    return fields[std::size_t(n - 1)];
}

constexpr std::size_t kRowsPerBatch = 2048;

// How far the read of a batch of nodes came.
struct RowBatch
{
    std::size_t read = 0; // nodes read, from the batch's first, before any failure
    bool gaps = false;    // a node that is no row left its slot empty
    std::exception_ptr error;
};

// Reads the rows of [begin, end) in the target's field order into the slots
// from out on, one slot per node, up to the first failure.
void readRows(const pugi::xml_node *begin, const pugi::xml_node *end, const std::vector<TableField *> &fields,
              std::size_t width, CellReader &reader, std::vector<QVariant> *out, RowBatch &batch)
{
    try {
        for (const pugi::xml_node *row = begin; row != end; ++row, ++batch.read) {
            if (!isRow(*row)) {
                batch.gaps = true;
                continue;
            }
            // Columns come in field order as a rule: each value is built in its place.
            std::vector<QVariant> &values = out[row - begin];
            values.reserve(width);
            for (pugi::xml_node value = row->first_child(); value; value = value.next_sibling()) {
                TableField *field = fieldOf(value, fields);
                if (!field || CellReader::leavesFieldAlone(value, field))
                    continue;
                const std::size_t at = std::size_t(field->index());
                if (at < values.size()) { // a column again or out of order
                    reader.append(value, field, values);
                    values[at] = std::move(values.back());
                    values.pop_back();
                    continue;
                }
                values.resize(at);
                reader.append(value, field, values);
            }
            values.resize(width);
        }
    } catch (...) {
        batch.error = std::current_exception();
    }
}

// Cell readers for the threads of one read: a thread takes one per batch and
// gives it back, so its cached values serve the next batch.
class CellReaders
{
public:
    explicit CellReaders(std::size_t width) : m_width(width) {}

    std::unique_ptr<CellReader> take()
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        if (m_idle.empty())
            return std::make_unique<CellReader>(m_width);
        std::unique_ptr<CellReader> reader = std::move(m_idle.back());
        m_idle.pop_back();
        return reader;
    }

    void give(std::unique_ptr<CellReader> reader)
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        m_idle.push_back(std::move(reader));
    }

private:
    std::size_t m_width;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<CellReader>> m_idle;
};

void fill(const pugi::xml_node &dataset, Table *table, bool createFields)
{
    const pugi::xml_node fieldDefs = dataset.child("FieldDefs");
    const pugi::xml_node data = dataset.child("data");
    if (!fieldDefs)
        fail(QStringLiteral("No FieldDefs"));
    if (!data)
        fail(QStringLiteral("No data"));

    ControlsDisabled controls(table);
    if (table->isActive()) {
        createFields = false;
        table->emptyTable();
    } else if (createFields) {
        table->clearFields();
    }

    // Position list: one name per Field; a Field without a name keeps its place
    // so that the later columns do not shift.
    std::vector<QString> names;
    for (const pugi::xml_node &def : fieldDefs.children()) {
        if (def.type() != pugi::node_element || std::strcmp(def.name(), "Field") != 0)
            continue;
        const QString name = QString::fromUtf8(def.attribute("Name").value());
        names.push_back(name);
        if (!createFields || name.isEmpty())
            continue;
        const QString typeName = QString::fromUtf8(def.attribute("type").value());
        const FieldType type = TableTypes::fieldTypeFromName(QStringLiteral("ft") + typeName);
        if (type == FieldType::Unknown)
            fail(QStringLiteral("Unknown field type %1").arg(typeName));
        int size = 0;
        if (type == FieldType::String || type == FieldType::WideString)
            size = TvaqXmlFunctions::ReadAttributeInteger(def, QStringLiteral("size"), 0);
        table->addField(name, type, size);
    }

    reattachSharingTables(table);
    if (!table->isActive())
        table->open();

    std::vector<TableField *> fields;
    fields.reserve(names.size());
    for (const QString &name : names)
        fields.push_back(name.isEmpty() ? nullptr : table->findField(name));

    if (!table->canAppendRows()) {
        // Handlers or constraints of the target see every row on its own.
        for (const pugi::xml_node &row : data.children()) {
            if (!isRow(row))
                continue;
            table->append();
            for (const pugi::xml_node &value : row.children()) {
                if (TableField *field = fieldOf(value, fields))
                    setFieldFromNode(field, value);
            }
            table->post();
        }
        return;
    }

    const std::size_t width = std::size_t(table->fieldCount());
    std::vector<pugi::xml_node> rowNodes;
    rowNodes.reserve(std::min<std::size_t>(data.attribute("count").as_uint(), 1u << 20));
    for (const pugi::xml_node &row : data.children())
        rowNodes.push_back(row); // other nodes are skipped by the batch's reader

    // Large answers are read in batches of rows on several threads, each row into
    // its own slot; each batch stops at its first failure, and a batch after a
    // failed one is skipped unless it had begun already (its rows are dropped).
    // Meanwhile the calling thread makes the read date-times local, batch by batch
    // in order.
    const std::size_t batchCount = (rowNodes.size() + kRowsPerBatch - 1) / kRowsPerBatch;
    std::vector<RowBatch> batches(batchCount);
    std::vector<std::vector<QVariant>> rows(rowNodes.size());
    CellReaders readers(width);
    std::atomic<std::size_t> firstFailed{batchCount};
    std::vector<TableField *> byIndex;
    for (std::size_t i = 0; i < width; ++i)
        byIndex.push_back(table->fieldAt(int(i)));
    LocalTimeCache localTime;
    std::size_t kept = 0; // the rows before a failure stay, as row by row
    bool gaps = false;
    std::exception_ptr error;
    vaqParallelFor(
        batchCount,
        [&](std::size_t b) {
            if (b > firstFailed.load())
                return;
            const std::size_t begin = b * kRowsPerBatch;
            const std::size_t end = std::min(begin + kRowsPerBatch, rowNodes.size());
            try {
                std::unique_ptr<CellReader> reader = readers.take();
                readRows(rowNodes.data() + begin, rowNodes.data() + end, fields, width, *reader,
                         rows.data() + begin, batches[b]);
                readers.give(std::move(reader));
            } catch (...) {
                batches[b].error = std::current_exception();
            }
            if (batches[b].error) {
                std::size_t failed = firstFailed.load();
                while (b < failed && !firstFailed.compare_exchange_weak(failed, b)) {
                }
            }
        },
        [&](std::size_t b) {
            if (error)
                return;
            const RowBatch &batch = batches[b];
            const auto first = rows.begin() + std::ptrdiff_t(b * kRowsPerBatch);
            resolveLocalTimes(first, first + std::ptrdiff_t(batch.read), byIndex, localTime);
            kept = b * kRowsPerBatch + batch.read;
            gaps = gaps || batch.gaps;
            error = batch.error;
        });
    batches.clear();
    rows.resize(kept);
    if (gaps) {
        std::size_t to = 0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (!isRow(rowNodes[i]))
                continue;
            if (to != i)
                rows[to] = std::move(rows[i]);
            ++to;
        }
        rows.resize(to);
    }
    table->appendRows(std::move(rows));
    if (error)
        std::rethrow_exception(error);
}

QString valueText(const QVariant &value, FieldType type)
{
    switch (type) {
    case FieldType::Smallint:
    case FieldType::Integer:
        return QString::number(value.toInt());
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
    case FieldType::FMTBcd:
        return TvaqTypUmwandlungFunction::vaqFloatToStr(value.toDouble());
    case FieldType::Date:
        return TvaqTypUmwandlungFunction::DateToStrYYYY_MM_DD(DateTimeValue::fromQDate(value.toDate()));
    case FieldType::Time:
        // A time of day travels as a date-time; the reader keeps only the time. A
        // fixed modern date keeps the local offset in whole minutes, which the
        // text form needs (zones had odd offsets in 1899, the platform's zero date).
        return TvaqXmlFunctions::DateTimeToString(
            DateTimeValue::fromQDateTime(QDateTime(QDate(2000, 1, 1), value.toTime())));
    case FieldType::DateTime:
    case FieldType::TimeStamp:
        return TvaqXmlFunctions::DateTimeToString(DateTimeValue::fromQDateTime(value.toDateTime().toLocalTime()));
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Blob:
        return TvaqStreamFunctions::BytesToBase64(value.toByteArray());
    default:
        return TableTypes::toText(value, type);
    }
}

} // namespace

bool TvaqAppServerHelper::XMLToDataSet(const pugi::xml_document *AXML, Table *ADataSet, bool ACreateFields,
                                       bool AWithoutResultNode)
{
    auto trace = siAppServerUtils().trackMethod(QStringLiteral("TvaqAppServerHelper.XMLToDataSet"));
    if (!AXML || !ADataSet)
        return false;
    const pugi::xml_node root = AXML->document_element();
    if (!root)
        return false;
    pugi::xml_node parent = root;
    if (!AWithoutResultNode) {
        parent = root.child("Result");
        if (!parent)
            return false;
    }
    const pugi::xml_node dataset = parent.child("dataset");
    if (!dataset)
        return false;
    fill(dataset, ADataSet, ACreateFields);
    return true;
}

bool TvaqAppServerHelper::XMLToDataSet(const QString &AXMLString, Table *ADataSet, bool ACreateFields)
{
    pugi::xml_document doc;
    if (!AnswerXmlLoad::checkXmlAnswer(AXMLString, doc, AnswerXmlLoad::kTableParseOptions).Success)
        return false;
    try {
        return XMLToDataSet(&doc, ADataSet, ACreateFields, false);
    } catch (const std::exception &e) {
        siAppServerUtils().logException(e, QStringLiteral("TvaqAppServerHelper.XMLToDataSet"));
        throw EvaqAppServerFehler(QStringLiteral("Fehler bei XmlToDataSet"));
    }
}

void TvaqAppServerHelper::XMLToDataSetAsync(const QString &AXMLString, Table *ADataSet, bool ACreateFields,
                                            std::function<void(bool)> AFinishedHandler)
{
    auto trace = siAppServerUtils().trackMethod(QStringLiteral("XMLToDataSetAsync"));
    QObject *mainContext = QCoreApplication::instance();
    const QPointer<Table> target(ADataSet);
    auto finish = [target, ACreateFields, handler = std::move(AFinishedHandler)](
                      std::shared_ptr<pugi::xml_document> doc) {
        const QString where = QStringLiteral("TvaqAppServerHelper.XMLToDataSetAsync");
        bool filled = false;
        vaqTry(where, [&] {
            siAppServerUtils().logMessage(QStringLiteral("WorkerThread End"));
            // A table deleted in the meantime counts as not filled.
            filled = XMLToDataSet(doc.get(), target.data(), ACreateFields, false);
        });
        if (handler)
            vaqGuard(where, [&] { handler(filled); });
    };
    auto work = [AXMLString, mainContext, finish = std::move(finish)]() {
        std::shared_ptr<pugi::xml_document> doc;
        const bool checked = vaqTry(QStringLiteral("TvaqAppServerHelper.XMLToDataSetAsync"), [&] {
            siAppServerUtils().logMessage(QStringLiteral("WorkerThread Start"));
            doc = std::make_shared<pugi::xml_document>();
            const TvaqParseCommandResult check =
                AnswerXmlLoad::checkXmlAnswer(AXMLString, *doc, AnswerXmlLoad::kTableParseOptions);
            if (!check.Success) {
                siAppServerUtils().logError(check.ErrorCode + QStringLiteral(" - ") + check.ErrorText);
                doc.reset();
            }
        });
        if (!checked)
            doc.reset();
        QMetaObject::invokeMethod(
            mainContext, [finish, doc]() { finish(doc); }, Qt::QueuedConnection);
    };
    QFuture<void> started = QtConcurrent::run(std::move(work));
    Q_UNUSED(started);
}

void TvaqAppServerHelper::DataSetToXmlNode(Table *ADataSet, pugi::xml_node AXMLNode, bool AWriteNullValues,
                                           bool AUseVaqFormat)
{
    if (!ADataSet || !AXMLNode)
        return;
    const int fieldCount = ADataSet->fieldCount();
    pugi::xml_node parent = AXMLNode;
    if (AUseVaqFormat) {
        parent = AXMLNode.child("dataset");
        if (!parent)
            parent = AXMLNode.append_child("dataset");
        pugi::xml_node defs = parent.append_child("FieldDefs");
        defs.append_attribute("count") = fieldCount;
        for (int i = 0; i < fieldCount; ++i) {
            const TableField *field = ADataSet->fieldAt(i);
            pugi::xml_node def = defs.append_child("Field");
            def.append_attribute("Nr") = i + 1;
            def.append_attribute("Name") = field->fieldName().toUtf8().constData();
            def.append_attribute("type") = TableTypes::fieldTypeName(field->dataType()).toUtf8().constData();
            if (field->size() != 0)
                def.append_attribute("size") = field->size();
        }
    }
    const int rows = ADataSet->isActive() ? ADataSet->recordCount() : 0;
    pugi::xml_node data = parent.append_child("data");
    data.append_attribute("count") = rows;
    std::vector<FieldType> types;
    std::vector<std::string> names;
    for (int i = 0; i < fieldCount; ++i) {
        types.push_back(ADataSet->fieldAt(i)->dataType());
        names.push_back("F" + std::to_string(i + 1));
    }
    for (int r = 0; r < rows; ++r) {
        pugi::xml_node row = data.append_child("row");
        row.append_attribute("nr") = r + 1;
        for (int i = 0; i < fieldCount; ++i) {
            const QVariant value = ADataSet->valueAt(r, i);
            if (!value.isValid() && !AWriteNullValues)
                continue;
            pugi::xml_node element = row.append_child(names[std::size_t(i)].c_str());
            const QString text = valueText(value, types[std::size_t(i)]);
            if (!text.isEmpty())
                element.text().set(text.toUtf8().constData());
        }
    }
}

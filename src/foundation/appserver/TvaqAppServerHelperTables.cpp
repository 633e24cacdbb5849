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

#include <QCoreApplication>
#include <QPointer>
#include <QtConcurrent>

#include <cstring>
#include <exception>
#include <memory>
#include <vector>

namespace {

QString text(const pugi::xml_node &node)
{
    // Values are single text children; anything else is gathered like the XML helpers do.
    const pugi::xml_node first = node.first_child();
    if (!first)
        return QString();
    if (!first.next_sibling() && first.type() == pugi::node_pcdata)
        return QString::fromUtf8(first.value());
    return TvaqXmlFunctions::NodeText(node);
}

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

void setFieldFromText(TableField *field, const pugi::xml_node &node)
{
    const QString value = text(node);
    switch (field->dataType()) {
    case FieldType::Smallint:
    case FieldType::Integer:
        field->setValue(QVariant(TextConvert::tryToInteger(value).value_or(0)));
        break;
    case FieldType::Boolean:
        field->setValue(QVariant(TextConvert::toBoolean(value)));
        break;
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
    case FieldType::FMTBcd:
        field->setValue(QVariant(TvaqTypUmwandlungFunction::vaqStrToFloat(value)));
        break;
    case FieldType::Date:
        field->setValue(QVariant(DateTimeValue::toQDate(TvaqTypUmwandlungFunction::StrToDateYYYY_MM_DD(value))));
        break;
    case FieldType::Time:
        field->setValue(
            QVariant(DateTimeValue::toQDateTime(TvaqDateTimeFunctions::XmlTimeToDateTime(value)).time()));
        break;
    case FieldType::DateTime:
    case FieldType::TimeStamp:
        field->setValue(QVariant(DateTimeValue::toQDateTime(TvaqDateTimeFunctions::XmlTimeToDateTime(value))));
        break;
    case FieldType::Blob: {
        if (value.isEmpty())
            break;
        QByteArray bytes;
        if (!TvaqStreamFunctions::Base64ToBytes(value, bytes))
            fail(QStringLiteral("Invalid Base64 in %1").arg(field->fieldName()));
        field->setValue(QVariant(bytes));
        break;
    }
    default:
        field->setAsString(value);
    }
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

    for (const pugi::xml_node &row : data.children()) {
        if (row.type() != pugi::node_element || std::strcmp(row.name(), "row") != 0)
            continue;
        table->append();
        for (const pugi::xml_node &value : row.children()) {
            if (value.type() != pugi::node_element)
                continue;
            const int n = position(value.name());
            if (n < 1 || n > int(fields.size()))
                fail(QStringLiteral("Unknown column %1").arg(QString::fromUtf8(value.name())));
            if (TableField *field = fields[std::size_t(n - 1)])
                setFieldFromText(field, value);
        }
        table->post();
    }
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
    if (!ParseXmlCommandResult(AXMLString, doc).Success)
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
        siAppServerUtils().logMessage(QStringLiteral("WorkerThread End"));
        bool filled = false;
        try {
            // A table deleted in the meantime counts as not filled.
            filled = XMLToDataSet(doc.get(), target.data(), ACreateFields, false);
        } catch (const std::exception &e) {
            siAppServerUtils().logException(e, QStringLiteral("TvaqAppServerHelper.XMLToDataSetAsync"));
        }
        if (handler)
            handler(filled);
    };
    auto work = [AXMLString, mainContext, finish = std::move(finish)]() {
        siAppServerUtils().logMessage(QStringLiteral("WorkerThread Start"));
        auto doc = std::make_shared<pugi::xml_document>();
        try {
            const TvaqParseCommandResult check = ParseXmlCommandResult(AXMLString, *doc);
            if (!check.Success) {
                siAppServerUtils().logError(check.ErrorCode + QStringLiteral(" - ") + check.ErrorText);
                doc.reset();
            }
        } catch (const std::exception &e) {
            siAppServerUtils().logException(e, QStringLiteral("TvaqAppServerHelper.XMLToDataSetAsync"));
            doc.reset();
        }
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

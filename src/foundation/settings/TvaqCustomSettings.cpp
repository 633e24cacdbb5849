#include "TvaqCustomSettings.h"

#include "log/VaqLog.h"
#include "table/Table.h"
#include "types/EvaqFehler.h"

#include <QDateTime>

#include <array>

namespace {

const QString kSetFields = QStringLiteral("SType;cfg_kz;cfg_section;cfg_key;cfd_mandant");
const QString kSuffixFields =
    QStringLiteral("SType;cfg_kz;cfg_section;cfg_key;cfd_mandant;cfg_suffix;cfd_suffix");
const QString kDefFields = QStringLiteral("SType;cfg_kz;cfg_section;cfg_key");
const QString kDefSuffixFields = QStringLiteral("SType;cfg_kz;cfg_section;cfg_key;cfg_suffix");

const std::array<const char *, 6> kValueColumns{
    "ValueString", "ValueInt", "ValueDate", "ValueFloat", "ValueBool", "ValueMemo",
};

QString emptyText()
{
    return QString(QLatin1String(""));
}

QVariant emptyValue(int valueType)
{
    switch (valueType) {
    case TvaqCustomSettings::vtInteger:
        return QVariant(0);
    case TvaqCustomSettings::vtDate:
    case TvaqCustomSettings::vtFloat:
        return QVariant(0.0);
    case TvaqCustomSettings::vtBoolean:
        return QVariant(false);
    default:
        return QVariant(emptyText());
    }
}

// Switches the table's attached controls off for the lifetime of the guard.
class ControlsOff
{
public:
    explicit ControlsOff(Table *table)
        : m_table(table)
    {
        m_table->disableControls();
    }
    ~ControlsOff() { m_table->enableControls(); }
    ControlsOff(const ControlsOff &) = delete;
    ControlsOff &operator=(const ControlsOff &) = delete;

private:
    Table *m_table;
};

// Key names whose values are secrets; compared as parts of the key, ignoring case.
bool isSecretKey(const QString &key)
{
    static const std::array<const char *, 10> parts{
        "passw", "kennw", "pwd", "key", "schluessel", "schlüssel", "token", "secret", "geheim", "jwt",
    };
    for (const char *part : parts) {
        if (key.contains(QString::fromUtf8(part), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// The configuration table as the log sees it: rows whose key names a secret keep only the
// columns that identify the setting.
class ConfigDumpSource : public LogTableSource
{
public:
    explicit ConfigDumpSource(const Table &table)
        : m_table(table)
    {
        static const QStringList identifying{
            QStringLiteral("SType"),       QStringLiteral("cfg_kz"),      QStringLiteral("cfg_section"),
            QStringLiteral("cfg_key"),     QStringLiteral("cfd_mandant"), QStringLiteral("cfg_suffix"),
            QStringLiteral("cfd_suffix"),
        };
        for (int c = 0; c < m_table.logColumnCount(); ++c) {
            const QString name = m_table.logColumnName(c);
            if (name.compare(QLatin1String("cfg_key"), Qt::CaseInsensitive) == 0)
                m_keyColumn = c;
            m_hidden.push_back(!identifying.contains(name, Qt::CaseInsensitive));
        }
    }

    int logColumnCount() const override { return m_table.logColumnCount(); }
    QString logColumnName(int column) const override { return m_table.logColumnName(column); }
    int logRowCount() const override { return m_table.logRowCount(); }
    QString logValue(int row, int column) const override
    {
        if (m_hidden.value(column) && m_keyColumn >= 0
            && isSecretKey(m_table.logValue(row, m_keyColumn)))
            return QStringLiteral("***");
        return m_table.logValue(row, column);
    }

private:
    const Table &m_table;
    int m_keyColumn = -1;
    QList<bool> m_hidden;
};

} // namespace

QString vaqSettingsKzCode(TvaqSettingsKz kz)
{
    switch (kz) {
    case TvaqSettingsKz::skSetting:
        return QStringLiteral("S");
    case TvaqSettingsKz::skModul:
        return QStringLiteral("M");
    case TvaqSettingsKz::skUnknown:
        break;
    }
    return emptyText();
}

void TvaqCustomSettings::TvaqReadValueFromDBParam::Init()
{
    Kz = TvaqSettingsKz::skUnknown;
    Section.clear();
    Key.clear();
    Suffix.clear();
    ComputerName.clear();
    UseComputerName = false;
    UseSuffix = false;
}

TvaqCustomSettings::TvaqCustomSettings(QObject *owner, const QString &applicationName)
    : QObject(owner)
    , FmemConfig(new Table(this))
    , FApplicationName(applicationName)
{
}

TvaqCustomSettings::~TvaqCustomSettings() = default;

void TvaqCustomSettings::InitAsync(TFinishedHandler finishedHandler)
{
    DoBeforeInit();
    DoInitAsync(std::move(finishedHandler));
}

void TvaqCustomSettings::Init()
{
    DoBeforeInit();
    DoInit();
}

bool TvaqCustomSettings::locateRow(const QString &fields, const QVariantList &values)
{
    // Before a load the table is closed or lacks the columns: nothing is found.
    if (!FmemConfig->isActive())
        return false;
    try {
        return FmemConfig->locate(fields, values, LocateOption::CaseInsensitive);
    } catch (const TableError &) {
        return false;
    }
}

void TvaqCustomSettings::logConfigTable()
{
    if (!FmemConfig->isActive())
        return;
    siMain().logDataSet(QStringLiteral("Angabe"), ConfigDumpSource(*FmemConfig));
}

QVariant TvaqCustomSettings::ReadValueFromDB(const TvaqReadValueFromDBParam &AParam, int AValueType)
{
    if (AValueType < vtString || AValueType > vtMemo)
        throw EvaqConfigFehler(QStringLiteral("Datentyp nicht definiert"));

    const QString kz = vaqSettingsKzCode(AParam.Kz);
    bool found = false;
    {
        ControlsOff controlsOff(FmemConfig);
        if (!AParam.UseSuffix) {
            found = locateRow(kSetFields, {QStringLiteral("S"), kz, AParam.Section, AParam.Key, emptyText()});
        } else {
            logConfigTable();
            const QVariantList suffixes{QVariant(AParam.Suffix), QVariant(), QVariant(emptyText())};
            for (const QVariant &suffix : suffixes) {
                found = locateRow(kSuffixFields, {QStringLiteral("S"), kz, AParam.Section, AParam.Key,
                                                  emptyText(), QStringLiteral("J"), suffix});
                if (found)
                    break;
            }
        }
        if (!found) {
            if (AParam.UseSuffix)
                found = locateRow(kDefSuffixFields,
                                  {QStringLiteral("D"), kz, AParam.Section, AParam.Key, QStringLiteral("J")});
            else
                found = locateRow(kDefFields, {QStringLiteral("D"), kz, AParam.Section, AParam.Key});
        }
    }
    if (!found) {
        throw EvaqConfigFehler(
            QStringLiteral("Application \"%1\" Section \"%2\" oder Key \"%3\" mit Suffix=\"%4\" nicht gefunden "
                           "bzw. Defaultwert Fehlerhaft!")
                .arg(FApplicationName, AParam.Section, AParam.Key,
                     AParam.UseSuffix ? QStringLiteral("True") : QStringLiteral("False")));
    }
    const QVariant value = FmemConfig->field(QString::fromLatin1(kValueColumns[size_t(AValueType)]))->value();
    if (!value.isValid())
        return emptyValue(AValueType);
    return value;
}

QVariant TvaqCustomSettings::readTyped(const QString &section, const QString &key, int valueType)
{
    TvaqReadValueFromDBParam param;
    param.Init();
    param.Kz = TvaqSettingsKz::skSetting;
    param.Section = section;
    param.Key = key;
    return ReadValueFromDB(param, valueType);
}

QVariant TvaqCustomSettings::readTypedSuffix(const QString &section, const QString &suffix,
                                             const QString &key, int valueType)
{
    TvaqReadValueFromDBParam param;
    param.Init();
    param.Kz = TvaqSettingsKz::skSetting;
    param.Section = section;
    param.Key = key;
    param.Suffix = suffix;
    param.UseSuffix = true;
    return ReadValueFromDB(param, valueType);
}

namespace {

// The found value converted to the read's result type; a value that does not convert
// raises TableError.
QString toText(const QVariant &value)
{
    return TableTypes::convert(value, FieldType::Memo).toString();
}

int toInteger(const QVariant &value)
{
    return TableTypes::convert(value, FieldType::Integer).toInt();
}

double toFloat(const QVariant &value)
{
    return TableTypes::convert(value, FieldType::Float).toDouble();
}

bool toBoolean(const QVariant &value)
{
    return TableTypes::convert(value, FieldType::Boolean).toBool();
}

TDateTime toDateTime(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return value.toDouble();
    default:
        break;
    }
    const QVariant dt = TableTypes::convert(value, FieldType::DateTime);
    return dt.isValid() ? DateTimeValue::fromQDateTime(dt.toDateTime()) : 0.0;
}

} // namespace

QString TvaqCustomSettings::ReadString(const QString &ASection, const QString &AKey)
{
    return toText(readTyped(ASection, AKey, vtString));
}

int TvaqCustomSettings::ReadInteger(const QString &ASection, const QString &AKey)
{
    return toInteger(readTyped(ASection, AKey, vtInteger));
}

TDateTime TvaqCustomSettings::ReadDate(const QString &ASection, const QString &AKey)
{
    return toDateTime(readTyped(ASection, AKey, vtDate));
}

double TvaqCustomSettings::ReadFloat(const QString &ASection, const QString &AKey)
{
    return toFloat(readTyped(ASection, AKey, vtFloat));
}

bool TvaqCustomSettings::ReadBoolean(const QString &ASection, const QString &AKey)
{
    return toBoolean(readTyped(ASection, AKey, vtBoolean));
}

QString TvaqCustomSettings::ReadMemo(const QString &ASection, const QString &AKey)
{
    return toText(readTyped(ASection, AKey, vtMemo));
}

QString TvaqCustomSettings::ReadStringSuffix(const QString &ASection, const QString &ASuffix, const QString &AKey)
{
    return toText(readTypedSuffix(ASection, ASuffix, AKey, vtString));
}

int TvaqCustomSettings::ReadIntegerSuffix(const QString &ASection, const QString &ASuffix, const QString &AKey)
{
    return toInteger(readTypedSuffix(ASection, ASuffix, AKey, vtInteger));
}

TDateTime TvaqCustomSettings::ReadDateSuffix(const QString &ASection, const QString &ASuffix, const QString &AKey)
{
    return toDateTime(readTypedSuffix(ASection, ASuffix, AKey, vtDate));
}

double TvaqCustomSettings::ReadFloatSuffix(const QString &ASection, const QString &ASuffix, const QString &AKey)
{
    return toFloat(readTypedSuffix(ASection, ASuffix, AKey, vtFloat));
}

bool TvaqCustomSettings::ReadBooleanSuffix(const QString &ASection, const QString &ASuffix, const QString &AKey)
{
    return toBoolean(readTypedSuffix(ASection, ASuffix, AKey, vtBoolean));
}

QString TvaqCustomSettings::ReadMemoSuffix(const QString &ASection, const QString &ASuffix, const QString &AKey)
{
    return toText(readTypedSuffix(ASection, ASuffix, AKey, vtMemo));
}

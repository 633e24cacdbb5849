#include "TvaqJsonFunctions.h"

#include "TextConvert.h"
#include "TvaqDateTimeFunctions.h"
#include "TvaqStringFunctions.h"
#include "TvaqTypUmwandlungFunction.h"
#include "foundation/log/VaqLog.h"

#include <cmath>

namespace {

const QChar PathSep(QLatin1Char('\\'));

std::string key(const QString &name)
{
    return name.toStdString();
}

// The first member of that name, or nullptr.
TvaqJson *member(TvaqJson *object, const std::string &name)
{
    if (!object || !object->is_object())
        return nullptr;
    auto &map = object->get_ref<TvaqJson::object_t &>();
    const auto it = map.find(name);
    return it == map.end() ? nullptr : &it->second;
}

TvaqJson *append(TvaqJson *object, const QString &name, TvaqJson value)
{
    if (!object || !object->is_object())
        return nullptr;
    auto &map = object->get_ref<TvaqJson::object_t &>();
    map.emplace_back(key(name), std::move(value));
    return &map.back().second;
}

void set(TvaqJson *object, const QString &name, TvaqJson value)
{
    if (!object || !(object->is_object() || object->is_null()))
        return;
    (*object)[key(name)] = std::move(value);
}

} // namespace

const TvaqJson *TvaqJsonFunctions::FindValue(const TvaqJson *AJSON, const QString &AName)
{
    QString path = AName;
    const TvaqJson *current = AJSON;
    while (current) {
        if (TvaqStringFunctions::StrTokenCount(path, PathSep) < 2) {
            const TvaqJson *found = member(const_cast<TvaqJson *>(current), key(path));
            return found && !found->is_null() ? found : nullptr;
        }
        const QString first = TvaqStringFunctions::StrTokenAt(path, PathSep, 1);
        const TvaqJson *next = member(const_cast<TvaqJson *>(current), key(first));
        if (!next || !next->is_object())
            return nullptr;
        path.remove(first + PathSep, Qt::CaseInsensitive);
        current = next;
    }
    return nullptr;
}

TvaqJson *TvaqJsonFunctions::AddObject(TvaqJson *AJSON, const QString &AName)
{
    return append(AJSON, AName, TvaqJson::object());
}

TvaqJson *TvaqJsonFunctions::AddArray(TvaqJson *AJSON, const QString &AName)
{
    return append(AJSON, AName, TvaqJson::array());
}

TvaqJson *TvaqJsonFunctions::AddObjectToArray(TvaqJson *AJSONArray)
{
    if (!AJSONArray || !AJSONArray->is_array())
        return nullptr;
    AJSONArray->push_back(TvaqJson::object());
    return &AJSONArray->back();
}

bool TvaqJsonFunctions::GetObject(TvaqJson *AJSON, const QString &AName, TvaqJson *&AJsonObject)
{
    auto *found = const_cast<TvaqJson *>(FindValue(AJSON, AName));
    AJsonObject = found && found->is_object() ? found : nullptr;
    return AJsonObject != nullptr;
}

bool TvaqJsonFunctions::GetArray(TvaqJson *AJSON, const QString &AName, TvaqJson *&AJSONArray)
{
    auto *found = const_cast<TvaqJson *>(FindValue(AJSON, AName));
    AJSONArray = found && found->is_array() ? found : nullptr;
    return AJSONArray != nullptr;
}

bool TvaqJsonFunctions::GetArrayElseAdd(TvaqJson *AJSON, const QString &AName, TvaqJson *&AJSONArray)
{
    if (GetArray(AJSON, AName, AJSONArray))
        return true;
    AJSONArray = AddArray(AJSON, AName);
    return false;
}

bool TvaqJsonFunctions::GetArrayObject(TvaqJson *AJSONArray, int AIndex, TvaqJson *&AJsonObject)
{
    AJsonObject = nullptr;
    if (!AJSONArray || !AJSONArray->is_array() || AIndex < 0 || static_cast<size_t>(AIndex) >= AJSONArray->size())
        return false;
    TvaqJson &element = (*AJSONArray)[static_cast<size_t>(AIndex)];
    if (!element.is_object())
        return false;
    AJsonObject = &element;
    return true;
}

bool TvaqJsonFunctions::ReadFromString(const QString &AJSONString, TvaqJson &AJSON)
{
    const QString title = QStringLiteral("TvaqJsonFunction.ReadFromString");
    try {
        TvaqJson parsed = TvaqJson::parse(AJSONString.toStdString());
        if (!parsed.is_object()) {
            siMain().logException(QStringLiteral("EJSONException"), QStringLiteral("the text is no JSON object"),
                                  title);
            return false;
        }
        AJSON = std::move(parsed);
        return true;
    } catch (const std::exception &e) {
        siMain().logException(e, title);
        return false;
    }
}

QString TvaqJsonFunctions::ToJsonString(const TvaqJson &AJSON)
{
    return QString::fromStdString(AJSON.dump(-1, ' ', false, TvaqJson::error_handler_t::replace));
}

QString TvaqJsonFunctions::ReadValueAsString(const TvaqJson *AJSON, const QString &AName, const QString &ADefault)
{
    const TvaqJson *v = FindValue(AJSON, AName);
    if (!v)
        return ADefault;
    if (v->is_string())
        return QString::fromStdString(v->get_ref<const std::string &>());
    if (v->is_number_float())
        return TvaqTypUmwandlungFunction::vaqFloatToStr(v->get<double>());
    if (v->is_number() || v->is_boolean())
        return QString::fromStdString(v->dump());
    return ADefault;
}

qint64 TvaqJsonFunctions::ReadValueAsInteger(const TvaqJson *AJSON, const QString &AName, qint64 ADefault)
{
    const TvaqJson *v = FindValue(AJSON, AName);
    if (!v || !v->is_number())
        return ADefault;
    if (v->is_number_float()) {
        const double d = v->get<double>();
        return std::isfinite(d) && std::fabs(d) < 9.2e18 ? static_cast<qint64>(std::llround(d)) : ADefault;
    }
    if (v->is_number_unsigned() && v->get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
        return ADefault;
    return v->get<qint64>();
}

double TvaqJsonFunctions::ReadValueAsFloat(const TvaqJson *AJSON, const QString &AName, double ADefault)
{
    const TvaqJson *v = FindValue(AJSON, AName);
    return v && v->is_number() ? v->get<double>() : ADefault;
}

bool TvaqJsonFunctions::ReadValueAsBoolean(const TvaqJson *AJSON, const QString &AName, bool ADefault)
{
    const TvaqJson *v = FindValue(AJSON, AName);
    return v && v->is_boolean() ? v->get<bool>() : ADefault;
}

TDateTime TvaqJsonFunctions::ReadValueAsDateTime(const TvaqJson *AJSON, const QString &AName, TDateTime ADefalut)
{
    const TvaqJson *v = FindValue(AJSON, AName);
    if (!v || !v->is_string())
        return ADefalut;
    try {
        const TDateTime utc =
            TvaqDateTimeFunctions::XmlTimeToDateTime(QString::fromStdString(v->get_ref<const std::string &>()), true);
        return TvaqDateTimeFunctions::UTCDateTimeToDateTime(utc);
    } catch (const EConvertError &e) {
        siMain().logException(e, QStringLiteral("TvaqJsonFunctions.ReadValueAsDateTime"));
        return ADefalut;
    }
}

void TvaqJsonFunctions::WriteValueAsString(TvaqJson *AJSON, const QString &AName, const QString &AValue,
                                           bool DefaultAsNull)
{
    set(AJSON, AName, DefaultAsNull && AValue.isEmpty() ? TvaqJson() : TvaqJson(AValue.toStdString()));
}

void TvaqJsonFunctions::WriteValueAsInteger(TvaqJson *AJSON, const QString &AName, qint64 AValue, bool DefaultAsNull)
{
    set(AJSON, AName, DefaultAsNull && AValue == 0 ? TvaqJson() : TvaqJson(AValue));
}

void TvaqJsonFunctions::WriteValueAsFloat(TvaqJson *AJSON, const QString &AName, double AValue, bool DefaultAsNull)
{
    // JSON has no NaN or infinity
    set(AJSON, AName, (DefaultAsNull && AValue == 0) || !std::isfinite(AValue) ? TvaqJson() : TvaqJson(AValue));
}

void TvaqJsonFunctions::WriteValueAsBoolean(TvaqJson *AJSON, const QString &AName, bool AValue)
{
    set(AJSON, AName, TvaqJson(AValue));
}

void TvaqJsonFunctions::WriteValueAsDate(TvaqJson *AJSON, const QString &AName, TDateTime AValue, bool DefaultAsNull)
{
    if (DefaultAsNull && AValue == 0)
        return set(AJSON, AName, TvaqJson());
    set(AJSON, AName, TvaqJson(DateTimeValue::toQDate(AValue).toString(QStringLiteral("yyyy-MM-dd")).toStdString()));
}

void TvaqJsonFunctions::WriteValueAsDateIso(TvaqJson *AJSON, const QString &AName, TDateTime AValue,
                                            bool DefaultAsNull)
{
    if (DefaultAsNull && AValue == 0)
        return set(AJSON, AName, TvaqJson());
    set(AJSON, AName, TvaqJson(DateTimeValue::toQDate(AValue).toString(QStringLiteral("yyyyMMdd")).toStdString()));
}

void TvaqJsonFunctions::WriteValueAsDateTime(TvaqJson *AJSON, const QString &AName, TDateTime AValue,
                                             bool DefaultAsNull)
{
    if (DefaultAsNull && AValue == 0)
        return set(AJSON, AName, TvaqJson());
    const TDateTime utc = TvaqDateTimeFunctions::DateTimeToUTCDateTime(AValue);
    const QString text = DateTimeValue::toQDate(utc).toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T')
                         + DateTimeValue::toQTime(utc).toString(QStringLiteral("HH:mm:ss.zzz")) + QLatin1Char('Z');
    set(AJSON, AName, TvaqJson(text.toStdString()));
}

void TvaqJsonFunctions::WriteValueAsNull(TvaqJson *AJSON, const QString &AName)
{
    set(AJSON, AName, TvaqJson());
}

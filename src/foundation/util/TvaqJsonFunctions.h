#pragma once

#include "DequeOrderedMap.h"
#include "TDateTime.h"

#include <QString>


// A JSON value whose object members keep their order. Members and array
// elements are never moved by appending, so pointers handed out by the
// helpers below stay valid while the tree grows (nothing here removes).
// An object may hold several members of one name (AddObject, AddArray);
// look-ups and the value writers use the first of them.
using TvaqJson = nlohmann::basic_json<vaq::deque_ordered_map, vaq::deque_array>;

// Objects, arrays and typed values with defaults, found by a path of member
// names separated by "\". A nullptr object counts as "no object".
class TvaqJsonFunctions
{
public:
    TvaqJsonFunctions() = delete;

    // A new empty object or array appended as the member AName, even when
    // that name exists; nullptr when AJSON is no object.
    static TvaqJson *AddObject(TvaqJson *AJSON, const QString &AName);
    static TvaqJson *AddArray(TvaqJson *AJSON, const QString &AName);
    static TvaqJson *AddObjectToArray(TvaqJson *AJSONArray);

    static bool GetObject(TvaqJson *AJSON, const QString &AName, TvaqJson *&AJsonObject);
    static bool GetArray(TvaqJson *AJSON, const QString &AName, TvaqJson *&AJSONArray);
    // true with the existing array, or false with a new array added as AName.
    static bool GetArrayElseAdd(TvaqJson *AJSON, const QString &AName, TvaqJson *&AJSONArray);
    static bool GetArrayObject(TvaqJson *AJSONArray, int AIndex, TvaqJson *&AJsonObject);

    // true when the text is a JSON object; failures are logged.
    static bool ReadFromString(const QString &AJSONString, TvaqJson &AJSON);
    static QString ToJsonString(const TvaqJson &AJSON);

    // A missing member, JSON null or a value of another type gives the default.
    static QString ReadValueAsString(const TvaqJson *AJSON, const QString &AName, const QString &ADefault);
    static qint64 ReadValueAsInteger(const TvaqJson *AJSON, const QString &AName, qint64 ADefault);
    static double ReadValueAsFloat(const TvaqJson *AJSON, const QString &AName, double ADefault);
    static bool ReadValueAsBoolean(const TvaqJson *AJSON, const QString &AName, bool ADefault);
    // The dateTime text converted to local time.
    static TDateTime ReadValueAsDateTime(const TvaqJson *AJSON, const QString &AName, TDateTime ADefalut);

    // Replace the first member of that name, or append one.
    static void WriteValueAsString(TvaqJson *AJSON, const QString &AName, const QString &AValue,
                                   bool DefaultAsNull = false);
    static void WriteValueAsInteger(TvaqJson *AJSON, const QString &AName, qint64 AValue, bool DefaultAsNull = false);
    static void WriteValueAsFloat(TvaqJson *AJSON, const QString &AName, double AValue, bool DefaultAsNull = false);
    static void WriteValueAsBoolean(TvaqJson *AJSON, const QString &AName, bool AValue);
    static void WriteValueAsDate(TvaqJson *AJSON, const QString &AName, TDateTime AValue, bool DefaultAsNull = false);
    static void WriteValueAsDateIso(TvaqJson *AJSON, const QString &AName, TDateTime AValue,
                                    bool DefaultAsNull = false);
    // The local time as UTC, written "yyyy-mm-ddThh:nn:ss.zzzZ".
    static void WriteValueAsDateTime(TvaqJson *AJSON, const QString &AName, TDateTime AValue,
                                     bool DefaultAsNull = false);
    static void WriteValueAsNull(TvaqJson *AJSON, const QString &AName);

    // The value a path leads to; nullptr when nothing or JSON null is there.
    static const TvaqJson *FindValue(const TvaqJson *AJSON, const QString &AName);
};

#pragma once

#include "util/TDateTime.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>

class Table;

// Kind of a configuration row (column cfg_kz).
enum class TvaqSettingsKz {
    skUnknown,
    skSetting,
    skModul,
};

// "", "S" or "M".
QString vaqSettingsKzCode(TvaqSettingsKz kz);

// Answers "which value has Key of Section (optionally for a Suffix)" from a configuration
// table held in memory. A value that was set wins over the default of the row that defines
// the setting; a setting that is neither set nor defined raises EvaqConfigFehler.
// Subclasses supply the loading. Main thread only: a read moves the table's cursor.
//
//     const int n = settings.ReadInteger(QStringLiteral("Allgemein"), QStringLiteral("AnzahlKommaMenge"));
class TvaqCustomSettings : public QObject
{
    Q_OBJECT
public:
    // Value types of a read; the number selects the value column.
    enum ValueType {
        vtString = 0,
        vtInteger = 1,
        vtDate = 2,
        vtFloat = 3,
        vtBoolean = 4,
        vtMemo = 5,
    };

    // Description of one read.
    struct TvaqReadValueFromDBParam
    {
        TvaqSettingsKz Kz = TvaqSettingsKz::skUnknown;
        QString Section;
        QString Key;
        QString Suffix;
        QString ComputerName;
        bool UseComputerName = false;
        QVariantList SuffixList;
        bool UseSuffix = false;

        void Init();
    };

    // success, error text ("code - text" on failure)
    using TFinishedHandler = std::function<void(bool success, const QString &errorText)>;

    TvaqCustomSettings(QObject *owner, const QString &applicationName);
    ~TvaqCustomSettings() override;

    QString ApplicationName() const { return FApplicationName; }
    // The configuration table; owned by the store.
    Table *memConfig() const { return FmemConfig; }

    // Runs the pre-load hook, then the subclass's asynchronous load.
    void InitAsync(TFinishedHandler finishedHandler);
    // Synchronous counterpart.
    void Init();

    QString ReadString(const QString &ASection, const QString &AKey);
    int ReadInteger(const QString &ASection, const QString &AKey);
    TDateTime ReadDate(const QString &ASection, const QString &AKey);
    double ReadFloat(const QString &ASection, const QString &AKey);
    bool ReadBoolean(const QString &ASection, const QString &AKey);
    QString ReadMemo(const QString &ASection, const QString &AKey);

    QString ReadStringSuffix(const QString &ASection, const QString &ASuffix, const QString &AKey);
    int ReadIntegerSuffix(const QString &ASection, const QString &ASuffix, const QString &AKey);
    TDateTime ReadDateSuffix(const QString &ASection, const QString &ASuffix, const QString &AKey);
    double ReadFloatSuffix(const QString &ASection, const QString &ASuffix, const QString &AKey);
    bool ReadBooleanSuffix(const QString &ASection, const QString &ASuffix, const QString &AKey);
    QString ReadMemoSuffix(const QString &ASection, const QString &ASuffix, const QString &AKey);

protected:
    virtual void DoBeforeInit() {}
    virtual void DoInitAsync(TFinishedHandler finishedHandler) = 0;
    virtual void DoInit() = 0;

    // The common lookup: the found row's value of the type's column, the type's empty value
    // for NULL. Raises EvaqConfigFehler for an unknown value type or a missing setting.
    QVariant ReadValueFromDB(const TvaqReadValueFromDBParam &AParam, int AValueType);

private:
    QVariant readTyped(const QString &section, const QString &key, int valueType);
    QVariant readTypedSuffix(const QString &section, const QString &suffix, const QString &key,
                             int valueType);
    bool locateRow(const QString &fields, const QVariantList &values);
    void logConfigTable();

    Table *FmemConfig = nullptr;
    QString FApplicationName;
};

#pragma once

#include "TvaqGridPropertiesProcessor.h"

#include <QByteArray>
#include <QHash>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class GridFilterCriteria;
class GridView;
class QObject;
class Table;

// Which rows a load asks for: those to apply to the component, or all of the key.
enum TvaqLayoutManagerLoadMode { lmlmComponent = 0, lmlmLayoutManager = 1 };

// What a store does with the row.
enum TvaqViewDataSaveMode { vdsInsert = 0, vdsUpdate = 1, vdsDelete = 2 };

// What a save or load is about.
struct TvaqLayoutManagerSaveParams
{
    QString Bezeichnung;
    bool EingabeUserTeamArt = true;
    bool EingabeBezeichnung = true;
    bool EingabeDefault = true; // for a new row: its default flag
    QObject *Component = nullptr;
    QString AddtoKey;
    bool UpdateData = true;

    void Init() { *this = TvaqLayoutManagerSaveParams(); }
};

// One view-data row to store.
struct TvaqViewDataSaveRec
{
    QString Key;
    QString Name;
    bool Default = true;
    QString UserTeam;
    QString UserTeamArt = QStringLiteral("*");
    TvaqViewDataSaveMode UpdateData = vdsInsert;

    void Init() { *this = TvaqViewDataSaveRec(); }
};

// Asked before a new row is stored; it may change the row or cancel the save.
using TvaqLayoutManagerCallBackViewDataSaveParamsEvent =
    std::function<void(TvaqViewDataSaveRec &AViewDataSave, const TvaqLayoutManagerSaveParams &AParams, bool &ACancel)>;

struct TvaqLayoutManagerCallBackParams
{
    TvaqLayoutManagerCallBackViewDataSaveParamsEvent CallBackSaveParams;

    void Init() { *this = TvaqLayoutManagerCallBackParams(); }
};

// Stores and restores the layouts of grid views (plain and banded) as view data: rows with a
// key derived from the view, a layout name, owner fields and the layout stream. A grid view's
// filter is kept in a row of its own. Where the rows live is left to the three transport
// operations (LoadViewDataData, LoadViewDataDataAsync, ViewDataSave). Main thread only; the
// operations of one manager must not overlap.
//
// Keys: the layout row of a view is keyed UpperCase(owner class + "." + view name) (a view on
// a frame placed in a form: the form's class), plus "_" + the upper-cased suffix; its filter
// row "#" + owner class + "." + view name, as it is. The owner class is the view's
// ownerClassName(), else the owner's "vaqClassName" property, else its Qt class name. An owner
// that is a frame carries the property "vaqFrame" = true; the form is then the nearest
// ancestor of the frame's parent widget that has a "vaqClassName" property.
class TvaqLayoutmanagerCustom
{
public:
    explicit TvaqLayoutmanagerCustom(const TvaqLayoutManagerCallBackParams &ACallBackParams = {});
    virtual ~TvaqLayoutmanagerCustom();

    TvaqLayoutmanagerCustom(const TvaqLayoutmanagerCustom &) = delete;
    TvaqLayoutmanagerCustom &operator=(const TvaqLayoutmanagerCustom &) = delete;

    QString Key() const { return FsKey; }
    // The answer of the last load or store of layout rows; nullptr until the first success.
    Table *dsViewData() const { return FdsViewData.get(); }
    // The answer of the last filter load or store; nullptr until then.
    Table *dsViewDataInt() const { return FdsViewDataInt.get(); }
    TvaqGridPropertiesProcessor &GridPropertiesProcessor() { return FGridPropertiesProcessor; }

    // Loads the component's rows (empty name: the one that applies by default) and applies
    // the first. True when the load succeeded and no stored layout had to be refused.
    bool LoadLayout(QObject *AComponent);
    // The same, asynchronous; the handler gets the same value, exactly once, on the main thread.
    void LoadLayoutAsync(QObject *AComponent, std::function<void(bool)> AFinishedHandler);
    // Stores the component's layout (update of its own loaded row, or a new row) and, for a
    // grid view, its filter. True when every store succeeded; nothing is shown to the user.
    bool SaveLayout(const TvaqLayoutManagerSaveParams &ALmParams);

    // The filter row of a grid view. An empty filter deletes the row.
    bool CxFilterSave(TvaqViewDataSaveRec AViewDataSaveParams, GridFilterCriteria *AFilterCriteria);
    bool CxFilterLoad(const QString &AKey, GridFilterCriteria *AFilterCriteria);

    // The keys as described above.
    static QString ComponentKey(QObject *AComponent, const QString &AAddtoKey = QString());
    static QString FilterKey(const GridView &AView);

protected:
    // ---- the transport
    virtual bool LoadViewDataData(const QString &AKey, const QString &AName, TvaqLayoutManagerLoadMode AMode,
                                  bool AInternal);
    // The handler is called exactly once with the success, on the main thread.
    virtual void LoadViewDataDataAsync(const QString &AKey, const QString &AName, TvaqLayoutManagerLoadMode AMode,
                                       std::function<void(bool)> AFinishedHandler);
    // AStream nullptr: no stream.
    virtual bool ViewDataSave(const TvaqViewDataSaveRec &AViewDataSaveRec, const QByteArray *AStream, bool AInternal);

    // For transports: the answer replaces the content of the view-data table (or, internal,
    // of the internal one), created when missing.
    void TakeOverAnswer(Table &AAnswer, bool AInternal);

    // Expires with the manager; completions that arrive later touch nothing.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);

private:
    void BuildKey();
    bool ApplyCurrentRow(QObject *AComponent);
    bool RestoreGridView(GridView &AView);

    // Fields of the layout row loaded or stored last for each key: a save updates its own
    // component's row, whatever other views were loaded in between.
    struct StoredRow
    {
        QString Name;
        bool Default = false;
        QString UserTeam;
        QString UserTeamArt;
    };
    QHash<QString, StoredRow> FLoadedRows;

    QString FsKey;
    TvaqLayoutManagerSaveParams FrecLmParams;
    TvaqGridPropertiesProcessor FGridPropertiesProcessor;
    TvaqLayoutManagerCallBackParams FCallBackParams;
    std::unique_ptr<Table> FdsViewData;
    std::unique_ptr<Table> FdsViewDataInt;
};

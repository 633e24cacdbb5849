#include "TvaqLayoutmanagerCustom.h"

#include "GridFilterCriteria.h"
#include "TvaqGridLayoutStream.h"

#include "toolkit/grid/GridView.h"
#include "log/VaqLog.h"
#include "table/Table.h"
#include "util/VaqExceptionGuard.h"

#include <QCoreApplication>
#include <QLocale>
#include <QWidget>

namespace {

const QString FieldData = QStringLiteral("vd_data");
const QString FieldName = QStringLiteral("vd_name");
const QString FieldKey = QStringLiteral("vd_key");
const QString FieldDefault = QStringLiteral("vd_default");
const QString FieldUserTeam = QStringLiteral("vd_user_team");
const QString FieldUtArt = QStringLiteral("vd_ut_art");

// Upper case of the letters a to z only.
QString asciiUpper(QString text)
{
    for (QChar &c : text) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return text;
}

QString className(const QObject *object)
{
    const QString declared = object->property("vaqClassName").toString();
    return declared.isEmpty() ? QString::fromLatin1(object->metaObject()->className()) : declared;
}

QString fieldText(Table &table, const QString &name)
{
    const TableField *f = table.findField(name);
    return f ? f->asString() : QString();
}

// The owner of a component, or nullptr; a view that is its own window has none.
QObject *ownerOf(QObject *component)
{
    if (auto *view = qobject_cast<GridView *>(component)) {
        QObject *owner = view->owner();
        return owner == view ? nullptr : owner;
    }
    return component->parent();
}

QString ownerClassName(QObject *component)
{
    if (auto *view = qobject_cast<GridView *>(component); view && !view->ownerClassName().isEmpty())
        return view->ownerClassName();
    QObject *owner = ownerOf(component);
    return owner ? className(owner) : QStringLiteral("NIL");
}

} // namespace

TvaqLayoutmanagerCustom::TvaqLayoutmanagerCustom(const TvaqLayoutManagerCallBackParams &ACallBackParams)
    : FCallBackParams(ACallBackParams)
{
    TvaqGridLayoutStream::install();
}

TvaqLayoutmanagerCustom::~TvaqLayoutmanagerCustom()
{
    *FAlive = false;
}

// ---- keys

QString TvaqLayoutmanagerCustom::ComponentKey(QObject *AComponent, const QString &AAddtoKey)
{
    if (!AComponent)
        return QString();
    QString ownerClass = ownerClassName(AComponent);
    // A view on a frame placed in a form is keyed by the form's class.
    QObject *owner = ownerOf(AComponent);
    if (auto *frame = qobject_cast<QWidget *>(owner); frame && frame->property("vaqFrame").toBool()) {
        for (QWidget *w = frame->parentWidget(); w; w = w->parentWidget()) {
            if (!w->property("vaqClassName").toString().isEmpty()) {
                ownerClass = className(w);
                break;
            }
        }
    }
    QString key = asciiUpper(ownerClass + QLatin1Char('.') + AComponent->objectName());
    if (!AAddtoKey.isEmpty())
        key += QLatin1Char('_') + QLocale().toUpper(AAddtoKey);
    return key;
}

QString TvaqLayoutmanagerCustom::FilterKey(const GridView &AView)
{
    return QLatin1Char('#') + ownerClassName(const_cast<GridView *>(&AView)) + QLatin1Char('.') + AView.objectName();
}

void TvaqLayoutmanagerCustom::BuildKey()
{
    FsKey = ComponentKey(FrecLmParams.Component, FrecLmParams.AddtoKey);
}

// ---- load and apply

bool TvaqLayoutmanagerCustom::LoadLayout(QObject *AComponent)
{
    if (!AComponent)
        return false;
    FrecLmParams.Init();
    FrecLmParams.Component = AComponent;
    BuildKey();
    const QString key = FsKey;
    if (!LoadViewDataData(key, QString(), lmlmComponent, false))
        return false;
    if (FdsViewData && FdsViewData->isEmpty())
        FLoadedRows.remove(key);
    return ApplyCurrentRow(AComponent);
}

void TvaqLayoutmanagerCustom::LoadLayoutAsync(QObject *AComponent, std::function<void(bool)> AFinishedHandler)
{
    if (!AComponent) {
        if (AFinishedHandler)
            AFinishedHandler(false);
        return;
    }
    FrecLmParams.Init();
    FrecLmParams.Component = AComponent;
    BuildKey();
    const QString key = FsKey;
    const QPointer<QObject> component(AComponent);
    const std::weak_ptr<bool> alive = FAlive;
    LoadViewDataDataAsync(key, QString(), lmlmComponent,
                          [this, alive, key, component, handler = std::move(AFinishedHandler)](bool success) {
                              bool result = success;
                              if (success && !alive.expired()) {
                                  if (FdsViewData && FdsViewData->isEmpty())
                                      FLoadedRows.remove(key);
                                  if (component)
                                      result = ApplyCurrentRow(component);
                              }
                              if (handler)
                                  handler(result);
                          });
}

// False only when a stored layout had to be refused; a missing row or an empty layout is no
// failure. Nothing escapes from here: a completion handler must always run to its end.
bool TvaqLayoutmanagerCustom::ApplyCurrentRow(QObject *AComponent)
{
    bool applied = true;
    const bool ran = vaqTry(QStringLiteral("LoadLayout"), [&] {
        if (!AComponent || !FdsViewData || FdsViewData->eof())
            return;
        const TableField *data = FdsViewData->findField(FieldData);
        if (!data || data->isNull())
            return;
        // only grid views have stored layouts in this program
        if (auto *view = qobject_cast<GridView *>(AComponent))
            applied = RestoreGridView(*view);
    });
    return ran && applied;
}

bool TvaqLayoutmanagerCustom::RestoreGridView(GridView &AView)
{
    const bool dataBound = TvaqGridPropertiesProcessor::IsDataBoundView(AView);
    if (dataBound && !AView.isDataBound())
        return true; // data not open: nothing is applied
    const QByteArray stream = FdsViewData->findField(FieldData)->asBytes();
    const QString layoutName = fieldText(*FdsViewData, FieldName);
    QString reason;
    if (!TvaqGridLayoutStream::isReadableFor(AView, stream, &reason)) {
        siMain().logError(QStringLiteral("Layout %1 für %2 übergangen: %3").arg(layoutName, AView.objectName(), reason));
        return false;
    }
    AView.beginUpdate(false);
    if (dataBound) {
        // Columns the layout does not name stay hidden.
        for (GridColumn *c : AView.columns())
            c->setVisible(false);
    }
    siMain().logMessage(QStringLiteral("Lade für ") + AView.objectName() + QStringLiteral(" das Layout ") + layoutName);
    const bool restored = AView.restoreFromStream(stream, &FGridPropertiesProcessor);
    AView.endUpdate();
    CxFilterLoad(FilterKey(AView), GridFilterCriteria::of(&AView));
    return restored;
}

// ---- save

bool TvaqLayoutmanagerCustom::SaveLayout(const TvaqLayoutManagerSaveParams &ALmParams)
{
    FrecLmParams = ALmParams;
    QObject *component = ALmParams.Component;
    if (!component)
        return false;
    BuildKey();

    QByteArray stream;
    auto *view = qobject_cast<GridView *>(component);
    try {
        if (view)
            view->storeToStream(stream, &FGridPropertiesProcessor);
    } catch (const std::exception &e) {
        siMain().logException(e, QStringLiteral("SaveLayout"));
        return false;
    }
    if (stream.isEmpty())
        return false; // a kind without a stored layout

    if (FrecLmParams.Bezeichnung.isEmpty())
        FrecLmParams.Bezeichnung = QStringLiteral("Layout ") + component->objectName();

    TvaqViewDataSaveRec row;
    row.Init();
    row.Key = FsKey;
    const auto loaded = FLoadedRows.constFind(FsKey);
    if (FrecLmParams.UpdateData && loaded != FLoadedRows.constEnd()) {
        row.Name = loaded->Name;
        row.Default = loaded->Default;
        row.UserTeam = loaded->UserTeam;
        row.UserTeamArt = loaded->UserTeamArt;
        row.UpdateData = vdsUpdate;
    } else {
        row.Name = FrecLmParams.Bezeichnung;
        row.Default = FrecLmParams.EingabeDefault;
        row.UserTeam.clear();
        row.UserTeamArt = QStringLiteral("*");
        row.UpdateData = vdsInsert;
    }
    if (!FrecLmParams.UpdateData && FCallBackParams.CallBackSaveParams) {
        bool cancel = false;
        FCallBackParams.CallBackSaveParams(row, FrecLmParams, cancel);
        if (cancel)
            return false;
    }
    bool ok = ViewDataSave(row, &stream, false);
    if (view) {
        row.Key = FilterKey(*view);
        ok = CxFilterSave(row, GridFilterCriteria::of(view)) && ok;
    }
    return ok;
}

// ---- filter rows

bool TvaqLayoutmanagerCustom::CxFilterSave(TvaqViewDataSaveRec AViewDataSaveParams, GridFilterCriteria *AFilterCriteria)
{
    if (AViewDataSaveParams.Key.isEmpty() || !AFilterCriteria)
        return false;
    if (AFilterCriteria->isEmpty()) {
        AViewDataSaveParams.UpdateData = vdsDelete;
        return ViewDataSave(AViewDataSaveParams, nullptr, true);
    }
    AViewDataSaveParams.UpdateData = vdsUpdate;
    const QByteArray stream = AFilterCriteria->saveToStream();
    return !stream.isEmpty() && ViewDataSave(AViewDataSaveParams, &stream, true);
}

bool TvaqLayoutmanagerCustom::CxFilterLoad(const QString &AKey, GridFilterCriteria *AFilterCriteria)
{
    if (AKey.isEmpty() || !AFilterCriteria)
        return false;
    if (!LoadViewDataData(AKey, QString(), lmlmComponent, true))
        return false;
    try {
        if (!FdsViewDataInt || FdsViewDataInt->eof())
            return false;
        const TableField *data = FdsViewDataInt->findField(FieldData);
        if (!data || data->isNull())
            return false;
        if (!AFilterCriteria->loadFromStream(data->asBytes())) {
            siMain().logException(QStringLiteral("GridFilterCriteria"),
                                  QStringLiteral("Filter für %1 nicht lesbar").arg(AKey), QStringLiteral("RestoreCXFilter"));
            return false;
        }
        return true;
    } catch (const std::exception &e) {
        siMain().logException(e, QStringLiteral("RestoreCXFilter"));
    }
    return false;
}

// ---- transport

bool TvaqLayoutmanagerCustom::LoadViewDataData(const QString &, const QString &, TvaqLayoutManagerLoadMode, bool)
{
    return false;
}

void TvaqLayoutmanagerCustom::LoadViewDataDataAsync(const QString &, const QString &, TvaqLayoutManagerLoadMode,
                                                    std::function<void(bool)> AFinishedHandler)
{
    if (AFinishedHandler)
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            vaqGuarded(QStringLiteral("LoadViewDataDataAsync"), [handler = std::move(AFinishedHandler)] { handler(false); }),
            Qt::QueuedConnection);
}

bool TvaqLayoutmanagerCustom::ViewDataSave(const TvaqViewDataSaveRec &, const QByteArray *, bool)
{
    return false;
}

void TvaqLayoutmanagerCustom::TakeOverAnswer(Table &AAnswer, bool AInternal)
{
    std::unique_ptr<Table> &target = AInternal ? FdsViewDataInt : FdsViewData;
    if (!target)
        target = std::make_unique<Table>();
    target->loadFromTable(AAnswer, LoadOption::CopyStructure);
    target->first();
    if (AInternal || target->eof())
        return;
    const QString key = fieldText(*target, FieldKey);
    if (key.isEmpty())
        return;
    StoredRow row;
    row.Name = fieldText(*target, FieldName);
    row.Default = fieldText(*target, FieldDefault) == u"J";
    row.UserTeam = fieldText(*target, FieldUserTeam);
    row.UserTeamArt = fieldText(*target, FieldUtArt);
    FLoadedRows.insert(key, row);
}

#pragma once

#include "types/vaqSharedTypes.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class GridView;
class Table;

// Field definitions of the server (captions, alternate captions, display formats) by
// lower-case field name, and the grid operations that use them. Where the definitions come
// from is left to LoadDaten/LoadDatenAsync.
//
//     utils.InitAsync([](bool ok) { ... });   // later, for every grid view:
//     utils.CreateAllItems(view);
class TvaqcxUtilsCustom : public QObject
{
    Q_OBJECT
public:
    using TFinishedHandler = std::function<void(bool)>;

    TvaqcxUtilsCustom();
    ~TvaqcxUtilsCustom() override;

    // Loads the definitions; on success the dictionary is rebuilt, on failure it stays as it
    // was. The handler (when given) receives the success on the main thread.
    void InitAsync(TFinishedHandler AFinishedHandler);
    bool Init();

    // Each of the three values is replaced by the definition's customer value when that is
    // not empty, else by its standard value when that is not empty; otherwise (and for an
    // unknown field) the caller's value stays.
    void GetCaptionDefFromTabDef(const QString &AFieldName, QString &ACaption, QString &AAlternateCaption,
                                 QString &ADisplayFormat) const;

    // Completes a data-bound view once in its lifetime: an item for every field of its table,
    // server captions and number formats, "***" labels hidden. Nothing without a table.
    void CreateAllItems(GridView *AGridView);
    // Every column of the view read-only.
    void DisableEditing(GridView *AGridView);
    // Focuses the record (0-based row of the table's visible rows) and scrolls it into view;
    // a negative index does nothing. ACheckGroup has no effect.
    void RecordSetFocusAndVisible(GridView *AGridView, int ARecordIndex, bool ACheckGroup);

    // Lower-cases the letters A to Z only, as the dictionary's keys are made.
    static QString LowerCase(const QString &AText);

    bool InitIsAsync() const { return FbInitAsync; }
    const QHash<QString, TvaqFieldDef> &FieldDefs() const { return FdicFieldDef; }
    Table *FieldDefDaten() const { return FmemFieldDefDaten.get(); }

protected:
    // Loads the field-definition table synchronously; true on success.
    virtual bool LoadDaten() = 0;
    // Loads it asynchronously; the handler receives the success.
    virtual void LoadDatenAsync(TFinishedHandler AFinishedHandler) = 0;

    bool FbInitAsync = false;
    QHash<QString, TvaqFieldDef> FdicFieldDef;
    std::unique_ptr<Table> FmemFieldDefDaten;

private:
    void LoadFinished(bool ASuccess, const TFinishedHandler &AFinishedHandler);
    void RebuildFieldDefs();
};

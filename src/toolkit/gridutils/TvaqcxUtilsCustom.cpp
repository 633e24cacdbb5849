#include "TvaqcxUtilsCustom.h"

#include "log/VaqLog.h"
#include "table/Table.h"
#include "toolkit/grid/GridView.h"

#include <QPointer>
#include <QSet>

namespace {

const QString kHidden = QStringLiteral("***");

// Field types whose items get number formatting (not Largeint).
bool isNumeric(FieldType type)
{
    switch (type) {
    case FieldType::Smallint:
    case FieldType::Integer:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
    case FieldType::FMTBcd:
        return true;
    default:
        return false;
    }
}

// Characters after the first "." of the format; 2 without a ".".
int decimalPlacesOf(const QString &format)
{
    const qsizetype point = format.indexOf(QLatin1Char('.'));
    return point < 0 ? 2 : int(format.size() - point - 1);
}

QString columnText(const Table &table, const QString &name)
{
    const TableField *f = table.findField(name);
    return f ? f->asString() : QString();
}

struct ViewUpdate
{
    explicit ViewUpdate(GridView *v) : view(v) { view->beginUpdate(false); }
    ~ViewUpdate() { view->endUpdate(); }
    GridView *view;
};

} // namespace

TvaqcxUtilsCustom::TvaqcxUtilsCustom() : FmemFieldDefDaten(std::make_unique<Table>()) {}

TvaqcxUtilsCustom::~TvaqcxUtilsCustom()
{
    FdicFieldDef.clear();
}

QString TvaqcxUtilsCustom::LowerCase(const QString &AText)
{
    QString result = AText;
    for (QChar &c : result) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return result;
}

void TvaqcxUtilsCustom::InitAsync(TFinishedHandler AFinishedHandler)
{
    FbInitAsync = true;
    const QPointer<TvaqcxUtilsCustom> self(this);
    LoadDatenAsync([self, handler = std::move(AFinishedHandler)](bool ok) {
        if (self)
            self->LoadFinished(ok, handler);
        else if (handler)
            handler(false);
    });
}

bool TvaqcxUtilsCustom::Init()
{
    FbInitAsync = false;
    const bool ok = LoadDaten();
    LoadFinished(ok, nullptr);
    return ok;
}

void TvaqcxUtilsCustom::LoadFinished(bool ASuccess, const TFinishedHandler &AFinishedHandler)
{
    if (ASuccess)
        RebuildFieldDefs();
    if (AFinishedHandler)
        AFinishedHandler(ASuccess);
}

void TvaqcxUtilsCustom::RebuildFieldDefs()
{
    FdicFieldDef.clear();
    Table &t = *FmemFieldDefDaten;
    if (!t.isActive())
        return;
    t.first();
    while (!t.eof()) {
        TvaqFieldDef def;
        def.FieldName = LowerCase(columnText(t, QStringLiteral("fieldname")));
        def.DisplayLabel = columnText(t, QStringLiteral("displaylabel"));
        def.DisplayFormat = columnText(t, QStringLiteral("displayformat"));
        def.DefaultExpression = columnText(t, QStringLiteral("defaultexpression"));
        def.EditMask = columnText(t, QStringLiteral("editmask"));
        def.AlternateCapition = columnText(t, QStringLiteral("alternatecaption"));
        def.CustDisplayLabel = columnText(t, QStringLiteral("cust_displaylabel"));
        def.CustDisplayFormat = columnText(t, QStringLiteral("cust_displayformat"));
        def.CustDefaultExpression = columnText(t, QStringLiteral("cust_defaultexpression"));
        def.CustEditMask = columnText(t, QStringLiteral("cust_editmask"));
        def.CustAlternateCapition = columnText(t, QStringLiteral("cust_alternatecaption"));
        FdicFieldDef.insert(def.FieldName, def);
        t.next();
    }
    t.first();
}

void TvaqcxUtilsCustom::GetCaptionDefFromTabDef(const QString &AFieldName, QString &ACaption,
                                                QString &AAlternateCaption, QString &ADisplayFormat) const
{
    const auto it = FdicFieldDef.constFind(LowerCase(AFieldName));
    if (it == FdicFieldDef.constEnd())
        return;
    auto pick = [](QString &value, const QString &custom, const QString &standard) {
        if (!custom.isEmpty())
            value = custom;
        else if (!standard.isEmpty())
            value = standard;
    };
    pick(ACaption, it->CustDisplayLabel, it->DisplayLabel);
    pick(AAlternateCaption, it->CustAlternateCapition, it->AlternateCapition);
    pick(ADisplayFormat, it->CustDisplayFormat, it->DisplayFormat);
}

void TvaqcxUtilsCustom::CreateAllItems(GridView *AGridView)
{
    if (!AGridView || !AGridView->table() || AGridView->vaqCreateAllItems_Done)
        return;
    AGridView->vaqCreateAllItems_Done = true;
    auto trace = siMain().trackMethod(QString::fromLatin1(metaObject()->className())
                                      + QStringLiteral(".CreateAllItems ") + AGridView->objectName());
    Table &table = *AGridView->table();
    QSet<GridColumn *> hidden; // items hidden by a "***" label
    {
        ViewUpdate update(AGridView);
        for (int i = 0; i < table.fieldCount(); ++i) {
            const TableField *field = table.fieldAt(i);
            const QString name = field->fieldName();
            GridColumn *item = AGridView->columnByFieldName(name);
            if (!item) {
                item = AGridView->addColumn(AGridView->uniqueColumnName(name), name);
                item->setVisible(false);
                item->setFiltering(true);
            }
            if (field->displayLabel() != name)
                item->setCaption(field->displayLabel());

            QString caption = item->displayCaption();
            QString alternateCaption = item->alternateCaption();
            QString displayFormat;
            GetCaptionDefFromTabDef(name, caption, alternateCaption, displayFormat);
            item->setCaption(caption);
            item->setAlternateCaption(alternateCaption);

            if (isNumeric(field->dataType())) {
                if (item->repositoryItem().isEmpty() && item->properties() == GridProperties::None) {
                    if (!displayFormat.isEmpty()) {
                        item->setProperties(GridProperties::Currency);
                        item->setAlignment(Qt::AlignRight);
                        item->setDisplayFormat(displayFormat);
                        item->setEditFormat(displayFormat);
                        item->setDecimalPlaces(decimalPlacesOf(displayFormat));
                        item->setUseDisplayFormatWhenEditing(true);
                        item->setAlignLeftWhenEditing(false);
                    } else {
                        item->setProperties(GridProperties::Default);
                        item->setAlignment(Qt::AlignRight);
                    }
                }
            } else if (item->properties() != GridProperties::None && item->alignment() != Qt::AlignLeft) {
                item->setAlignment(Qt::AlignLeft);
            }

            if (field->displayLabel().startsWith(kHidden) || item->displayCaption().startsWith(kHidden)) {
                item->setVisible(false);
                item->setVisibleForCustomization(false);
                hidden.insert(item);
            }
        }
    }
    const QList<GridColumn *> items = AGridView->columns();
    for (GridColumn *item : items) {
        if (item->isVisible())
            return;
    }
    // A view left without a visible item shows its first one; "***" items stay hidden.
    for (GridColumn *item : items) {
        if (!hidden.contains(item)) {
            item->setVisible(true);
            return;
        }
    }
}

void TvaqcxUtilsCustom::DisableEditing(GridView *AGridView)
{
    if (!AGridView)
        return;
    ViewUpdate update(AGridView);
    const QList<GridColumn *> items = AGridView->columns();
    for (GridColumn *item : items)
        item->setEditing(false);
}

void TvaqcxUtilsCustom::RecordSetFocusAndVisible(GridView *AGridView, int ARecordIndex, bool ACheckGroup)
{
    Q_UNUSED(ACheckGroup)
    if (AGridView && ARecordIndex >= 0)
        AGridView->focusRecord(ARecordIndex);
}

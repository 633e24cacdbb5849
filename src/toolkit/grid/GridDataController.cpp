/*
 * Builds a view's columns from the field names of its table, or from the model's header texts when
 * the view has no table. createAllItems picks the fields and hands each one to createItemByField,
 * which adds its column hidden. Each method holds its own update scope, so the scopes nest during
 * a batch, and every beginUpdate gets its endUpdate on any way out.
 */
#include "GridDataController.h"

#include "GridView.h"

#include "log/VaqLog.h"
#include "table/Table.h"

#include <QAbstractItemModel>
#include <QGuiApplication>

namespace {
// Hourglass for the lifetime of the object, also when an exception passes.
struct WaitCursor
{
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

struct UpdateScope
{
    explicit UpdateScope(GridView *v) : view(v) { view->beginUpdate(false); }
    ~UpdateScope() { view->endUpdate(); }
    GridView *view;
};
} // namespace

void GridDataController::createAllItems(bool missingItemsOnly)
{
    QAbstractItemModel *model = m_view->tableModel();
    if (!model)
        return;
    siDevExpress().logMessage(QStringLiteral("TcxGridDBDataController.CreateAllItems GridView")
                              + m_view->objectName());
    WaitCursor cursor;
    {
        // The inner block closes this scope before the visibility check below, so the batch's
        // endUpdate has already run when the columns are read back.
        UpdateScope update(m_view);
        QStringList names;
        if (Table *t = m_view->table())
            names = t->fieldNames();
        else
            for (int c = 0; c < model->columnCount(); ++c)
                names << model->headerData(c, Qt::Horizontal, Qt::EditRole).toString();
        for (const QString &name : std::as_const(names)) {
            if (!missingItemsOnly || !m_view->columnByFieldName(name))
                createItemByField(name);
        }
    }
    const QList<GridColumn *> columns = m_view->columns();
    if (columns.isEmpty() || !columns.front()->isDataBound())
        return;
    for (GridColumn *c : columns) {
        if (c->isVisible())
            return;
    }
    // The name is compared without regard to case. If the vaqGuid column is the only one, nothing
    // is made visible.
    if (columns.front()->fieldName().toLower() != QLatin1String("vaqguid"))
        columns.front()->setVisible(true);
    else if (columns.size() > 1)
        columns.at(1)->setVisible(true);
}

GridColumn *GridDataController::createItemByField(const QString &fieldName)
{
    const QString label = m_view->fieldDisplayLabel(fieldName);
    if (label.startsWith(QLatin1String("{x}")))
        return nullptr;
    UpdateScope update(m_view);
    GridColumn *c = m_view->addColumn(m_view->uniqueColumnName(fieldName), fieldName);
    c->setVisible(false);
    c->setCaption(label);
    c->setFiltering(true);
    return c;
}

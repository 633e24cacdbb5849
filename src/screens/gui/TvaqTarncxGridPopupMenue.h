#pragma once

#include <QObject>

class GridView;
class QAction;

// The two items the header menu of a grid view gets for users who may customize:
// "Layout speichern" stores the layout of the view and then of its detail view on the server;
// "Detail View Header einblenden/ausblenden" shows or hides the detail view's band and column
// headers (the view's own headers stay). A view has at most one; it goes with the view.
class TvaqTarncxGridPopupMenue : public QObject
{
    Q_OBJECT
public:
    // The view's menu object, made and appended to its header menu on the first call.
    static TvaqTarncxGridPopupMenue *Attach(GridView *AGrid);

    QAction *LayoutSpeichernItem() const { return m_save; }
    QAction *DetailHeaderItem() const { return m_toggle; }

private:
    explicit TvaqTarncxGridPopupMenue(GridView *AGrid);
    void LayoutSpeichern();
    void DetailHeaderUmschalten();

    GridView *m_grid;
    QAction *m_save;
    QAction *m_toggle;
};

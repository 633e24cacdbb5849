#pragma once

#include <QString>
#include <QWidget>


class QCloseEvent;
class TvaqRegistry;
class QShowEvent;

// Base of every form of the client (main form, views, popups). It keeps the
// window placement per form in the registry (when a registry is set), adds
// the version to the caption on the first show (when asked) and calls
// OnFormReady from the event loop once after every show, when the form has been painted
// (or its window cannot be: minimised, or not shown by the platform within half a second).
//
// A show event that only restores the window from minimised (Qt sends those
// spontaneously) is not a show: no placement, no ready call.
class TvaqIndividualForm : public QWidget
{
    Q_OBJECT

public:
    static const QString cFormPositions;
    static const QString cWindowState;
    static const QString cTop;
    static const QString cLeft;
    static const QString cHeight;
    static const QString cWidth;

    explicit TvaqIndividualForm(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // Not owned.
    TvaqRegistry *vaqRegistry() const { return FvaqRegistry; }
    void setvaqRegistry(TvaqRegistry *registry) { FvaqRegistry = registry; }
    QString vaqFormSuffix() const { return FvaqFormSuffix; }
    void setvaqFormSuffix(const QString &suffix) { FvaqFormSuffix = suffix; }
    bool vaqShowVersionInCaption() const { return FvaqShowVersionInCaption; }
    void setvaqShowVersionInCaption(bool value) { FvaqShowVersionInCaption = value; }

    // "FormPositions\<objectName>[_<suffix>]"
    QString PlacementKey() const;

    // Widget coordinates are device independent (Qt scales them), so a form
    // works at 96 pixels per inch.
    int CurrentPPI() const { return 96; }
    int ScaleToCurrentPPI(int AValue) const { return ScaleToPPI(AValue, CurrentPPI()); }
    int ScaleTo96PPI(int AValue) const { return ScaleFromPPI(AValue, CurrentPPI()); }
    // Trunc(AValue / 96 * APPI) and Trunc(AValue / APPI * 96), division first.
    static int ScaleToPPI(int AValue, int APPI);
    static int ScaleFromPPI(int AValue, int APPI);

    // " 64-BIT" or " 32-BIT".
    static QString BitnessSuffix();

Q_SIGNALS:
    // The form's own show handling; raised before the placement is restored.
    void OnShow();
    // The form's own close handling; raised after the placement is saved.
    // A handler may ignore the event to keep the form open.
    void OnClose(QCloseEvent *event);

protected:
    // Runs from the event loop once after every show.
    virtual void OnFormReady() {}

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    void RestorePlacement();
    void SavePlacement();

private:
    // The ready step; waits for the window's first paint up to a bound.
    void WMFormReady(int waitedMs);

    QString FvaqFormSuffix;
    bool FvaqShowVersionInCaption = false;
    bool FFirstShowDone = false;
    TvaqRegistry *FvaqRegistry = nullptr;
};

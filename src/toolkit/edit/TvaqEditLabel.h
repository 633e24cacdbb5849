#pragma once

#include "vaqEditConstTypes.h"

#include <QLabel>
#include <QPointer>
#include <QString>

// The label control beside an edit: transparent, a sibling of the edit.
class TvaqEditLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TvaqEditLabel(QWidget *owner);
};

// Settings of a caption label and its placement beside the edit (oMaster). The label
// control exists only while Visible is set and an edit is known; it goes with the edit.
class TvaqCustomEditLabel
{
public:
    TvaqCustomEditLabel();
    virtual ~TvaqCustomEditLabel();
    TvaqCustomEditLabel(const TvaqCustomEditLabel &) = delete;
    TvaqCustomEditLabel &operator=(const TvaqCustomEditLabel &) = delete;

    virtual void vaqDoEnter() {}
    virtual void vaqDoExit() {}
    // Creates, fills and places the label, or frees it when not Visible.
    virtual void PaintLabel();

    void FillLabel();
    void DoEnabled(bool bEnabled);
    void DoVisibleChanged(bool AVisible);

    Qt::Alignment Alignment() const { return FAlignment; }
    void setAlignment(Qt::Alignment value);
    bool AutoSize() const { return FAutoSize; }
    void setAutoSize(bool value);
    bool Visible() const { return FVisible; }
    void setVisible(bool value);
    int Margin() const { return FMargin; }
    void setMargin(int value);
    bool EnabledWithMaster() const { return FEnabledWithMaster; }
    void setEnabledWithMaster(bool value);
    int Width() const { return FWidth; }
    void setWidth(int value);
    int FontSize() const { return FFontSize; }
    void setFontSize(int value);
    bool UseMasterStyleController() const { return FUseMasterStyleController; }
    void setUseMasterStyleController(bool value);
    TvaqcxLabelPos Position() const { return FPosition; }
    void setPosition(TvaqcxLabelPos value);
    QString Text() const { return FText; }
    void setText(const QString &value);

    TvaqEditLabel *label() const { return oLabel; }
    QWidget *master() const { return oMaster; }
    void setMaster(QWidget *master) { oMaster = master; }
    bool IsVorLabel = false;

protected:
    void freeLabel();
    int measuredWidth() const; // text width + 4 on the label's font, 0 without a label

    Qt::Alignment FAlignment = Qt::AlignLeft;
    bool FAutoSize = false;
    bool FVisible = false;
    int FMargin = 2;
    bool FEnabledWithMaster = false;
    int FWidth = 0;
    int FWidthAutoSize = 0;
    int FFontSize = 8;
    bool FUseMasterStyleController = false;
    TvaqcxLabelPos FPosition = lpLeft;
    QString FText;
    QPointer<TvaqEditLabel> oLabel;
    QPointer<QWidget> oMaster;
};

// The leading caption label of an edit ("Benutzer", "Mandant").
class TvaqVorEditLabel : public TvaqCustomEditLabel
{
public:
    TvaqVorEditLabel();

    QWidget *UseEdit() const { return FUseEdit; }
    void setUseEdit(QWidget *value) { FUseEdit = value; }

private:
    QPointer<QWidget> FUseEdit; // kept only
};

#pragma once

// The parameter objects ("cargo") handed to a view when it is shown.
//
// A cargo is shared: the view that makes it for a navigation, the view manager (current
// cargo, back-stack entries) and the shown view (its kept cargo) may hold the same object;
// it goes with its last holder. A view tests the class of the cargo it expects with
// std::dynamic_pointer_cast; any other class (the manager's default cargo after a back
// navigation) means nothing new to load for most views.
//
// Model references are QPointers to forward-declared models: never owners, and a freed
// model reads back as nullptr. Only code that includes the model's header assigns or reads
// them (QPointer<T> converts T* only where T is complete).

#include "types/vaqLagerConstTypes.h"

#include <QPointer>
#include <QString>

#include <memory>

class TvaqTarnModelBelege;

class TvaqTarnCargoParms
{
public:
    TvaqTarnCargoParms() = default;
    virtual ~TvaqTarnCargoParms();
    TvaqTarnCargoParms(const TvaqTarnCargoParms &) = delete;
    TvaqTarnCargoParms &operator=(const TvaqTarnCargoParms &) = delete;

    // A grid record number the target view is asked to restore (stock screens).
    int SaveRecordNo = 0;
    // Set by the view manager on every show: true when shown by a back navigation.
    bool NavigationZurueck = false;
};

using TvaqTarnCargoParmsPtr = std::shared_ptr<TvaqTarnCargoParms>;

// Main menu: fill the client list and load the master data.
class TvaqTarnCargoParamsHauptmenue : public TvaqTarnCargoParms
{
public:
    bool LoadMandanten = false;
};

// Positions views.
class TvaqTarnCargoParamsPositionen : public TvaqTarnCargoParms
{
public:
    QPointer<TvaqTarnModelBelege> BelegeModel;
};

// Shipping articles.
class TvaqTarnCargoParamsVersandArtikel : public TvaqTarnCargoParms
{
public:
    QPointer<TvaqTarnModelBelege> BelegeModel;
};

// Document head.
class TvaqTarnCargoParamsKopfDaten : public TvaqTarnCargoParms
{
public:
    QPointer<TvaqTarnModelBelege> BelegeModel;
};

// Picking detail.
class TvaqTarnCargoParamsKommissionierenDetail : public TvaqTarnCargoParms
{
public:
    bool DoFinishAfterPost = false;
    QString ArtNr;
    QString PosGuid;
    int LzrIdNr = 0; // 0: none
    QPointer<TvaqTarnModelBelege> BelegeModel;
    TvaqLbPosTyp PosDatenTyp = TvaqLbPosTyp::ptNone;
};

// Goods-receipt detail.
class TvaqTarnCargoParamsWareneingangDetail : public TvaqTarnCargoParms
{
public:
    QPointer<TvaqTarnModelBelege> BelegeModel;
};

// Files of a business case.
class TvaqTarnCargoParamsDvwGefall : public TvaqTarnCargoParms
{
public:
    QString GfKreis;
    QString GfNr;
    int DakId = 0;
};

// Files of an article.
class TvaqTarnCargoParamsDvwArtikel : public TvaqTarnCargoParms
{
public:
    QString ArtNr;
};

// Transfer detail.
class TvaqTarnCargoParmsUmbuchenDetail : public TvaqTarnCargoParms
{
public:
    QString ArtNr;
    int LbsIdnr = 0;
    int LpIdnr = 0;
};

// Stock overview.
class TvaqTarnCargoParamsLagerUebersicht : public TvaqTarnCargoParms
{
public:
    bool ClearEingabe = false;
    QString ArtNr;
    int NotLoIdNr = -1;
    QString CustomInfo1;
    QString CustomInfo2;
    QString CustomInfo3;
    int ZuLpIdNr = 0;
};

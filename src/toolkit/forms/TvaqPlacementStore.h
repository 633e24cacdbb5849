#pragma once

#include <QString>

// Where a form keeps its placement: integer values below key paths relative
// to a root ("FormPositions\FormMain"), as the registry object offers them.
class TvaqPlacementStore
{
public:
    virtual ~TvaqPlacementStore() = default;
    // Makes sure the key exists below the root.
    virtual void VaqExpandRegPath(const QString &ASubPath) = 0;
    virtual int vaqReadInteger(const QString &APfad, const QString &AKey, int ADefault) = 0;
    virtual void vaqWriteInteger(const QString &APfad, const QString &AKey, int AValue) = 0;
};

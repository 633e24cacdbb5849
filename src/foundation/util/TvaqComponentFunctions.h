#pragma once

#include <QObject>
#include <QString>

// Helpers on objects and their owner chain (the parent chain here).
class TvaqComponentFunctions
{
public:
    TvaqComponentFunctions() = delete;

    // ABaseName followed by the first number from 1 for which neither
    // AComponent nor any object up its parent chain has a direct child of
    // that name; ABaseName + "1" for nullptr.
    static QString UniqueName(const QObject *AComponent, const QString &ABaseName);
};

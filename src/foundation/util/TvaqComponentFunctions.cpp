#include "TvaqComponentFunctions.h"

namespace {

bool nameTaken(const QObject *component, const QString &name)
{
    for (const QObject *owner = component; owner; owner = owner->parent()) {
        for (const QObject *child : owner->children()) {
            if (child->objectName().compare(name, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

} // namespace

QString TvaqComponentFunctions::UniqueName(const QObject *AComponent, const QString &ABaseName)
{
    for (int i = 1;; ++i) {
        const QString name = ABaseName + QString::number(i);
        if (!AComponent || !nameTaken(AComponent, name))
            return name;
    }
}

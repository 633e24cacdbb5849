#pragma once

#include <QPointer>

class TvaqTarnAppl;

// The one shared instance of a model class that the main menu creates and the main form frees:
// Create makes it without owner on the first call and returns the existing one later, Get gives
// it (nullptr before creation and after release), Free clears the reference and then frees the
// model (a second call does nothing).
template<class TModel>
class TTarnSharedModel
{
public:
    static TModel *Create(TvaqTarnAppl *AvaqTarnAppl)
    {
        if (!instance())
            instance() = new TModel(nullptr, AvaqTarnAppl);
        return instance();
    }
    static TModel *Get() { return instance(); }
    static void Free()
    {
        TModel *model = instance();
        instance() = nullptr;
        delete model;
    }

private:
    static QPointer<TModel> &instance()
    {
        static QPointer<TModel> model;
        return model;
    }
};

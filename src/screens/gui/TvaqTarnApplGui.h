#pragma once

#include "core/base/TvaqTarnAppl.h"

#include <QStringList>

#include <memory>

class TvaqTarnGuiUtils;

// The screen side's application object: the core services of TvaqTarnAppl plus the CSS rules
// of the HTML labels and the GUI utilities. The main form makes the one instance first
// (CreateTarnApplGui) and frees it last (FreeTarnApplGui); views and frames get it through
// their constructors, the rest through GetTarnApplGui(). Main thread only.
class TvaqTarnApplGui : public TvaqTarnAppl
{
public:
    TvaqTarnApplGui();
    // Frees the GUI utilities, then the style rules, then the core services.
    ~TvaqTarnApplGui() override;

    // Made on the first read; the same object afterwards.
    TvaqTarnGuiUtils *GuiUtils();
    // The rules for the HTML labels of the information panes: "p{font-size:20px;}".
    const QStringList &HtmlStyles() const { return FHtmlStyles; }

private:
    QStringList FHtmlStyles;
    std::unique_ptr<TvaqTarnGuiUtils> FGuiUtils;
};

// The global GUI application object; null before CreateTarnApplGui and from the start of
// FreeTarnApplGui.
TvaqTarnApplGui *GetTarnApplGui();
// Makes the global object (one that exists already stays) and returns it.
TvaqTarnApplGui *CreateTarnApplGui();
// Clears the global reference, then frees the object.
void FreeTarnApplGui();

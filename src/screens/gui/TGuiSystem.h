#pragma once

#include "TvaqTarnEditStyle.h"
#include "TvaqTarnImageList.h"
#include "toolkit/grid/GridTypes.h"

#include <QObject>
#include <QTranslator>

// What every screen draws with: the skin, Qt's German texts, the edit styles, the grid styles
// and the three image lists. One instance exists from after the QApplication until after
// the main form is gone; GuiSystem() reaches it.
//
//     QApplication app(argc, argv);
//     TGuiSystem guiSystem;                         // skin and German texts loaded
//     GuiSystem()->ecs_Groß_Schwarz.apply(lblStatus);
//     view->setContentStyle(GuiSystem()->st_Row_SubPos);
//     button->setIcon(GuiSystem()->Img32.icon(2));
//
// Pictures by index (Img16, Img32 and Img64 alike unless noted):
//   0 arrow left (back)   1 arrow right   2 mark complete (Img32: check)   3 delete
//   4 flag green   5 flag purple (Img32: flag outline, unchecked)   6 flag red   7 flag yellow
//   8 search   9 note   10 warning   11 high importance   12 question   13 add
//   14 product group   15 track changes   16 reject   17 group header   18 finish merge
//   19 print
class TGuiSystem : public QObject
{
    Q_OBJECT
public:
    // Builds the styles and image lists, makes cxDefaultEditStyleController1's font the
    // default of every edit, then loads the skin and the German texts.
    TGuiSystem();
    ~TGuiSystem() override;

    // Edit styles, Segoe UI in pixel heights at 96 dpi.
    const TvaqTarnEditStyle esc_Header;          // 27 px bold, window text
    const TvaqTarnEditStyle esc_HeaderSub;       // 20 px
    const TvaqTarnEditStyle ecs_Groß_Schwarz;    // 27 px, window text
    const TvaqTarnEditStyle ecs_Groß_Weiß;       // 27 px, white
    const TvaqTarnEditStyle ecs_Normal_Schwarz;  // 21 px, window text
    // 16 px; the default font of every line, spin, combo and text edit (taking effect when
    // the widget is polished; a style applied to the widget wins).
    const TvaqTarnEditStyle cxDefaultEditStyleController1;

    // Grid styles (GridView::setContentStyle, GridColumn::setContentStyle).
    const GridStyle st_Content_2Zeilen; // 24 px
    const GridStyle st_Content_Bold;    // 16 px bold
    const GridStyle st_Row_SubPos;      // 24 px on cream, RGB(255, 251, 240)

    const TvaqTarnImageList Img16;
    const TvaqTarnImageList Img32;
    const TvaqTarnImageList Img64;

    // The Qt style sheet in "vaqErpSkins.skinres" beside the executable becomes the
    // application's style sheet. Without the file nothing changes; a file that cannot be read
    // as text is logged as a warning and the look stays as it was.
    void LoadSkin();
    // Installs Qt's German texts (qtbase_de.qm from Qt's translations folder, else from
    // "translations" beside the executable) and makes German the default locale. A missing
    // file is logged; Qt then keeps its English texts.
    void LoadDevExpressLanguage();

    static QString SkinFilePath();
    bool languageLoaded() const { return !m_translator.isEmpty(); }

private:
    QTranslator m_translator;
};

// The one TGuiSystem; null while none exists.
TGuiSystem *GuiSystem();

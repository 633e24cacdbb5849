#pragma once

#include <QModelIndex>
#include <QVariant>

#include <vector>

class GridColumn;
class GridView;
class QAbstractItemModel;
class Table;

// What measuring texts has cost, summed over every grid view of the process.
struct GridMeasuring
{
    qint64 nanoseconds = 0;    // measuring rows: all of them, or new and changed ones
    qint64 cpuNanoseconds = 0; // the same in the thread's processor time (0 where not known)
    qint64 passes = 0;         // measurings of all rows
    qint64 measuredCells = 0; // cells whose text was formatted and measured
    qint64 shapedTexts = 0;   // texts laid out for their width (each distinct text once per font)
};

// The widths of a view's sections. A section never gets less than it needs: the widest text
// of its whole-text columns (measured over all rows, detail rows too), its images and
// buttons, the captions of these columns. With auto width the sections share the view's width
// in proportion to their stored widths; a section that would get less than it needs gets its
// need first and the others share the rest. A section of whole texts and glyphs only gets
// just its need while sections of other texts (descriptions) take the rest. Sections that
// hold their width keep it (at least their need). When the needs alone are wider than the
// view, the view scrolls: a whole text is never cut.
//
// Measuring costs what changed: every cell keeps the value it was measured for and its
// width, so rows measured again after a rebuild only read their values (not even that while
// the source models have signalled no change); a value equal to the one measured last in its
// column takes that width unformatted; a text is shaped once per font, and not at all
// while an upper bound of its width (see FontWidths) shows that it cannot be the widest. A
// pattern view measures nothing: its master measures the detail rows it shows.
class GridSizing
{
public:
    explicit GridSizing(GridView *view);
    ~GridSizing();

    // Texts, fonts or columns changed as a whole: measure all rows again when next asked,
    // forgetting what the cells measured.
    void invalidate();
    // The rows were built again (new order, groups, reset): measure them when next asked;
    // cells whose values are unchanged keep their width.
    void rebuilt() { m_measured = false; }
    // Rows first to last under parent (and their detail rows) are new or changed; true when a
    // section needs more than before.
    bool rowsChanged(const QModelIndex &parent, int first, int last);

    // What the section needs (see above).
    int need(int section);
    // The width of each of the view's count sections.
    std::vector<int> widths(int count);

    static GridMeasuring measuring();

    class FontWidths;

private:
    // The cells of one view's rows (the view's own data rows, or the pattern's detail rows):
    // its whole-text columns and, per source row and column, the value measured and its width.
    struct Level
    {
        struct Column
        {
            GridColumn *column = nullptr;
            int section = 0;
            int source = -1; // the source model's column
            int lines = 1;
            bool operator==(const Column &) const = default;
        };
        struct Cell
        {
            QVariant value;
            int width = 0;
            qint8 parity = -1; // -1: not measured
            bool exact = false; // false: width is an upper bound, no more than the need was
        };
        const GridView *view = nullptr;
        QAbstractItemModel *source = nullptr;
        const Table *table = nullptr; // the source model's table: values read without the model
        std::vector<Column> columns;    // by section
        std::vector<FontWidths *> fonts; // per section: odd rows, even rows
        bool byParity = false;          // odd and even rows have fonts of their own
        std::vector<Cell> cells;        // source row * columns + column
        // The source's count of changes when every cell was last checked against its value;
        // while it stays, cells measured in the same font are taken as they are.
        quint64 checked = ~quint64(0);
        bool unchanged = false;
        // Per column and parity, the cell measured last in this measuring: a cell of the same
        // value takes its width without its text being formatted again (cNone: none yet).
        std::vector<size_t> lastMeasured;
    };
    static constexpr size_t cNone = ~size_t(0);

    void prepare();
    void prepareLevel(Level &level, const GridView *view, QAbstractItemModel *source);
    // Whether every value of the level's table is where its source model says.
    static bool settled(const Level &level);
    void measureAll();
    bool measureRows(const QModelIndex &parent, int first, int last, int depth);
    bool measureCells(const QModelIndex &index, int depth);
    void measureCell(Level &level, Level::Cell &cell, const Level::Column &column, FontWidths *font,
                     int limit);
    bool hasWholeText() const;
    // Every column of the section shows whole texts or glyphs.
    bool sizedByContent(int section) const;

    // A cell that keeps a bound of its width, to be checked against the widest text of all rows.
    struct Pending
    {
        Level *level;
        size_t cell;
        int section;
        int margins;
        FontWidths *font;
    };

    GridView *m_view;
    bool m_measured = false;
    bool m_collecting = false; // measuring all rows: bounds wait in m_pending
    std::vector<Pending> m_pending;
    Level m_rows;
    Level m_details;
    // Per section: the widest whole text with its margins; in the first section with the
    // indentation of the row's level (without the root decoration).
    std::vector<int> m_textNeeds;
};

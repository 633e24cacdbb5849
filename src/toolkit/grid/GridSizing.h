#pragma once

#include <QModelIndex>

#include <vector>

class GridView;

// The widths of a view's sections. A section never gets less than it needs: the widest text
// of its whole-text columns (measured over all rows, detail rows too), its images and
// buttons, the captions of these columns. With auto width the sections share the view's width
// in proportion to their stored widths; a section that would get less than it needs gets its
// need first and the others share the rest. A section of whole texts and glyphs only gets
// just its need while sections of other texts (descriptions) take the rest. Sections that
// hold their width keep it (at least their need). When the needs alone are wider than the
// view, the view scrolls: a whole text is never cut.
class GridSizing
{
public:
    explicit GridSizing(GridView *view) : m_view(view) {}

    // Texts, fonts, columns or rows changed as a whole: measure all rows again when next asked.
    void invalidate() { m_measured = false; }
    // Rows first to last under parent (and their detail rows) are new or changed; true when a
    // section needs more than before.
    bool rowsChanged(const QModelIndex &parent, int first, int last);

    // What the section needs (see above).
    int need(int section);
    // The width of each of the view's count sections.
    std::vector<int> widths(int count);

private:
    void measureAll();
    bool measureRows(const QModelIndex &parent, int first, int last, int depth);
    bool measureCells(const QModelIndex &index, int depth);
    bool hasWholeText() const;
    // Every column of the section shows whole texts or glyphs.
    bool sizedByContent(int section) const;

    GridView *m_view;
    bool m_measured = false;
    // Per section: the widest whole text with its margins; in the first section with the
    // indentation of the row's level (without the root decoration).
    std::vector<int> m_textNeeds;
};

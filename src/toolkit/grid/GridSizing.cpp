#include "GridSizing.h"

#include "GridDelegate.h"
#include "GridHeader.h"
#include "GridModel.h"
#include "GridView.h"

#include "table/Table.h"
#include "table/TableItemModel.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QHash>
#include <QStyle>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#ifdef Q_OS_UNIX
#include <time.h>
#endif

namespace {

GridMeasuring g_measuring;

bool isGlyph(const GridColumn *c)
{
    return c->properties() == GridProperties::ImageComboBox || c->properties() == GridProperties::ButtonEdit;
}

// The same value shows the same text: same type and equal (numbers bit for bit).
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.metaType() != b.metaType() || a.isNull() != b.isNull())
        return false;
    switch (a.typeId()) {
    case QMetaType::QString:
        return *static_cast<const QString *>(a.constData()) == *static_cast<const QString *>(b.constData());
    case QMetaType::Double:
        return std::memcmp(a.constData(), b.constData(), sizeof(double)) == 0;
    case QMetaType::Int:
        return *static_cast<const int *>(a.constData()) == *static_cast<const int *>(b.constData());
    case QMetaType::LongLong:
        return *static_cast<const qlonglong *>(a.constData()) == *static_cast<const qlonglong *>(b.constData());
    default:
        return a == b;
    }
}

qint64 threadTime()
{
#ifdef Q_OS_UNIX
    timespec t{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) == 0)
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
#endif
    return 0;
}

class TimeSpent
{
public:
    TimeSpent() : m_cpu(threadTime()) { m_timer.start(); }
    ~TimeSpent()
    {
        g_measuring.nanoseconds += m_timer.nsecsElapsed();
        g_measuring.cpuNanoseconds += threadTime() - m_cpu;
    }

private:
    QElapsedTimer m_timer;
    qint64 m_cpu;
};

} // namespace

// The widths of texts in one font, for every view of the process: each distinct text is
// shaped once. A text not shaped yet whose upper bound (its length times the advance of its
// widest character) is no more than a limit is not shaped at all: it cannot be wider than
// the widest text so far. Bounds are taken only for texts of Latin-1 characters that are not
// controls, whose shaped width is no more than the sum of their advances (kerning pulls such
// glyphs together, ligatures join them); other texts (tabs, other scripts, combining marks)
// are always shaped.
class GridSizing::FontWidths
{
public:
    static FontWidths *of(const QFont &font)
    {
        // Never freed: fonts must not outlive the application's font database at exit.
        static auto *fonts = new std::vector<FontWidths *>;
        for (FontWidths *f : *fonts) {
            if (f->m_font == font)
                return f;
        }
        fonts->push_back(new FontWidths(font));
        return fonts->back();
    }

    // The text's width; while it is not known, its upper bound when that is no more than
    // limit (exact false).
    int width(const QString &text, int limit, bool &exact)
    {
        exact = true;
        if (text.isEmpty())
            return 0;
        if (const auto it = m_widths.constFind(text); it != m_widths.constEnd())
            return it.value();
        if (limit >= 0) {
            const int b = bound(text);
            if (b >= 0 && b <= limit) {
                exact = false;
                return b;
            }
        }
        if (m_widths.size() >= cMaxTexts)
            m_widths.clear();
        const int w = m_metrics.horizontalAdvance(text);
        ++g_measuring.shapedTexts;
        m_widths.insert(text, w);
        return w;
    }
    int width(const QString &text)
    {
        bool exact = true;
        return width(text, -1, exact);
    }

private:
    static constexpr qsizetype cMaxTexts = 200000;

    explicit FontWidths(const QFont &font) : m_font(font), m_metrics(font), m_metricsF(font)
    {
        m_advances.fill(-1);
    }

    // -1: no bound for this text.
    int bound(const QString &text)
    {
        int widest = 0;
        for (const QChar ch : text) {
            const char16_t c = ch.unicode();
            if (c < 0x20 || (c >= 0x7f && c < 0xa0) || c > 0xff)
                return -1;
            qint16 &advance = m_advances[c];
            if (advance < 0)
                advance = qint16(std::ceil(m_metricsF.horizontalAdvance(ch)));
            widest = std::max(widest, int(advance));
        }
        return widest * int(text.size());
    }

    QFont m_font;
    QFontMetrics m_metrics;
    QFontMetricsF m_metricsF;
    std::array<qint16, 256> m_advances;
    QHash<QString, int> m_widths;
};

GridSizing::GridSizing(GridView *view) : m_view(view)
{
}

GridSizing::~GridSizing() = default;

GridMeasuring GridSizing::measuring()
{
    return g_measuring;
}

void GridSizing::invalidate()
{
    m_measured = false;
    m_rows.cells.clear();
    m_details.cells.clear();
}

bool GridSizing::hasWholeText() const
{
    for (const GridView *v : {m_view, m_view->patternView()}) {
        if (!v)
            continue;
        for (const auto &section : v->sections()) {
            for (const GridColumn *c : section) {
                if (c->wholeText() && !isGlyph(c))
                    return true;
            }
        }
    }
    return false;
}

void GridSizing::prepare()
{
    const GridModel *m = m_view->gridModel();
    prepareLevel(m_rows, m_view, m->sourceModel());
    const GridView *pattern = m_view->patternView();
    prepareLevel(m_details, pattern, pattern ? m->detailSourceModel() : nullptr);
}

// The level's columns and fonts as they are now; the cells measured before stay while these
// are the same (a cell's value tells whether its text is).
void GridSizing::prepareLevel(Level &level, const GridView *view, QAbstractItemModel *source)
{
    std::vector<Level::Column> columns;
    std::vector<FontWidths *> fonts;
    bool byParity = false;
    if (view && source) {
        const int count = std::min({int(view->sections().size()), int(m_textNeeds.size()),
                                    m_view->gridModel()->columnCount()});
        fonts.assign(size_t(2 * count), nullptr);
        for (int s = 0; s < count; ++s) {
            bool any = false;
            for (GridColumn *c : view->sections()[size_t(s)]) {
                const int sourceColumn = c->wholeText() && !isGlyph(c) ? c->sourceColumn() : -1;
                if (sourceColumn < 0)
                    continue;
                columns.push_back({c, s, sourceColumn, c->lineCount()});
                any = true;
            }
            if (!any)
                continue;
            // The font the delegate paints the cell with, in odd and in even rows.
            for (int parity : {0, 1}) {
                const QVariant font = GridModel::cellStyle(view, s, parity, Qt::FontRole);
                fonts[size_t(2 * s + parity)] = FontWidths::of(font.isValid() ? font.value<QFont>() : m_view->font());
            }
            byParity = byParity || fonts[size_t(2 * s)] != fonts[size_t(2 * s + 1)];
        }
    }
    if (level.view != view || level.source != source || level.columns != columns || level.fonts != fonts)
        level.cells.clear();
    level.view = view;
    level.source = source;
    const auto *tableModel = qobject_cast<const TableItemModel *>(source);
    level.table = tableModel ? tableModel->table() : nullptr;
    level.columns = std::move(columns);
    level.fonts = std::move(fonts);
    level.byParity = byParity;
    if (source && !level.columns.empty())
        level.cells.resize(size_t(source->rowCount()) * level.columns.size());
    else
        level.cells.clear();
    level.lastMeasured.assign(2 * level.columns.size(), cNone);
}

bool GridSizing::settled(const Level &level)
{
    return !level.table || (level.table->state() == TableState::Browse && !level.table->controlsDisabled());
}

void GridSizing::measureAll()
{
    m_textNeeds.assign(m_view->sections().size(), 0);
    const GridModel *m = m_view->gridModel();
    // A pending rebuild: the rows are measured once they are built. A pattern's own rows are
    // shown by its master only.
    if (m->isDirty())
        return;
    m_measured = true;
    if (m_view->masterView() || !hasWholeText())
        return;
    const TimeSpent spent;
    ++g_measuring.passes;
    prepare();
    // Cells that keep a bound wait until the widest text of every row is known: most of them
    // then need no shaping.
    m_pending.clear();
    const quint64 changes[] = {m->sourceChanges(), m->detailChanges()};
    Level *levels[] = {&m_rows, &m_details};
    bool settledBefore[2];
    for (int i : {0, 1}) {
        settledBefore[i] = settled(*levels[i]);
        levels[i]->unchanged = settledBefore[i] && levels[i]->checked == changes[i];
    }
    m_collecting = true;
    measureRows(QModelIndex(), 0, m->rowCount() - 1, 0);
    m_collecting = false;
    for (int i : {0, 1}) {
        levels[i]->unchanged = false;
        // Values of a row being edited, or of a table whose observers hear nothing yet, may
        // change unheard: checked again next time.
        levels[i]->checked = settledBefore[i] && settled(*levels[i]) ? changes[i] : ~quint64(0);
    }
    for (const Pending &p : m_pending) {
        Level::Cell &cell = p.level->cells[p.cell];
        int &need = m_textNeeds[size_t(p.section)];
        if (cell.width + p.margins <= need)
            continue;
        const size_t count = p.level->columns.size();
        const Level::Column &column = p.level->columns[p.cell % count];
        measureCell(*p.level, cell, column, p.font, need - p.margins);
        need = std::max(need, cell.width + p.margins);
    }
    m_pending.clear();
}

bool GridSizing::rowsChanged(const QModelIndex &parent, int first, int last)
{
    if (!m_measured)
        return true;
    if (!hasWholeText() || m_view->masterView())
        return false;
    const TimeSpent spent;
    prepare();
    int depth = 0;
    for (QModelIndex p = parent; p.isValid(); p = p.parent())
        ++depth;
    return measureRows(parent, first, last, depth);
}

bool GridSizing::measureRows(const QModelIndex &parent, int first, int last, int depth)
{
    const GridModel *m = m_view->gridModel();
    bool grew = false;
    for (int r = first; r <= last; ++r) {
        const QModelIndex row = m->index(r, 0, parent);
        const GridModel::NodeKind kind = m->kind(row);
        if (kind == GridModel::NodeKind::Data || kind == GridModel::NodeKind::Detail)
            grew = measureCells(row, depth) || grew;
        if (const int children = m->rowCount(row); children > 0)
            grew = measureRows(row, 0, children - 1, depth + 1) || grew;
    }
    return grew;
}

// A cell is measured again only when its value or font changed, or when the bound it keeps
// no longer shows that it is not the widest.
bool GridSizing::measureCells(const QModelIndex &index, int depth)
{
    const GridModel *m = m_view->gridModel();
    Level &level = m->kind(index) == GridModel::NodeKind::Detail ? m_details : m_rows;
    const int row = m->sourceRow(index);
    const size_t count = level.columns.size();
    if (row < 0 || count == 0 || !level.source)
        return false;
    const size_t first = size_t(row) * count;
    if (first + count > level.cells.size())
        level.cells.resize(first + count);
    const qint8 parity = level.byParity ? qint8(index.row() % 2) : 0;
    bool grew = false;
    for (size_t j = 0; j < count;) {
        const int s = level.columns[j].section;
        // One pixel more: the cut of a text is decided on fractional widths.
        const int margins = 2 * GridDelegate::cTextMargin + 1 + (s == 0 ? m_view->indentation() * depth : 0);
        int &need = m_textNeeds[size_t(s)];
        const int limit = need - margins; // no wider than this: the need stays
        FontWidths *font = level.fonts[size_t(2 * s + parity)];
        int widest = 0;
        for (; j < count && level.columns[j].section == s; ++j) {
            const Level::Column &column = level.columns[j];
            Level::Cell &cell = level.cells[first + j];
            // Unchanged cells are taken as measured, without reading their values when the
            // source has signalled nothing since they were all checked.
            bool same = level.unchanged && cell.parity == parity;
            if (!same) {
                QVariant value = level.table ? level.table->valueAt(row, column.source)
                                             : level.source->data(level.source->index(row, column.source),
                                                                  GridModel::ValueRole);
                same = cell.parity == parity && sameValue(cell.value, value);
                if (!same) {
                    cell.value = std::move(value);
                    cell.parity = parity;
                    size_t &last = level.lastMeasured[2 * j + size_t(parity)];
                    if (last != cNone && sameValue(level.cells[last].value, cell.value)) {
                        cell.width = level.cells[last].width;
                        cell.exact = level.cells[last].exact;
                    } else {
                        measureCell(level, cell, column, font, limit);
                        last = first + j;
                    }
                }
            }
            if (same && !cell.exact && cell.width > limit && !m_collecting)
                measureCell(level, cell, column, font, limit);
            if (!cell.exact && m_collecting)
                m_pending.push_back({&level, first + j, s, margins, font});
            else
                widest = std::max(widest, cell.width);
        }
        if (widest > 0 && widest + margins > need) {
            need = widest + margins;
            grew = true;
        }
    }
    return grew;
}

void GridSizing::measureCell(Level &level, Level::Cell &cell, const Level::Column &column, FontWidths *font,
                             int limit)
{
    ++g_measuring.measuredCells;
    cell.width = 0;
    cell.exact = true;
    const QString text = level.view->displayText(column.column, cell.value);
    if (text.isEmpty())
        return;
    for (const QString &line : GridDelegate::textLines(text, column.lines)) {
        bool exact = true;
        cell.width = std::max(cell.width, font->width(line, limit, exact));
        cell.exact = cell.exact && exact;
    }
}

bool GridSizing::sizedByContent(int section) const
{
    for (const GridView *v : {m_view, m_view->patternView()}) {
        if (!v || section >= int(v->sections().size()))
            continue;
        for (const GridColumn *c : v->sections()[size_t(section)]) {
            if (!c->wholeText() && !isGlyph(c))
                return false;
        }
    }
    return true;
}

int GridSizing::need(int section)
{
    if (!m_measured)
        measureAll();
    const auto &sections = m_view->sections();
    if (section < 0 || section >= int(sections.size()))
        return 0;
    int need = section < int(m_textNeeds.size()) ? m_textNeeds[size_t(section)] : 0;
    // The first section holds the tree: its cells are indented by their row's level.
    const int rootIndent = m_view->rootIsDecorated() ? m_view->indentation() : 0;
    const int groupLevels = int(m_view->groupColumns().size());
    if (section == 0 && need > 0)
        need += rootIndent;

    const int lineHeight = m_view->gridDelegate()->lineHeight(m_view);
    const GridHeader *header = m_view->gridHeader();
    const int headerMargin = 2 * m_view->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 2;
    FontWidths *captions = FontWidths::of(header->font());
    const auto columnsNeed = [&](const GridView *v, bool withCaptions, int level) {
        if (!v || section >= int(v->sections().size()))
            return;
        const int indent = section == 0 ? rootIndent + level * m_view->indentation() : 0;
        for (const GridColumn *c : v->sections()[size_t(section)]) {
            const int box = lineHeight * c->lineCount();
            if (c->properties() == GridProperties::ImageComboBox) {
                need = std::max(need, indent + std::min(box - 4, 32) + 8);
            } else if (c->properties() == GridProperties::ButtonEdit) {
                int button = std::min(box - 8, 32) + 16;
                if (!c->buttonsOnly() && c->action())
                    button += FontWidths::of(v->font())->width(c->action()->text().remove(u'&')) + 8;
                need = std::max(need, indent + button);
            }
            // The caption says what a whole text or a glyph is.
            if (withCaptions && (c->wholeText() || isGlyph(c)))
                need = std::max(need, captions->width(c->displayCaption()) + headerMargin);
        }
    };
    columnsNeed(m_view, m_view->columnHeaderVisible(), groupLevels);
    columnsNeed(m_view->patternView(), false, groupLevels + 1);
    return need;
}

std::vector<int> GridSizing::widths(int count)
{
    const auto &sections = m_view->sections();
    const size_t n = size_t(std::clamp(count, 0, int(sections.size())));
    std::vector<int> stored(n, 0), needs(n, 0), result(n, 0);
    std::vector<bool> held(n, false);
    int heldTotal = 0;
    for (size_t i = 0; i < n; ++i) {
        for (const GridColumn *c : sections[i])
            stored[i] = std::max(stored[i], c->width());
        needs[i] = need(int(i));
        held[i] = m_view->sectionHoldsWidth(int(i));
        result[i] = std::max(stored[i], needs[i]);
        if (held[i])
            heldTotal += result[i];
    }
    int available = m_view->viewport()->width() - heldTotal;
    if (!m_view->columnAutoWidth() || available <= 0)
        return result;

    // Sections of whole texts and glyphs only get what they need when others (descriptions)
    // can take the rest; otherwise all share.
    std::vector<bool> atNeed(n, false);
    std::vector<bool> byContent(n, false);
    bool othersShare = false;
    for (size_t i = 0; i < n; ++i) {
        if (held[i])
            continue;
        byContent[i] = sizedByContent(int(i));
        othersShare = othersShare || !byContent[i];
    }
    if (othersShare)
        atNeed = byContent;

    // Shares in proportion to the stored widths; a section whose share is below its need gets
    // its need, and the others share again what is left.
    for (bool again = true; again;) {
        again = false;
        qint64 rest = available, weight = 0;
        for (size_t i = 0; i < n; ++i) {
            if (held[i])
                continue;
            if (atNeed[i])
                rest -= needs[i];
            else
                weight += stored[i];
        }
        for (size_t i = 0; i < n; ++i) {
            if (held[i] || atNeed[i])
                continue;
            const int share = weight > 0 && rest > 0 ? int(stored[i] * rest / weight) : 0;
            if (share < needs[i]) {
                atNeed[i] = true;
                again = true;
            }
            result[i] = share;
        }
    }
    for (size_t i = 0; i < n; ++i) {
        if (atNeed[i])
            result[i] = needs[i];
    }
    return result;
}

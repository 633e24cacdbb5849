#include "GridSizing.h"

#include "GridDelegate.h"
#include "GridHeader.h"
#include "GridModel.h"
#include "GridView.h"

#include <QStyle>

#include <algorithm>
#include <optional>

namespace {

bool isGlyph(const GridColumn *c)
{
    return c->properties() == GridProperties::ImageComboBox || c->properties() == GridProperties::ButtonEdit;
}

} // namespace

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

void GridSizing::measureAll()
{
    m_textNeeds.assign(m_view->sections().size(), 0);
    const GridModel *m = m_view->gridModel();
    // A pending rebuild: the rows are measured once they are built.
    if (m->isDirty())
        return;
    m_measured = true;
    if (hasWholeText())
        measureRows(QModelIndex(), 0, m->rowCount() - 1, 0);
}

bool GridSizing::rowsChanged(const QModelIndex &parent, int first, int last)
{
    if (!m_measured)
        return true;
    if (!hasWholeText())
        return false;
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

bool GridSizing::measureCells(const QModelIndex &index, int depth)
{
    const GridModel *m = m_view->gridModel();
    const int count = std::min(m->columnCount(), int(m_textNeeds.size()));
    bool grew = false;
    for (int s = 0; s < count; ++s) {
        const QModelIndex cell = index.siblingAtColumn(s);
        const auto *cols = m->columnsAt(cell);
        if (!cols)
            continue;
        const GridView *v = m->viewAt(cell);
        std::optional<QFontMetrics> metrics;
        int widest = 0;
        for (GridColumn *c : *cols) {
            if (!c->wholeText() || isGlyph(c))
                continue;
            if (!metrics) {
                // The font the delegate paints the cell with.
                const QVariant font = m->data(cell, Qt::FontRole);
                metrics.emplace(font.isValid() ? font.value<QFont>() : m_view->font());
            }
            for (const QString &line : GridDelegate::textLines(v->displayText(c, m->value(cell, c)), c->lineCount()))
                widest = std::max(widest, metrics->horizontalAdvance(line));
        }
        if (widest == 0)
            continue;
        // One pixel more: the cut of a text is decided on fractional widths.
        widest += 2 * GridDelegate::cTextMargin + 1 + (s == 0 ? m_view->indentation() * depth : 0);
        if (widest > m_textNeeds[size_t(s)]) {
            m_textNeeds[size_t(s)] = widest;
            grew = true;
        }
    }
    return grew;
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
    const auto columnsNeed = [&](const GridView *v, bool captions, int level) {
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
                    button += v->fontMetrics().horizontalAdvance(c->action()->text().remove(u'&')) + 8;
                need = std::max(need, indent + button);
            }
            // The caption says what a whole text or a glyph is.
            if (captions && (c->wholeText() || isGlyph(c)))
                need = std::max(need, header->fontMetrics().horizontalAdvance(c->displayCaption()) + headerMargin);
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

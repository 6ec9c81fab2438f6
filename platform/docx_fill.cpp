/*
 * Fills the main part in place: it writes bookmark texts, splits a bookmarked table cell into
 * rows, and writes and reads table cells. Bookmark look-ups go through findBookmarkStart, which
 * searches in document order for the first few calls after a change and then builds a name index.
 * Table rows come from rowsOf, which caches each table's rows; splitCell erases its table's entry
 * after adding rows. Edits that remove content note the bookmark marks in it with noteMarks and
 * end with dropOrphanBookmarks, which also drops the name index. New text enters through makeRun,
 * which first drops characters XML 1.0 cannot hold.
 */
#include "platform/docx_document.h"

#include "platform/docx_document_data.h"

#include <algorithm>

// Filling a document: bookmark texts, a bookmarked cell split into rows, and
// table cells written and read.

namespace platform {

namespace {

// How many units of the text at i XML 1.0 can hold: 2 for a surrogate pair, 1
// for a character it holds, 0 for one it cannot (control characters other than
// tab and line breaks, unpaired surrogates, U+FFFE and U+FFFF).
int heldAt(const QString &text, qsizetype i)
{
    // For a valid surrogate pair at i the result is 2, so callers step over both units. A lone
    // high surrogate at the end of the text (i + 1 == size) falls through to the isSurrogate test
    // and gives 0.
    const QChar c = text[i];
    const char16_t u = c.unicode();
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return 2;
    // Tab, line feed and carriage return are the only characters below U+0020 that are kept;
    // makeRun later turns them into tab and break elements.
    if (c.isSurrogate() || u == 0xFFFE || u == 0xFFFF || (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r'))
        return 0;
    return 1;
}

// The text as XML 1.0 can hold it: the characters it cannot are dropped. Most
// texts hold none and are kept as they are.
QString xmlSafe(const QString &text)
{
    // The first pass looks for the first unit that must go. When there is none, i reaches the size
    // and the text is returned as it is, without a copy.
    qsizetype i = 0;
    for (int held = 1; i < text.size(); i += held) {
        held = heldAt(text, i);
        if (held == 0)
            break;
    }
    if (i >= text.size())
        return text;
    // The clean prefix is kept and the work continues from the first bad unit. The result is never
    // longer than the input, so reserving the input's size is enough.
    QString safe = text.left(i);
    safe.reserve(text.size());
    while (i < text.size()) {
        const int held = heldAt(text, i);
        if (held > 0)
            safe.append(text.constData() + i, held);
        // A dropped unit still advances i by one, so the loop always ends. For example, "a",
        // U+0001, "b" keeps "a", skips the unit at index 1 and keeps "b".
        i += std::max(held, 1);
    }
    return safe;
}

} // namespace

// Returns the first bookmarkStart with that name in document order, or an empty node when there is
// none.
pugi::xml_node DocxDocument::Data::findBookmarkStart(const QString &name) const
{
    const std::string wanted = docx::utf8(name);
    if (!bookmarksIndexed && bookmarkSearches < kSearchesBeforeIndex) {
        // The first look-ups after a change search in document order: the
        // bookmarks of a table lie near its top, and a few searches that stop
        // there cost less than indexing the rows added below them.
        ++bookmarkSearches;
        for (pugi::xml_node n = doc.first_child(); n; n = nextInOrder(n, false))
            if (is(n, bookmarkStart) && wanted == n.attribute(nameAttr.c_str()).value())
                return n;
        return pugi::xml_node();
    }
    // With kSearchesBeforeIndex at 4, look-ups 1 to 4 after forgetBookmarks each walk the
    // document. The 5th builds the index, and it and every later look-up are hash finds until the
    // next forgetBookmarks.
    if (!bookmarksIndexed) {
        bookmarkStarts.clear();
        for (pugi::xml_node n = doc.first_child(); n; n = nextInOrder(n, false))
            if (is(n, bookmarkStart))
                bookmarkStarts.emplace(n.attribute(nameAttr.c_str()).value(), n.internal_object());
        bookmarksIndexed = true;
    }
    const auto found = bookmarkStarts.find(wanted);
    return found == bookmarkStarts.end() ? pugi::xml_node() : pugi::xml_node(found->second);
}

// Matches the end by the start's id, not its name. The walk begins past the start's own subtree,
// and the result is empty when no matching end follows.
pugi::xml_node DocxDocument::Data::findBookmarkEnd(const pugi::xml_node &start) const
{
    const std::string bid = start.attribute(id.c_str()).value();
    // The end follows the start in document order.
    for (pugi::xml_node n = nextInOrder(start, true); n; n = nextInOrder(n, false))
        if (is(n, bookmarkEnd) && bid == n.attribute(id.c_str()).value())
            return n;
    return pugi::xml_node();
}

// A run of the text, in a copy of the formatting given.
pugi::xml_node DocxDocument::Data::makeRun(pugi::xml_node parent, pugi::xml_node before, const QString &text,
                                          const pugi::xml_node &format) const
{
    // An empty `before` appends the run at the end of parent.
    pugi::xml_node run = before ? parent.insert_child_before(r.c_str(), before) : parent.append_child(r.c_str());
    // The format element is copied as the run's first child, ahead of any text.
    if (format)
        run.append_copy(format);
    const QString safe = xmlSafe(text);
    // The pieces between line breaks and tabs, each in a text element of its own.
    const auto flush = [&](qsizetype from, qsizetype to) {
        if (from == to)
            return;
        const QStringView piece = QStringView(safe).sliced(from, to - from);
        pugi::xml_node tn = run.append_child(t.c_str());
        // Whitespace at either end of a piece is kept by marking the element xml:space="preserve".
        if (piece.front().isSpace() || piece.back().isSpace())
            tn.append_attribute("xml:space") = "preserve";
        tn.append_child(pugi::node_pcdata).set_value(piece.toUtf8().constData());
    };
    qsizetype start = 0;
    for (qsizetype i = 0; i < safe.size(); ++i) {
        const QChar c = safe[i];
        // For example, "a\r\nb" gives t("a"), br, t("b"). The \r\n pair makes a single break
        // because i skips the \n; a lone \r or \n also makes one break.
        if (c == u'\r' || c == u'\n') {
            flush(start, i);
            run.append_child(br.c_str());
            if (c == u'\r' && i + 1 < safe.size() && safe[i + 1] == u'\n')
                ++i;
            start = i + 1;
        } else if (c == u'\t') {
            flush(start, i);
            run.append_child(tab.c_str());
            start = i + 1;
        }
    }
    flush(start, safe.size());
    return run;
}

// The first run inside the node or its descendants.
pugi::xml_node DocxDocument::Data::firstRun(const pugi::xml_node &node) const
{
    if (is(node, r))
        return node;
    // find_node searches the descendants depth first and returns an empty node when no run is
    // found.
    return node.find_node([&](const pugi::xml_node &n) { return is(n, r); });
}

// Notes the bookmark marks inside a node about to go: by id, 1 for a start, 2
// for an end.
void DocxDocument::Data::noteMarks(const pugi::xml_node &node, std::unordered_map<std::string, int> &gone) const
{
    // The lambda always returns false, so find_node visits every descendant and the lambda runs
    // only for its side effect. If the start and end of one id are both inside the node, that id
    // gets 3.
    const auto note = [&](const pugi::xml_node &n) {
        if (is(n, bookmarkStart) || is(n, bookmarkEnd))
            gone[n.attribute(id.c_str()).value()] |= is(n, bookmarkStart) ? 1 : 2;
        return false;
    };
    // find_node does not test the node itself, so the node is noted separately.
    note(node);
    node.find_node(note);
}

// Bookmarks of which only the start or only the end went are removed whole.
void DocxDocument::Data::dropOrphanBookmarks(const std::unordered_map<std::string, int> &gone)
{
    // Any removed mark makes the name index stale, even when both halves of a bookmark went.
    if (!gone.empty())
        forgetBookmarks();
    std::unordered_map<std::string, int> halves;
    // A value of 3 means both halves went with the removed content, so nothing is left of that
    // bookmark to clean up.
    for (const auto &[mark, sides] : gone)
        if (sides != 3)
            halves.insert({mark, sides});
    if (halves.empty())
        return;
    std::vector<pugi::xml_node> marks;
    // The marks are collected first and removed afterwards, so the walk never continues from a
    // detached node.
    for (pugi::xml_node n = doc.first_child(); n; n = nextInOrder(n, false))
        if ((is(n, bookmarkStart) || is(n, bookmarkEnd)) && halves.count(n.attribute(id.c_str()).value()))
            marks.push_back(n);
    for (pugi::xml_node &n : marks)
        n.parent().remove_child(n);
}

const std::vector<pugi::xml_node> &DocxDocument::Data::rowsOf(const DocxTable &table) const
{
    // The cache is keyed by the table's node. Its vector goes stale when rows are added, so
    // splitCell erases the entry and appendDocument clears the whole cache.
    auto found = rowCache.find(table.node);
    if (found != rowCache.end())
        return found->second;
    std::vector<pugi::xml_node> rows;
    // Only direct tr children are counted, so rows of nested tables are not included.
    for (pugi::xml_node row = pugi::xml_node(table.node).child(tr.c_str()); row; row = row.next_sibling(tr.c_str()))
        rows.push_back(row);
    return rowCache.emplace(table.node, std::move(rows)).first->second;
}

pugi::xml_node DocxDocument::Data::cellAt(const DocxTable &table, int row, int column) const
{
    // An invalid table throws before any look-up is made.
    if (!table.node)
        throw DocxError(QStringLiteral("表格不存在"));
    const std::vector<pugi::xml_node> &rows = rowsOf(table);
    // Row and column are 1-based and count tc elements rather than grid columns, so a horizontally
    // merged cell counts once. A row or column out of range throws DocxError.
    if (row >= 1 && row <= int(rows.size())) {
        int n = 0;
        for (pugi::xml_node cell = rows[row - 1].child(tc.c_str()); cell; cell = cell.next_sibling(tc.c_str()))
            if (++n == column)
                return cell;
    }
    throw DocxError(QStringLiteral("表格中没有第%1行第%2列的单元格").arg(row).arg(column));
}

int DocxDocument::Data::intAttr(const pugi::xml_node &node, const std::string &child, int fallback) const
{
    const pugi::xml_node c = node.child(child.c_str());
    // Reads the child's val attribute as an integer. A missing child, a missing attribute or a
    // value that cannot be parsed gives the fallback.
    return c ? c.attribute(val.c_str()).as_int(fallback) : fallback;
}

int DocxDocument::Data::span(const pugi::xml_node &cell) const
{
    // The number of grid columns the cell covers. A missing gridSpan, or one of 0 or below, counts
    // as 1.
    return qMax(1, intAttr(cell.child(tcPr.c_str()), gridSpan, 1));
}

int DocxDocument::Data::gridStart(const pugi::xml_node &cell) const
{
    const pugi::xml_node row = cell.parent();
    // The 0-based grid column is gridBefore plus the spans of the cells before this one. For
    // example, gridBefore 1 and one earlier cell of span 2 give 3.
    int g = intAttr(row.child(trPr.c_str()), gridBefore, 0);
    for (pugi::xml_node c = row.child(tc.c_str()); c && c != cell; c = c.next_sibling(tc.c_str()))
        g += span(c);
    return g;
}

pugi::xml_node DocxDocument::Data::cellAtGrid(const pugi::xml_node &row, int grid) const
{
    int g = intAttr(row.child(trPr.c_str()), gridBefore, 0);
    for (pugi::xml_node c = row.child(tc.c_str()); c; c = c.next_sibling(tc.c_str())) {
        // Returns a cell only when it starts exactly at grid. A grid column that falls inside a
        // wider cell gives an empty node.
        if (g == grid)
            return c;
        g += span(c);
    }
    return pugi::xml_node();
}

// "restart", "continue" or "" for a cell outside vertical merges.
std::string DocxDocument::Data::mergeOf(const pugi::xml_node &cell) const
{
    const pugi::xml_node merge = cell.child(tcPr.c_str()).child(vMerge.c_str());
    if (!merge)
        return std::string();
    const char *v = merge.attribute(val.c_str()).value();
    // A vMerge without a val counts as "continue".
    return *v ? std::string(v) : std::string("continue");
}

// A value of nullptr removes the vMerge, "" writes a bare vMerge (continue), and any other text is
// written as its val.
void DocxDocument::Data::setMerge(pugi::xml_node cell, const char *value) const
{
    pugi::xml_node props = cell.child(tcPr.c_str());
    if (!value) {
        if (props)
            props.remove_child(vMerge.c_str());
        return;
    }
    if (!props)
        props = cell.prepend_child(tcPr.c_str());
    pugi::xml_node merge = props.child(vMerge.c_str());
    if (!merge)
        merge = props.append_child(vMerge.c_str());
    merge.remove_attribute(val.c_str());
    if (*value)
        merge.append_attribute(val.c_str()) = value;
}

void DocxDocument::Data::ensureParagraph(pugi::xml_node cell) const
{
    // A cell needs at least one paragraph; every piece of a split cell gets one here.
    if (!cell.child(p.c_str()))
        cell.append_child(p.c_str());
}

QStringList DocxDocument::bookmarkNames() const
{
    QStringList names;
    // Names are listed in document order, and a repeated name appears once for each of its starts.
    for (pugi::xml_node n = d->doc.first_child(); n; n = Data::nextInOrder(n, false))
        if (d->is(n, d->bookmarkStart))
            names.append(docx::qs(n.attribute(d->nameAttr.c_str()).value()));
    return names;
}

bool DocxDocument::hasBookmark(const QString &name) const
{
    // Each call counts as a search toward building the bookmark index.
    return bool(d->findBookmarkStart(name));
}

void DocxDocument::setBookmarkText(const QString &name, const QString &text)
{
    Data &x = *d;
    pugi::xml_node start = x.findBookmarkStart(name);
    if (!start)
        throw DocxError(QStringLiteral("模板中没有书签%1").arg(name));
    // end may be empty; then nothing is removed and the text goes right after the start.
    pugi::xml_node end = x.findBookmarkEnd(start);
    // Marks between paragraphs are taken into the paragraph next to them.
    if (!x.holdsRuns(start) && x.is(start.next_sibling(), x.p)) {
        pugi::xml_node para = start.next_sibling();
        pugi::xml_node props = para.child(x.pPr.c_str());
        // The start is placed after pPr because paragraph properties must stay the paragraph's
        // first child.
        start = props ? para.insert_move_after(start, props) : para.prepend_move(start);
    }
    // A free-standing end mark is likewise moved to the end of the paragraph before it.
    if (end && !x.holdsRuns(end) && x.is(end.previous_sibling(), x.p))
        end = end.previous_sibling().append_move(end);

    // What lies between the marks goes, apart from the marks of other bookmarks;
    // the first run met gives the new text its formatting.
    pugi::xml_document holder;
    pugi::xml_node format;
    if (end) {
        std::vector<pugi::xml_node> doomed;
        std::unordered_map<std::string, int> gone;
        // The walk begins after the start's subtree. A node that contains the end is entered
        // rather than removed, so only what lies between the marks goes; marks of other bookmarks
        // are stepped over and kept.
        for (pugi::xml_node n = Data::nextInOrder(start, true); n && n != end;) {
            if (Data::isAncestorOf(n, end)) {
                n = n.first_child();
                continue;
            }
            if (!x.is(n, x.bookmarkStart) && !x.is(n, x.bookmarkEnd)) {
                if (!format) {
                    // The rPr is copied into holder because the run it belongs to is removed
                    // below.
                    if (const pugi::xml_node props = x.firstRun(n).child(x.rPr.c_str()))
                        format = holder.append_copy(props);
                }
                x.noteMarks(n, gone);
                doomed.push_back(n);
            }
            n = Data::nextInOrder(n, true);
        }
        // Nodes are removed only after the walk, so nextInOrder never runs from a detached node.
        for (pugi::xml_node &n : doomed)
            n.parent().remove_child(n);
        // A bookmark over several paragraphs leaves one.
        pugi::xml_node first = x.is(start.parent(), x.p) ? start.parent() : x.ancestor(start, x.p);
        const pugi::xml_node last = x.is(end.parent(), x.p) ? end.parent() : x.ancestor(end, x.p);
        // Paragraphs are joined only when they share a parent. The last one's children, apart from
        // its pPr, move to the end of the first, which then holds the end mark.
        if (first && last && first != last && first.parent() == last.parent()) {
            for (pugi::xml_node c = last.first_child(); c;) {
                const pugi::xml_node following = c.next_sibling();
                if (!x.is(c, x.pPr))
                    first.append_move(c);
                c = following;
            }
            last.parent().remove_child(last);
        }
        x.dropOrphanBookmarks(gone);
    }
    // When nothing was removed or no removed run had formatting, the nearest earlier run beside
    // the start lends its rPr. Otherwise the new run has none.
    if (!format) {
        for (pugi::xml_node prev = start.previous_sibling(); prev && !format; prev = prev.previous_sibling())
            if (x.is(prev, x.r))
                format = prev.child(x.rPr.c_str());
    }
    // The text goes just before the end mark, so the bookmark encloses it. Without a usable end it
    // goes right after the start.
    if (end && x.holdsRuns(end))
        x.makeRun(end.parent(), end, text, format);
    else if (x.holdsRuns(start))
        x.makeRun(start.parent(), start.next_sibling(), text, format);
    else
        throw DocxError(QStringLiteral("书签%1不在段落中，无法写入").arg(name));
}

DocxCell DocxDocument::bookmarkCell(const QString &name) const
{
    const Data &x = *d;
    const pugi::xml_node start = x.findBookmarkStart(name);
    if (!start)
        throw DocxError(QStringLiteral("模板中没有书签%1").arg(name));
    // A start placed directly in a row belongs to the cell that follows it; otherwise the cell is
    // the nearest tc around the start.
    pugi::xml_node cell = x.is(start.parent(), x.tr) ? start.next_sibling(x.tc.c_str()) : x.ancestor(start, x.tc);
    // The cell must be a direct child of a row that is itself a direct child of a table.
    if (!cell || !x.is(cell.parent(), x.tr) || !x.is(cell.parent().parent(), x.tbl))
        throw DocxError(QStringLiteral("书签%1不在表格中").arg(name));
    const pugi::xml_node row = cell.parent();
    DocxCell found;
    found.table.node = row.parent().internal_object();
    // Positions are counted as cellAt uses them, 1-based among tr and tc siblings. For example,
    // the third tr and its second tc give (3, 2).
    for (pugi::xml_node r = row; r; r = r.previous_sibling(x.tr.c_str()))
        ++found.row;
    for (pugi::xml_node c = cell; c; c = c.previous_sibling(x.tc.c_str()))
        ++found.column;
    return found;
}

void DocxDocument::splitCell(const DocxCell &cell, int rows)
{
    Data &x = *d;
    // cellAt throws for a missing cell before rows is checked; a rows value of 1 or less changes
    // nothing.
    const pugi::xml_node target = x.cellAt(cell.table, cell.row, cell.column);
    if (rows <= 1)
        return;
    const int grid = x.gridStart(target);
    // The rows are copied rather than referenced, because the cache entry is erased below.
    std::vector<pugi::xml_node> tableRows = x.rowsOf(cell.table);
    const int first = cell.row - 1;
    // The rows the cell spans now.
    int spanned = 1;
    // For example, a cell that restarts a merge with continue cells in the next two rows has
    // spanned 3. Splitting it into 2 adds no rows, while splitting it into 5 adds 2.
    if (x.mergeOf(target) == "restart") {
        while (first + spanned < int(tableRows.size())) {
            const pugi::xml_node below = x.cellAtGrid(tableRows[first + spanned], grid);
            if (!below || x.mergeOf(below) != "continue")
                break;
            ++spanned;
        }
    }
    // Rows added below the last spanned one: there the row's other cells continue
    // vertically, and the split column has cells of its own.
    pugi::xml_node model = tableRows[first + spanned - 1];
    struct Source {
        pugi::xml_node cell;
        bool split;
    };
    std::vector<Source> sources;
    // A cell at the split grid column gets cells of its own in the new rows. The other cells
    // restart a vertical merge when they have none, but only when rows will be added, so the new
    // rows can continue them.
    for (pugi::xml_node source = model.child(x.tc.c_str()); source; source = source.next_sibling(x.tc.c_str())) {
        const bool split = x.gridStart(source) == grid;
        if (!split && rows > spanned && x.mergeOf(source).empty())
            x.setMerge(source, "restart");
        sources.push_back({source, split});
    }
    pugi::xml_node after = model;
    // Each added row copies the model row's tblPrEx and trPr, and each cell's tcPr and its first
    // paragraph's pPr, but no content.
    for (int added = spanned; added < rows; ++added) {
        pugi::xml_node row = model.parent().insert_child_after(x.tr.c_str(), after);
        for (const char *part : {x.tblPrEx.c_str(), x.trPr.c_str()})
            if (const pugi::xml_node props = model.child(part))
                row.append_copy(props);
        for (const Source &source : sources) {
            pugi::xml_node copy = row.append_child(x.tc.c_str());
            if (const pugi::xml_node props = source.cell.child(x.tcPr.c_str()))
                copy.append_copy(props);
            pugi::xml_node para = copy.append_child(x.p.c_str());
            if (const pugi::xml_node props = source.cell.child(x.p.c_str()).child(x.pPr.c_str()))
                para.append_copy(props);
            // nullptr drops any vMerge copied into the split column, and "" makes the other cells
            // continue the merge.
            x.setMerge(copy, source.split ? nullptr : "");
        }
        after = row;
    }
    x.rowCache.erase(cell.table.node);
    // The row list is refreshed so that it includes the added rows.
    tableRows = x.rowsOf(cell.table);
    // The split column: one cell per row; a cell that spanned more rows than
    // wanted keeps the rest in its last piece.
    for (int i = 0; i < rows && first + i < int(tableRows.size()); ++i) {
        pugi::xml_node piece = x.cellAtGrid(tableRows[first + i], grid);
        if (!piece)
            continue;
        // For example, with spanned 3 and rows 2, the first piece loses its merge and the second
        // restarts one, so the third row's continue cell still merges with the second.
        const bool restOfSpan = i == rows - 1 && spanned > rows;
        x.setMerge(piece, restOfSpan ? "restart" : nullptr);
        x.ensureParagraph(piece);
    }
}

void DocxDocument::setCellText(const DocxTable &table, int row, int column, const QString &text)
{
    Data &x = *d;
    pugi::xml_node cell = x.cellAt(table, row, column);
    pugi::xml_node para = cell.child(x.p.c_str());
    pugi::xml_node format;
    // The first run of the first paragraph lends the formatting, copied into holder before the
    // cell's content is removed.
    if (para)
        format = x.firstRun(para).child(x.rPr.c_str());
    pugi::xml_node keptFormat;
    pugi::xml_document holder;
    if (format)
        keptFormat = holder.append_copy(format);
    // The cell keeps its properties and its first paragraph's; everything else
    // in it is replaced, the bookmarks in it included.
    std::unordered_map<std::string, int> gone;
    for (pugi::xml_node c = cell.first_child(); c;) {
        const pugi::xml_node following = c.next_sibling();
        // The first paragraph is kept for its pPr; every other child except tcPr is removed.
        if (!x.is(c, x.tcPr) && c != para) {
            x.noteMarks(c, gone);
            cell.remove_child(c);
        }
        c = following;
    }
    if (!para)
        para = cell.append_child(x.p.c_str());
    for (pugi::xml_node c = para.first_child(); c;) {
        const pugi::xml_node following = c.next_sibling();
        if (!x.is(c, x.pPr)) {
            x.noteMarks(c, gone);
            para.remove_child(c);
        }
        c = following;
    }
    // One run holds the whole text, its breaks and tabs included.
    x.makeRun(para, pugi::xml_node(), text, keptFormat);
    x.dropOrphanBookmarks(gone);
}

QString DocxDocument::cellText(const DocxTable &table, int row, int column) const
{
    const Data &x = *d;
    const pugi::xml_node cell = x.cellAt(table, row, column);
    QString text;
    // Walks the cell's descendants in order and stops at the first node outside it. The text of
    // every t element is joined with no separator between paragraphs, and breaks and tabs add
    // nothing.
    for (pugi::xml_node n = cell.first_child(); n && n != cell; n = Data::nextInOrder(n, false)) {
        if (!Data::isAncestorOf(cell, n))
            break;
        if (x.is(n, x.t))
            text += docx::qs(n.child_value());
    }
    return text;
}

int DocxDocument::rowCount(const DocxTable &table) const
{
    // An invalid table throws; the count is of direct rows and comes from the row cache.
    if (!table.node)
        throw DocxError(QStringLiteral("表格不存在"));
    return int(d->rowsOf(table).size());
}

} // namespace platform

// Parsing: the node scanner, the element indexer and the result log.
#include "core/xml_doc.h"

#include "core/xml_chars.h"
#include "core/xml_element_link.h"

#include <QStringList>

#include <algorithm>
#include <climits>
#include <string_view>
#include <unordered_map>
#include <vector>

using namespace xmlchars;

namespace {

// Indexed by XmlSyntaxError, so the order must follow that enum.
constexpr QStringView kSyntaxEvents[] = {u"first_tag_syntax", u"exclamation_tag_syntax",
                                         u"doctype_tag_syntax", u"comment_tag_syntax",
                                         u"cdata_section_syntax"};
// Indexed by XmlUnterminated, so the order must follow that enum.
constexpr QStringView kUnterminatedTypes[] = {u"start_tag", u"end_tag", u"cdata_section",
                                              u"processing_instruction", u"comment",
                                              u"document_type", u"tag"};

// After the name of an end tag, one of these (or its '>') lets it close an element.
bool endsEndTagName(char16_t c)
{
    // Closes uses this to reject a longer name. For example, "</ab>" does not close <a> because
    // 'b' is not listed, while "</a x>" does.
    switch (c) {
    case u'>': case u' ': case u'=': case u'/': case u'[': case u']': case u'\t': case u'\n': case u'\r':
        return true;
    default:
        return false;
    }
}

} // namespace

CXmlDoc::ScannedNode CXmlDoc::ScanNode(const char16_t *s, int offset, int limit)
{
    // The default is XmlNodeEnd with length 0, returned when offset has reached limit.
    ScannedNode r{XmlNodeEnd, offset, 0, 0, false, -1, -1};
    if (offset >= limit)
        return r;
    // A run up to the next '<' (or limit) is whitespace unless one character is not a space.
    if (s[offset] != u'<') {
        int end = find(s, offset, limit, u'<');
        if (end < 0)
            end = limit;
        r.kind = XmlNodeWhitespace;
        for (int i = offset; i < end; ++i) {
            if (!isSpace(s[i])) {
                r.kind = XmlNodeText;
                break;
            }
        }
        r.length = end - offset;
        return r;
    }

    // last is the offset of the node's final character, inclusive, so the length counts it.
    const auto endsAt = [&](int kind, int last) {
        r.kind = kind;
        r.length = last + 1 - offset;
        return r;
    };
    // An unterminated construct takes everything up to limit, so a caller advancing by its length
    // stops there.
    const auto unterminated = [&](int type) {
        r.kind = XmlNodeSyntaxError;
        r.unterminated = type;
        r.length = limit - offset;
        return r;
    };
    // The scan resumes after the offending character, taking the rest as a tag up
    // to '>': an offending '>' does not end it.
    const auto syntax = [&](int error, int at) {
        r.error = error;
        const int gt = find(s, at + 1, limit, u'>');
        if (gt < 0)
            return unterminated(XmlUnterminatedTag);
        return endsAt(XmlNodeSyntaxError, gt);
    };

    const int i = offset + 1;
    if (i >= limit)
        return unterminated(XmlUnterminatedTag);
    const char16_t c = s[i];
    // In a start tag, a quoted value is skipped whole, so a '>' inside quotes does not end the
    // tag. An unclosed quote runs to limit and makes the tag unterminated.
    if (opensStartTag(c)) {
        const int name = nameEnd(s, i, limit);
        int j = name;
        while (j < limit) {
            const char16_t ch = s[j];
            if (ch == u'>')
                break;
            if (ch == u'"' || ch == u'\'') {
                const int close = find(s, j + 1, limit, ch);
                j = close < 0 ? limit : close + 1;
                continue;
            }
            ++j;
        }
        if (j >= limit)
            return unterminated(XmlUnterminatedStartTag);
        r.nameLength = name - i;
        // A '/' before '>' marks an empty element only right after the name, after a space or
        // after a closing quote. Thus "<a/>" is empty, but "<a href=x/>" is not, since the '/'
        // ends an unquoted value.
        if (s[j - 1] == u'/' && j - 1 > i) {
            const char16_t before = s[j - 2];
            r.empty = j - 1 == name || isSpace(before) || before == u'"' || before == u'\'';
        }
        return endsAt(XmlNodeElement, j);
    }
    switch (c) {
    case u'/': {
        const int gt = find(s, i + 1, limit, u'>');
        if (gt < 0)
            return unterminated(XmlUnterminatedEndTag);
        // The name length stops at the first character nameEnd does not take, so text after the
        // name inside the end tag is not part of it.
        r.nameLength = nameEnd(s, i + 1, gt) - (i + 1);
        return endsAt(XmlNodeEndTag, gt);
    }
    case u'?': {
        // A processing instruction ends at "?>", and close + 1 makes its '>' the last character.
        const int close = find(s, i + 1, limit, u"?>");
        if (close < 0)
            return unterminated(XmlUnterminatedProcessingInstruction);
        return endsAt(XmlNodeProcessingInstruction, close + 1);
    }
    case u'!':
        break;
    default:
        return syntax(XmlFirstTag, i);
    }

    // "<!" at the very end of the text is an unterminated tag.
    if (i + 1 >= limit)
        return unterminated(XmlUnterminatedTag);
    switch (s[i + 1]) {
    case u'-': {
        if (i + 2 >= limit)
            return unterminated(XmlUnterminatedComment);
        if (s[i + 2] != u'-')
            return syntax(XmlCommentTag, i + 2);
        // The search starts after "<!-", so the shortest comment is "<!---->"; "<!-->" finds no
        // close and is unterminated.
        const int close = find(s, i + 3, limit, u"-->");
        if (close < 0)
            return unterminated(XmlUnterminatedComment);
        return endsAt(XmlNodeComment, close + 2);
    }
    case u'[': {
        if (i + 2 >= limit)
            return unterminated(XmlUnterminatedCData);
        // Only the 'C' is checked before looking for "]]>", so the rest of "CDATA" is not
        // verified.
        if (s[i + 2] != u'C')
            return syntax(XmlCDataSection, i + 2);
        const int close = find(s, i + 3, limit, u"]]>");
        if (close < 0)
            return unterminated(XmlUnterminatedCData);
        return endsAt(XmlNodeCData, close + 2);
    }
    // A 'D' alone is taken as a document type; the rest of the keyword is not checked.
    case u'D':
        break;
    default:
        return syntax(XmlExclamationTag, i + 1);
    }

    // Document type: ends at the first '>' outside its inner declarations and comments.
    for (int j = i + 2; j < limit; ++j) {
        if (s[j] == u'>')
            return endsAt(XmlNodeDocumentType, j);
        if (s[j] != u'<' || j + 1 >= limit || s[j + 1] != u'!')
            continue;
        if (j + 2 >= limit)
            break;
        const char16_t kind = s[j + 2];
        // An inner comment is skipped to its "-->", and j lands on its '>', so the loop's
        // increment moves past it.
        if (kind == u'-') {
            const int close = find(s, j + 3, limit, u"-->");
            if (close < 0)
                break;
            j = close + 2;
        } else if (kind == u'E' || kind == u'A' || kind == u'N') {
            int k = j + 3;
            while (k < limit && s[k] != u'>') {
                if (s[k] == u'"' || s[k] == u'\'') {
                    const int close = find(s, k + 1, limit, s[k]);
                    k = close < 0 ? limit : close + 1;
                } else {
                    ++k;
                }
            }
            if (k >= limit)
                break;
            j = k;
        } else {
            return syntax(XmlDoctypeTag, j + 2);
        }
    }
    return unterminated(XmlUnterminatedDocumentType);
}

// Builds the element index in one pass over the text.
class XmlElementParser {
public:
    // s_ points into the document's text, which the parse only reads. The first eight open tags
    // fit the stack without being counted in the request's memory.
    explicit XmlElementParser(CXmlDoc &doc)
        : doc_(doc), index_(doc.index_), s_(reinterpret_cast<const char16_t *>(doc.text_.utf16())),
          n_(int(doc.text_.size()))
    {
        open_.reserve(8);
    }

    // False when the document would not fit into the calling thread's
    // request's memory: the parse stopped where it was.
    bool Run(int offset)
    {
        // Text between tags is skipped with find. Comments, CDATA, processing instructions and
        // document types are scanned only to step over them.
        int pos = offset;
        while (pos < n_ && !refused_) {
            if (s_[pos] != u'<') {
                pos = find(s_, pos, n_, u'<');
                if (pos < 0)
                    break;
            }
            // PlainTag returns 0 when it cannot handle the tag, so a nonzero result is always the
            // offset after a handled tag.
            if (const int next = PlainTag(pos)) {
                pos = next;
                continue;
            }
            const CXmlDoc::ScannedNode node = CXmlDoc::ScanNode(s_, pos, n_);
            switch (node.kind) {
            case XmlNodeElement:
                StartTag(node);
                break;
            case XmlNodeEndTag:
                EndTag(node);
                break;
            case XmlNodeSyntaxError:
                SyntaxError(node);
                break;
            default:
                break;
            }
            pos = node.start + node.length;
        }
        // Elements still open at the end of the text lose their end tags, with the end of the text
        // as the expected offset.
        UnendFrom(0, n_);
        return !refused_;
    }

private:
    // The tags that make up nearly all of a rows document, <NAME>, <NAME/> and
    // </NAME>, handled without the general scanner. Returns the offset after the
    // tag, or 0 to leave it to the scanner. Forced inline, as StartTag: the
    // compiler keeps both apart, and the calls and the tag they pass through
    // memory cost a sixth of the parse.
    [[gnu::always_inline]] int PlainTag(int pos)
    {
        const int name = pos + 1;
        if (name >= n_)
            return 0;
        if (s_[name] == u'/') {
            // Nearly always the end tag of the innermost element: its name is
            // compared in place instead of being scanned first.
            if (!open_.empty()) {
                const OpenTag &tag = open_.back();
                // For an innermost <row> (name length 3), "</row>" at pos must have its '>' at pos
                // + 5, which is name + 1 + 3.
                const int gt = name + 1 + tag.nameLength;
                if (gt < n_ && s_[gt] == u'>'
                    && std::u16string_view(s_ + name + 1, size_t(tag.nameLength)) == NameOf(tag)) {
                    CloseInnermost({XmlNodeEndTag, pos, gt + 1 - pos, tag.nameLength, false, -1, -1});
                    return gt + 1;
                }
            }
            const int end = nameEnd(s_, name + 1, n_);
            // An end tag with anything but '>' after its name, such as a space, is left to the
            // general path.
            if (end >= n_ || s_[end] != u'>')
                return 0;
            EndTag(CXmlDoc::ScannedNode{XmlNodeEndTag, pos, end + 1 - pos, end - name - 1, false, -1, -1});
            return end + 1;
        }
        if (!opensStartTag(s_[name]))
            return 0;
        const int end = nameEnd(s_, name, n_);
        if (end >= n_)
            return 0;
        // This takes <NAME> with no attributes. Anything after the name other than '>' or "/>"
        // goes to ScanNode.
        if (s_[end] == u'>') {
            StartTag(CXmlDoc::ScannedNode{XmlNodeElement, pos, end + 1 - pos, end - name, false, -1, -1});
            return end + 1;
        }
        if (s_[end] == u'/' && end + 1 < n_ && s_[end + 1] == u'>') {
            StartTag(CXmlDoc::ScannedNode{XmlNodeElement, pos, end + 2 - pos, end - name, true, -1, -1});
            return end + 2;
        }
        return 0;
    }

    // nameStart is the text offset of the name, one past the '<'; nameLength is its length in
    // units.
    struct OpenTag {
        int entry;
        int nameStart;
        int nameLength;
    };
    using OpenTagStack = std::vector<OpenTag>;

    std::u16string_view NameOf(const OpenTag &tag) const
    {
        return {s_ + tag.nameStart, size_t(tag.nameLength)};
    }

    [[gnu::always_inline]] void StartTag(const CXmlDoc::ScannedNode &node)
    {
        // Entries are taken directly while the index has room. Otherwise TakeEntry grows the index
        // and may refuse.
        const int entry = doc_.nextFree_ < index_.Count() ? doc_.nextFree_++ : doc_.TakeEntry();
        // The stack grows only through CountOpen, which doubles its capacity once the growth is
        // counted. An empty element is never pushed, so it needs no room.
        if (entry < 0 || (!node.empty && open_.size() == open_.capacity() && !CountOpen(open_.capacity() * 2))) {
            refused_ = true;
            return;
        }
        // An element's parent is the innermost open element, or the document (0) at top level.
        const int parent = open_.empty() ? 0 : open_.back().entry;
        ElementEntry &e = index_[entry];
        // The entry first spans only its start tag. Close widens it once its end tag is seen, and
        // UnendFrom keeps it this way when none is found.
        e.start = node.start;
        e.length = node.length;
        e.startTagLength = node.length;
        e.endTagLength = 0;
        AppendElementEntry(index_, e, entry, parent);
        if (!node.empty)
            open_.push_back({entry, node.start + 1, node.nameLength});
    }

    bool Closes(const OpenTag &tag, const CXmlDoc::ScannedNode &end) const
    {
        const int name = end.start + 2;
        const int gt = end.start + end.length - 1;
        // The end tag must reach past the open tag's name length, and the character there must end
        // a name. For example, "</item>" closes <item>, but "</items>" does not.
        if (name + tag.nameLength > gt || !endsEndTagName(s_[name + tag.nameLength]))
            return false;
        for (int i = 0; i < tag.nameLength; ++i) {
            if (s_[name + i] != s_[tag.nameStart + i])
                return false;
        }
        return true;
    }

    void Close(const OpenTag &tag, const CXmlDoc::ScannedNode &end)
    {
        ElementEntry &e = index_[tag.entry];
        e.endTagLength = end.length;
        // The element's length runs from the start of its start tag to the end of its end tag.
        e.length = end.start + end.length - e.start;
    }

    void CloseInnermost(const CXmlDoc::ScannedNode &node)
    {
        Close(open_.back(), node);
        // PopTo(size - 1) without its loop: only the innermost may be counted.
        if (mapped_ == open_.size()) {
            --openNames_[NameOf(open_.back())];
            --mapped_;
        }
        open_.pop_back();
    }

    void EndTag(const CXmlDoc::ScannedNode &node)
    {
        if (!open_.empty() && Closes(open_.back(), node)) {
            CloseInnermost(node);
            return;
        }
        // If no open element matches, the end tag is logged, marked as an error inside the
        // innermost open element, and otherwise ignored.
        const int match = FindOpen(node);
        if (match < 0) {
            doc_.LogEvent(u"lone_end_tag",
                          {{u"tagname", QStringView(s_ + node.start + 2, node.nameLength).toString()},
                           {u"offset", QString::number(node.start)}});
            MarkError();
            return;
        }
        // Elements opened inside the matched one were never closed. They lose their end tags
        // before the matched element is closed and everything from it inward is popped.
        UnendFrom(size_t(match) + 1, node.start + 1);
        Close(open_[size_t(match)], node);
        PopTo(size_t(match));
    }

    // The innermost open element this end tag closes, or -1. Elements deeper than
    // the last search are compared directly; the others are looked up by name, so
    // a run of stray end tags under deep nesting stays linear.
    int FindOpen(const CXmlDoc::ScannedNode &node)
    {
        for (size_t k = open_.size(); k > mapped_; --k) {
            if (Closes(open_[k - 1], node))
                return int(k - 1);
        }
        for (; mapped_ < open_.size(); ++mapped_) {
            // Adding a name is counted before the map reaches its bucket count, ahead of any
            // rehash. A refusal returns -1, and Run then stops.
            if (openNames_.size() == openNames_.bucket_count() && !CountOpen(open_.capacity())) {
                refused_ = true;
                return -1;
            }
            ++openNames_[NameOf(open_[mapped_])];
        }

        const int name = node.start + 2;
        const int gt = node.start + node.length - 1;
        bool known = false;
        // Every prefix of the end tag that ends before a name-ending character is looked up. Only
        // if one belongs to an open element is a linear search worth doing.
        for (int j = name + 1; j <= gt && !known; ++j) {
            if (endsEndTagName(s_[j])) {
                const auto it = openNames_.find(std::u16string_view(s_ + name, size_t(j - name)));
                known = it != openNames_.end() && it->second > 0;
            }
        }
        if (!known)
            return -1;
        for (size_t k = mapped_; k > 0; --k) {
            if (Closes(open_[k - 1], node))
                return int(k - 1);
        }
        return -1;
    }

    void PopTo(size_t size)
    {
        // Names of popped entries that were counted are uncounted first, so openNames_ keeps
        // counting exactly open_[0 .. mapped_).
        for (size_t k = size; k < mapped_; ++k)
            --openNames_[NameOf(open_[k])];
        if (mapped_ > size)
            mapped_ = size;
        open_.resize(size);
    }

    // Open elements from depth keep inward lose their end tag: each keeps only its
    // start tag and its children follow it as siblings. Outermost first, so that
    // every child is re-parented once.
    void UnendFrom(size_t keep, int expectedAt)
    {
        if (keep >= open_.size())
            return;
        // The log lists the innermost element first and stops adding entries once it is full.
        for (size_t k = open_.size(); k > keep && !doc_.LogFull(); --k) {
            const ElementEntry &e = index_[open_[k - 1].entry];
            doc_.LogEvent(u"unended_start_tag",
                          {{u"tagname", QStringView(NameOf(open_[k - 1])).toString()},
                           {u"offset", QString::number(e.start)},
                           {u"offset2", QString::number(expectedAt)}});
        }
        for (size_t k = keep; k < open_.size(); ++k) {
            const int entry = open_[k].entry;
            ElementEntry &e = index_[entry];
            e.length = e.startTagLength;
            e.endTagLength = 0;
            e.flags |= ElementEntry::Unended;
            // The error mark moves to the parent, the level the element's content now belongs to.
            if (e.flags & ElementEntry::ErrorInside) {
                e.flags &= ~ElementEntry::ErrorInside;
                index_[e.parent].flags |= ElementEntry::ErrorInside;
            }
            const int first = e.firstChild;
            if (first == 0)
                continue;
            // The last child is found through the first child's prevSibling, which holds the last
            // sibling of each chain.
            const int last = index_[first].prevSibling;
            for (int c = first; c != 0; c = index_[c].nextSibling)
                index_[c].parent = e.parent;
            // The children join the chain right after the element. For example, under P with
            // children A and B, an unended A holding x and y leaves P with A, x, y, B. The old
            // first child is no longer first.
            index_[first].flags &= ~ElementEntry::First;
            index_[first].prevSibling = entry;
            const int after = e.nextSibling;
            index_[last].nextSibling = after;
            if (after != 0)
                index_[after].prevSibling = last;
            else
                index_[index_[e.parent].firstChild].prevSibling = last;
            e.nextSibling = first;
            e.firstChild = 0;
        }
        index_[0].flags |= ElementEntry::IllFormed;
        PopTo(keep);
    }

    void SyntaxError(const CXmlDoc::ScannedNode &node)
    {
        // A syntax error with no '>' after it carries both an error and an unterminated type, so
        // it logs two events.
        if (node.error >= 0)
            doc_.LogEvent(kSyntaxEvents[node.error], {{u"offset", QString::number(node.start)}});
        if (node.unterminated >= 0)
            doc_.LogEvent(u"unterminated_tag_syntax",
                          {{u"type", kUnterminatedTypes[node.unterminated].toString()},
                           {u"offset", QString::number(node.start)}});
        MarkError();
    }

    // Counts what the stack of open elements and the map of their names take
    // with the stack grown to `tags`, before it grows.
    bool CountOpen(size_t tags)
    {
        // The map's share is taken at twice its current size or bucket count, to cover a rehash.
        // The stack's share is at its new size.
        const size_t names = std::max(openNames_.size(), openNames_.bucket_count()) * 2;
        if (!openMeasure_.grow(int64_t(tags * sizeof(OpenTag) + names * kNameEntryBytes)))
            return false;
        open_.reserve(tags);
        return true;
    }

    void MarkError()
    {
        // Any error makes the document ill formed and marks the innermost open element, if any, as
        // holding one.
        index_[0].flags |= ElementEntry::IllFormed;
        if (!open_.empty())
            index_[open_.back().entry].flags |= ElementEntry::ErrorInside;
    }

    // What one name of the map takes: its node and its bucket.
    static constexpr size_t kNameEntryBytes = 48;

    CXmlDoc &doc_;
    ElementIndex &index_;
    platform::ResultMeasure openMeasure_;
    bool refused_ = false;
    const char16_t *s_;
    int n_;
    OpenTagStack open_;
    // Names of open_[0 .. mapped_), counted; built only when an end tag does not
    // close the innermost element.
    std::unordered_map<std::u16string_view, int> openNames_;
    size_t mapped_ = 0;
};

int CXmlDoc::TakeEntry()
{
    // The index grows by half plus one: from 8 entries to 13, then 20.
    if (nextFree_ >= index_.Count() && !index_.GrowIndex(index_.Count() + index_.Count() / 2 + 1))
        return -1;
    return nextFree_++;
}

bool CXmlDoc::Parse()
{
    // A parse discards all navigation, deleted entries and edit state; nothing from the previous
    // text survives.
    parentPos_ = currentPos_ = childPos_ = 0;
    nodeKind_ = nodeOffset_ = nodeLength_ = 0;
    nextFree_ = 1;
    deletedList_ = 0;
    maxStart_ = -1;
    // Offsets are 32-bit; a longer text is not indexed at all.
    const qsizetype length = text_.size() < INT_MAX ? text_.size() : 0;
    // The index counts in the request's memory as it grows: a document that
    // would not fit is no document (and the request is refused).
    // Nothing of a cut document is navigated: it keeps the least index.
    const auto refused = [this] {
        index_.Release();
        index_.GrowTo(8);
        nextFree_ = 1;
        index_[0] = ElementEntry{};
        index_[0].flags |= ElementEntry::IllFormed;
        return false;
    };
    // The first guess is one entry per 64 units plus 8; for example, 6400 units start with 108
    // entries.
    if (!index_.GrowTo(int(length / 64 + 8)))
        return refused();
    index_[0] = ElementEntry{};
    if (length == 0)
        return false;
    if (!XmlElementParser(*this).Run(0))
        return refused();
    ElementEntry &document = index_[0];
    document.length = int(length);
    // A missing root or a second root is logged only. IsWellFormed checks the root links itself.
    if (document.firstChild == 0)
        LogEvent(u"no_root_element", {});
    else if (index_[document.firstChild].nextSibling != 0)
        LogEvent(u"root_has_sibling", {});
    // Entries are taken in text order during the parse, so the last one has the largest start.
    if (nextFree_ > 1)
        maxStart_ = index_[nextFree_ - 1].start;
    return IsWellFormed();
}

bool CXmlDoc::IsWellFormed() const
{
    const ElementEntry &document = index_[0];
    return document.firstChild != 0 && index_[document.firstChild].nextSibling == 0
           && !(document.flags & ElementEntry::IllFormed);
}

void CXmlDoc::LogEvent(QStringView event, std::initializer_list<std::pair<QStringView, QString>> attributes)
{
    // Each event is an empty element with escaped attribute values, so the log can be parsed again
    // as a document.
    if (LogFull())
        return;
    resultLog_ += u'<';
    resultLog_ += event;
    for (const auto &[name, value] : attributes) {
        resultLog_ += u' ';
        resultLog_ += name;
        resultLog_ += u"=\"";
        resultLog_ += EscapeText(value, true);
        resultLog_ += u'"';
    }
    resultLog_ += u"/>";
}

QString CXmlDoc::GetResultText() const
{
    // The log is read as a document. Its events are top-level siblings, so FindElement with no
    // name visits each in turn.
    CXmlDoc log(resultLog_);
    QStringList parts;
    const QString offset = QStringLiteral("offset");
    while (log.FindElement()) {
        const int at = log.CurrentPos();
        const QString event = log.GetTagNameAt(at);
        const QString where = log.GetAttributeAt(at, offset);
        if (event == u"no_root_element") {
            parts << QStringLiteral("no root element");
        } else if (event == u"root_has_sibling") {
            parts << QStringLiteral("root element has sibling");
        } else if (event == u"lone_end_tag") {
            parts << QStringLiteral("lone end tag '%1' at offset %2")
                         .arg(log.GetAttributeAt(at, QStringLiteral("tagname")), where);
        } else if (event == u"unended_start_tag") {
            parts << QStringLiteral("start tag '%1' at offset %2 expecting end tag at offset %3")
                         .arg(log.GetAttributeAt(at, QStringLiteral("tagname")), where,
                              log.GetAttributeAt(at, QStringLiteral("offset2")));
        } else if (event == u"unterminated_tag_syntax") {
            parts << QStringLiteral("unterminated tag at offset %1").arg(where);
        } else {
            // Each syntax event gets its expectation appended. An event with no entry in this
            // table adds no text.
            static const std::pair<QStringView, QStringView> expectations[] = {
                {u"first_tag_syntax", u" expecting tag name / ! or ?"},
                {u"exclamation_tag_syntax", u" expecting 'DOCTYPE' [ or -"},
                {u"doctype_tag_syntax", u" expecting markup declaration"},
                {u"comment_tag_syntax", u" expecting - to begin comment"},
                {u"cdata_section_syntax", u" expecting 'CDATA'"},
            };
            for (const auto &[name, expecting] : expectations) {
                if (event == name)
                    parts << QStringLiteral("tag syntax error at offset %1").arg(where) + expecting.toString();
            }
        }
    }
    return parts.join(u' ');
}

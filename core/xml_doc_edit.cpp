// Editing: attributes and new elements, spliced into the text with the index
// patched in place.
#include "core/xml_doc.h"

#include "core/xml_attribute_scanner.h"
#include "core/xml_chars.h"
#include "core/xml_element_link.h"
#include "core/xml_escape.h"

using namespace xmlchars;

void CXmlDoc::LinkElement(int entry, int parent, int before)
{
    ElementEntry &e = index_[entry];
    if (before == 0) {
        AppendElementEntry(index_, e, entry, parent);
        return;
    }
    ElementEntry &p = index_[parent];
    ElementEntry &b = index_[before];
    e.parent = parent;
    e.level = parent != 0 ? p.level + 1 : 0;
    e.firstChild = 0;
    e.flags = 0;
    e.prevSibling = before;
    e.nextSibling = b.nextSibling;
    if (b.nextSibling != 0)
        index_[b.nextSibling].prevSibling = entry;
    else
        index_[p.firstChild].prevSibling = entry;
    b.nextSibling = entry;
}

// Elements that start at or after point move by delta; grown and its ancestors,
// which contain the point, grow by it. Entries from scanEnd on are left alone.
void CXmlDoc::AdjustPositions(int point, int delta, int grown, int scanEnd)
{
    if (point <= maxStart_) {
        for (int p = 1; p < scanEnd; ++p) {
            ElementEntry &e = index_[p];
            if (e.start >= point)
                e.start += delta;
        }
        maxStart_ += delta;
    }
    for (int p = grown;; p = index_[p].parent) {
        index_[p].length += delta;
        if (p == 0)
            break;
    }
}

bool CXmlDoc::AddElement(const QString &name, const QString &text, int flags)
{
    const bool asChild = flags & AddAsChild;
    if (asChild && currentPos_ == 0)
        return false;
    const bool breaks = !(flags & AddNoBreaks);
    const int parent = asChild ? currentPos_ : parentPos_;
    const int before = asChild ? childPos_ : currentPos_;

    // Where the element goes and what surrounds it; the element itself is
    // written at elementAt of the inserted piece. Room for the piece and for
    // the text it goes into is made first: an element that would not fit
    // into the request's memory is not added.
    QString &piece = scratch_;
    piece.resize(0);
    const qsizetype pieceUnits = XmlElementSize(name, text) + 2 * kXmlLineBreak.size() + 3
                                 + (parent != 0 ? index_[parent].startTagLength : 0);
    if (!scratchRoom_.Ensure(piece, pieceUnits) || !textRoom_.Ensure(text_, text_.size() + pieceUnits))
        return false;
    const int entry = TakeEntry();
    if (entry < 0)
        return false;
    int elementLength = 0;
    const auto appendElement = [&]() {
        const int at = int(piece.size());
        XmlAppendElement(piece, name, text);
        elementLength = int(piece.size()) - at;
        return at;
    };

    const ElementEntry p = index_[parent];
    const int n = int(text_.size());
    int point;
    int elementAt;
    const bool emptyTag = parent != 0 && p.endTagLength == 0 && !(p.flags & ElementEntry::Unended)
                          && p.startTagLength >= 3 && text_[p.start + p.startTagLength - 2] == u'/';
    if (emptyTag) {
        // <parent/> opens up: its '/' becomes '>' and its end tag follows the new element.
        const QStringView parentName = TagNameAt(parent);
        if (breaks)
            piece += kXmlLineBreak;
        elementAt = appendElement();
        if (breaks)
            piece += kXmlLineBreak;
        piece += u"</";
        piece += parentName;
        const int slash = p.start + p.startTagLength - 2;
        text_[slash] = u'>';
        point = slash + 1;
        ElementEntry &pe = index_[parent];
        pe.startTagLength -= 1;
        pe.endTagLength = int(parentName.size()) + 3;
    } else if (parent != 0 && p.endTagLength > 0 && p.length == p.startTagLength + p.endTagLength) {
        point = p.start + p.startTagLength;
        if (breaks)
            piece += kXmlLineBreak;
        elementAt = appendElement();
        if (breaks)
            piece += kXmlLineBreak;
    } else {
        if (before != 0)
            point = index_[before].start + index_[before].length;
        else
            point = parent == 0 ? n : p.start + p.length - p.endTagLength;
        if (breaks) {
            // Only white space up to the next tag: the element goes right in front of
            // it. Never past the parent's content: an unended parent has none.
            const int limit = parent == 0 ? n : p.start + p.length - p.endTagLength;
            int next = point;
            while (next < limit && isSpace(text_[next].unicode()))
                ++next;
            if (next == limit || text_[next] == u'<')
                point = next;
        }
        elementAt = appendElement();
        if (breaks)
            piece += kXmlLineBreak;
    }

    text_.insert(point, piece);
    AdjustPositions(point, int(piece.size()), parent, entry);

    ElementEntry &e = index_[entry];
    e.start = point + elementAt;
    e.startTagLength = int(name.size()) + (text.isEmpty() ? 3 : 2);
    e.endTagLength = text.isEmpty() ? 0 : int(name.size()) + 3;
    e.length = elementLength;
    LinkElement(entry, parent, before);
    if (e.start > maxStart_)
        maxStart_ = e.start;

    if (asChild) {
        childPos_ = entry;
    } else {
        currentPos_ = entry;
        childPos_ = 0;
    }
    nodeKind_ = XmlNodeElement;
    return true;
}

bool CXmlDoc::AddSiblingElement(const QString &name, const QString &text, int flags)
{
    return AddElement(name, text, flags);
}

bool CXmlDoc::AddChildElement(const QString &name, const QString &text)
{
    return AddElement(name, text, AddAsChild);
}

bool CXmlDoc::AddChildElementInt(const QString &name, int value)
{
    return AddChildElement(name, QString::number(value));
}

bool CXmlDoc::SetAttribute(int pos, const QString &name, const QString &value)
{
    if (!ValidPos(pos) || currentPos_ == 0)
        return false;
    QString &piece = scratch_;
    piece.resize(0);
    // Room first: the attribute's name, its escaped value and its quotes.
    const qsizetype pieceUnits = XmlElementSize(name, QStringView(), u"=", value) + 4;
    if (!scratchRoom_.Ensure(piece, pieceUnits) || !textRoom_.Ensure(text_, text_.size() + pieceUnits))
        return false;
    const auto appendValue = [&]() {
        piece += u'"';
        XmlAppendEscaped(piece, value, true);
        piece += u'"';
    };

    XmlAttributeScanner scan(text_, index_[pos]);
    XmlAttributeScanner::Attribute a;
    int afterLast = scan.TagNameEnd();
    int at = -1;
    int removed = 0;
    while (scan.Next(a)) {
        if (matchesNamePattern(a.Name(), name)) {
            if (!a.hasValue) {
                at = a.nameEnd;
                piece += u'=';
            } else if (a.quoted) {
                at = a.valueStart - 1;
                removed = a.end - at;
            } else {
                at = a.valueStart;
                removed = a.valueEnd - a.valueStart;
            }
            appendValue();
            break;
        }
        afterLast = a.end;
    }
    if (at < 0) {
        at = afterLast;
        piece += u' ';
        piece += name;
        piece += u'=';
        appendValue();
    }

    text_.replace(at, removed, piece);
    const int delta = int(piece.size()) - removed;
    ElementEntry &e = index_[pos];
    e.startTagLength += delta;
    e.length += delta;
    AdjustPositions(at + removed, delta, e.parent, nextFree_);
    return true;
}

bool CXmlDoc::SetChildAttribute(const QString &name, const QString &value)
{
    return SetAttribute(childPos_, name, value);
}

bool CXmlDoc::SetChildAttributeInt(const QString &name, int value)
{
    return SetChildAttribute(name, QString::number(value));
}

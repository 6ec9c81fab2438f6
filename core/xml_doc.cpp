// Document state, navigation and reading.
#include "core/xml_doc.h"

#include "core/xml_attribute_scanner.h"
#include "core/xml_chars.h"
#include "core/xml_in_place.h"

using namespace xmlchars;

// The default document is empty: SetDocChars(nullptr) clears the text, releases the index and
// parses, which leaves only entry 0, so IsWellFormed is false.
CXmlDoc::CXmlDoc()
{
    SetDocChars(nullptr);
}

CXmlDoc::CXmlDoc(const QString &text)
{
    SetDocText(text);
}

CXmlDoc::CXmlDoc(const char16_t *text)
{
    SetDocChars(text);
}

CXmlDoc::CXmlDoc(const CXmlDoc &other)
{
    // Copying goes through Assign, so a copy starts from the member defaults and then takes every
    // field of the other document.
    Assign(other);
}

CXmlDoc &CXmlDoc::operator=(const CXmlDoc &other)
{
    Assign(other);
    return *this;
}

CXmlDoc::~CXmlDoc() = default;

void CXmlDoc::Assign(const CXmlDoc &other)
{
    // Without this, assigning a document to itself would recount its own text and copy its index
    // onto itself.
    if (this == &other)
        return;
    parentPos_ = other.parentPos_;
    currentPos_ = other.currentPos_;
    childPos_ = other.childPos_;
    nextFree_ = other.nextFree_;
    deletedList_ = other.deletedList_;
    nodeKind_ = other.nodeKind_;
    nodeOffset_ = other.nodeOffset_;
    nodeLength_ = other.nodeLength_;
    text_ = other.text_;
    resultLog_ = other.resultLog_;
    docFlags_ = other.docFlags_;
    maxStart_ = other.maxStart_;
    // The text is shared until one of the two changes; the index is copied,
    // and a copy that would not fit leaves an empty document.
    textRoom_.Recount(text_);
    // Only the used entries, up to other.nextFree_, are copied. On failure entry 0 is flagged
    // IllFormed, so the empty result is never well formed.
    if (!index_.CopyFrom(other.index_, other.nextFree_)) {
        text_ = QString();
        textRoom_.Release();
        parentPos_ = currentPos_ = childPos_ = 0;
        nextFree_ = 1;
        deletedList_ = 0;
        maxStart_ = -1;
        index_[0] = ElementEntry{};
        index_[0].flags |= ElementEntry::IllFormed;
    }
}

QString CXmlDoc::TakeDocText()
{
    // The text leaves the document while the request keeps it counted. Parse then runs on the now
    // empty text, so the document is left empty and not well formed.
    textRoom_.Keep();
    QString text = std::move(text_);
    text_ = QString();
    resultLog_.clear();
    index_.Release();
    index_.GrowTo(8);
    Parse();
    return text;
}

bool CXmlDoc::SetDocText(const QString &text)
{
    // The caller's text, shared: counted where it was made, and here once changed.
    text_ = text;
    textRoom_.Recount(text_);
    resultLog_.clear();
    return Parse();
}

bool CXmlDoc::SetDocChars(const char16_t *text)
{
    // QString::fromUtf16 with no size reads up to the first zero unit, so a non-null text must be
    // terminated.
    if (text)
        return SetDocText(QString::fromUtf16(text));
    text_ = QString();
    textRoom_.Release();
    resultLog_.clear();
    index_.Release();
    return Parse();
}

QStringView CXmlDoc::TagNameAt(int pos) const
{
    // ValidPos excludes entry 0 and any entry from nextFree_ on, so the document itself and unused
    // positions have no tag name.
    if (!ValidPos(pos))
        return {};
    return XmlTagNameIn(Chars(), index_[pos]);
}

bool CXmlDoc::TagNameEquals(int pos, QStringView name) const
{
    // An empty name matches every element and a name beginning with '/' matches none. pos is not
    // checked here: callers pass positions taken from sibling links.
    if (name.isEmpty())
        return true;
    if (name.front() == u'/')
        return false;
    return XmlTagNameIs(Chars(), index_[pos], name);
}

int CXmlDoc::MatchFrom(int first, const QString &name) const
{
    // The walk follows nextSibling links from first. Position 0 ends the chain and is also the
    // "not found" result.
    for (int p = first; p != 0; p = index_[p].nextSibling) {
        if (TagNameEquals(p, name))
            return p;
    }
    return 0;
}

bool CXmlDoc::FindMatchingElement(int first, const QString &name)
{
    const int found = MatchFrom(first, name);
    if (found == 0)
        return false;
    // The found element becomes current, its parent becomes the parent position, and the child
    // position restarts before its first child.
    currentPos_ = found;
    parentPos_ = index_[found].parent;
    childPos_ = 0;
    nodeKind_ = XmlNodeElement;
    return true;
}

bool CXmlDoc::FindMatchingChild(int first, const QString &name)
{
    const int found = MatchFrom(first, name);
    if (found == 0)
        return false;
    childPos_ = found;
    nodeKind_ = XmlNodeElement;
    return true;
}

bool CXmlDoc::FindElement(const QString &name)
{
    // The search continues after the current element; with none current, it starts at the parent's
    // first child.
    const int first = currentPos_ != 0 ? index_[currentPos_].nextSibling : index_[parentPos_].firstChild;
    return FindMatchingElement(first, name);
}

bool CXmlDoc::FindChildElement(const QString &name)
{
    // With no current element, the next element at this level of any name becomes current first,
    // and its children are then searched.
    if (currentPos_ == 0 && !FindElement())
        return false;
    const int first = childPos_ != 0 ? index_[childPos_].nextSibling : index_[currentPos_].firstChild;
    return FindMatchingChild(first, name);
}

bool CXmlDoc::EnterElement()
{
    if (currentPos_ == 0)
        return false;
    // The current child becomes the element. With no child, currentPos_ becomes 0, so the next
    // FindElement starts at the first child of the new parent.
    parentPos_ = currentPos_;
    currentPos_ = childPos_;
    childPos_ = 0;
    nodeKind_ = currentPos_ != 0 ? XmlNodeElement : 0;
    return true;
}

bool CXmlDoc::LeaveElement()
{
    if (parentPos_ == 0)
        return false;
    // This is the inverse of EnterElement. The element just left becomes the child position, so
    // FindChildElement continues after it.
    childPos_ = currentPos_;
    currentPos_ = parentPos_;
    parentPos_ = index_[currentPos_].parent;
    nodeKind_ = XmlNodeElement;
    return true;
}

void CXmlDoc::ResetChildPos()
{
    childPos_ = 0;
    nodeKind_ = currentPos_ != 0 ? XmlNodeElement : 0;
}

QString CXmlDoc::GetChildText() const
{
    return GetTextAt(childPos_);
}

QString CXmlDoc::GetChildAttribute(const QString &name) const
{
    return GetAttributeAt(childPos_, name);
}

bool CXmlDoc::HasChildAttribute(const QString &name) const
{
    return HasAttributeAt(childPos_, name);
}

QString CXmlDoc::GetTagNameAt(int pos) const
{
    return TagNameAt(pos).toString();
}

QString CXmlDoc::GetTextAt(int pos) const
{
    if (!ValidPos(pos))
        return QString();
    const ElementEntry &e = index_[pos];
    // Only an element with an end tag and no child elements has text. An empty-element tag, or an
    // unended one, has endTagLength 0.
    if (e.endTagLength == 0 || e.firstChild != 0)
        return QString();
    const auto *s = Chars();
    // For "<a>xy</a>" at 0 (start tag 3, end tag 4, length 9), from is 3 and to is 5.
    const int from = e.start + e.startTagLength;
    const int to = e.start + e.length - e.endTagLength;
    if (from >= to)
        return QString();
    // Plain content, the common case, is copied in one go; a short text is
    // copied while it is looked at, and the copy kept unless it holds markup or
    // references.
    bool markup = false;
    bool reference = false;
    if (to - from <= 64) {
        QString plain(to - from, Qt::Uninitialized);
        if (!copyNoting(s + from, to - from, reinterpret_cast<char16_t *>(plain.data()), u'<', u'&'))
            return plain;
        for (int i = from; i < to; ++i) {
            markup |= s[i] == u'<';
            reference |= s[i] == u'&';
        }
    } else {
        // A long text is never scanned for '&': it always goes through UnescapeText.
        markup = find(s, from, to, u'<') >= 0;
        reference = true;
    }
    if (!markup)
        return reference ? UnescapeText(QStringView(s + from, to - from)) : QString(reinterpret_cast<const QChar *>(s + from), to - from);

    // Text nodes unescaped and CDATA sections as they stand; comments,
    // processing instructions and whitespace-only text are dropped.
    QString out;
    // Each node is scanned no further than the end-tag boundary, so ScanNode reports XmlNodeEnd
    // only once at reaches it. Node kinds other than text and CDATA add nothing.
    for (int at = from; at < to;) {
        const ScannedNode node = ScanNode(s, at, to);
        if (node.kind == XmlNodeEnd)
            break;
        if (node.kind == XmlNodeText) {
            out += UnescapeText(QStringView(s + node.start, node.length));
        } else if (node.kind == XmlNodeCData) {
            constexpr int open = 9;  // <![CDATA[
            constexpr int close = 3; // ]]>
            // A CDATA node can be shorter than its delimiters. For example, "<![C]]>" scans as
            // CDATA of length 7, and this check keeps it from giving a negative length.
            if (node.length >= open + close)
                out += QStringView(s + node.start + open, node.length - open - close);
        }
        at = node.start + node.length;
    }
    return out;
}

bool CXmlDoc::FindAttributeAt(int pos, const QString &name, QStringView *value) const
{
    // Nothing is read while there is no current element, even for a valid pos.
    if (!ValidPos(pos) || currentPos_ == 0)
        return false;
    XmlAttributeScanner scan(text_, index_[pos]);
    XmlAttributeScanner::Attribute a;
    while (scan.Next(a)) {
        // The first attribute whose name matches wins. Later duplicates are never looked at.
        if (matchesNamePattern(a.Name(), name)) {
            *value = a.Value();
            return true;
        }
    }
    return false;
}

QString CXmlDoc::GetAttributeAt(int pos, const QString &name) const
{
    QStringView value;
    // The value is unescaped here, and HasAttributeAt is true even when the value is empty.
    return FindAttributeAt(pos, name, &value) ? UnescapeText(value) : QString();
}

bool CXmlDoc::HasAttributeAt(int pos, const QString &name) const
{
    QStringView value;
    return FindAttributeAt(pos, name, &value);
}

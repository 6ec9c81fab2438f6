#pragma once

#include "core/text_room.h"
#include "core/xml_element_index.h"

#include <QString>
#include <QStringView>

#include <initializer_list>
#include <utility>

// What CXmlDoc::ScanNode found at an offset.
enum XmlNodeKind : int {
    XmlNodeEndTag = 0,
    XmlNodeElement = 1,
    XmlNodeText = 2,
    XmlNodeWhitespace = 4,
    XmlNodeCData = 8,
    XmlNodeProcessingInstruction = 16,
    XmlNodeComment = 32,
    XmlNodeDocumentType = 64,
    XmlNodeSyntaxError = -1,
    XmlNodeEnd = -2,
};

// Syntax errors and unfinished constructs the scanner reports.
enum XmlSyntaxError : int { XmlFirstTag, XmlExclamationTag, XmlDoctypeTag, XmlCommentTag, XmlCDataSection };
enum XmlUnterminated : int {
    XmlUnterminatedStartTag,
    XmlUnterminatedEndTag,
    XmlUnterminatedCData,
    XmlUnterminatedProcessingInstruction,
    XmlUnterminatedComment,
    XmlUnterminatedDocumentType,
    XmlUnterminatedTag,
};

// The document of every payload: one UTF-16 text and an index of its elements.
// There is no node tree; parsing fills the index in one pass, navigation moves
// three positions over it (parent, current element, current child), and edits
// splice the text and patch the index without parsing again. Positions are
// entry numbers of the index and stay valid across edits.
class CXmlDoc {
public:
    // Flags of AddElement.
    static constexpr int AddNoBreaks = 2;    // no line breaks, no whitespace skipping
    static constexpr int AddAsChild = 0x4000; // under the current element, after the current child

    CXmlDoc();
    explicit CXmlDoc(const QString &text);
    explicit CXmlDoc(const char16_t *text);
    CXmlDoc(const CXmlDoc &other);
    CXmlDoc &operator=(const CXmlDoc &other);
    ~CXmlDoc();

    void Assign(const CXmlDoc &other);

    // Replace the text and parse it; true when it is well formed.
    bool SetDocText(const QString &text);
    // With null the text becomes empty and the index is released first.
    bool SetDocChars(const char16_t *text);
    bool Parse();
    // Exactly one root element and no problem found by the parse.
    bool IsWellFormed() const;

    const QString &GetDocText() const { return text_; }
    // Hands the text over to go into a request's reply (it stays counted in
    // the request's memory until the request ends); the document is empty then.
    QString TakeDocText();
    // One empty element per problem of the last parse.
    const QString &GetResultLog() const { return resultLog_; }
    // The log as one line of readable text.
    QString GetResultText() const;

    // Navigation; false leaves the positions as they were.
    bool FindElement(const QString &name = QString());
    bool FindChildElement(const QString &name = QString());
    bool EnterElement();
    bool LeaveElement();
    void ResetChildPos();

    int ParentPos() const { return parentPos_; }
    int CurrentPos() const { return currentPos_; }
    int ChildPos() const { return childPos_; }
    int NodeKind() const { return nodeKind_; }
    int ElementCount() const { return nextFree_ - 1; }
    // Entry 0 (the document) up to ElementCount().
    const ElementEntry &GetEntry(int pos) const { return index_[pos]; }

    // Reading; a missing element or attribute reads as empty.
    QString GetChildText() const;
    QString GetChildAttribute(const QString &name) const;
    QString GetTextAt(int pos) const;
    QString GetAttributeAt(int pos, const QString &name) const;
    // Whether the element has the attribute at all: an empty value is one.
    bool HasChildAttribute(const QString &name) const;
    bool HasAttributeAt(int pos, const QString &name) const;
    QString GetTagNameAt(int pos) const;
    // The same in place, valid until the document changes.
    QStringView TagNameAt(int pos) const;

    // Writing.
    bool SetAttribute(int pos, const QString &name, const QString &value);
    bool SetChildAttribute(const QString &name, const QString &value);
    bool SetChildAttributeInt(const QString &name, int value);
    bool AddElement(const QString &name, const QString &text, int flags);
    bool AddSiblingElement(const QString &name, const QString &text = QString(), int flags = 0);
    bool AddChildElement(const QString &name, const QString &text = QString());
    bool AddChildElementInt(const QString &name, int value);

    // Element text escapes < & >; attribute values also ' and ".
    static QString EscapeText(QStringView text, bool attribute);
    // Entity and character references resolved in one pass; unknown ones stay.
    static QString UnescapeText(QStringView text);

    // One node at an offset, not reaching beyond limit.
    struct ScannedNode {
        int kind;         // XmlNodeKind
        int start;
        int length;
        int nameLength;   // tag name of a start or end tag
        bool empty;       // an empty-element tag
        int error;        // XmlSyntaxError, -1 when none
        int unterminated; // XmlUnterminated, -1 when none
    };
    static ScannedNode ScanNode(const char16_t *text, int offset, int limit);

private:
    friend class XmlElementParser;
    friend class XmlChildNames;

    void LogEvent(QStringView event, std::initializer_list<std::pair<QStringView, QString>> attributes);
    // No entry is added once the log is longer than 999 characters.
    bool LogFull() const { return resultLog_.size() > 999; }
    int TakeEntry();
    bool ValidPos(int pos) const { return pos > 0 && pos < nextFree_; }
    // The text's characters; only read where an entry exists, so never of a null text.
    const char16_t *Chars() const { return reinterpret_cast<const char16_t *>(text_.constData()); }
    // The attribute's raw value, before references are resolved.
    bool FindAttributeAt(int pos, const QString &name, QStringView *value) const;
    bool FindMatchingElement(int first, const QString &name);
    bool FindMatchingChild(int first, const QString &name);
    int MatchFrom(int first, const QString &name) const;
    bool TagNameEquals(int pos, QStringView name) const;
    void LinkElement(int entry, int parent, int before);
    void AdjustPositions(int point, int delta, int grown, int scanEnd);

    QString text_;
    QString resultLog_;
    int parentPos_ = 0;
    int currentPos_ = 0;
    int childPos_ = 0;
    int nextFree_ = 1;
    int deletedList_ = 0;
    int nodeKind_ = 0;
    int nodeOffset_ = 0;
    int nodeLength_ = 0;
    int docFlags_ = 0;
    // Largest start of any element: an edit past it moves no entry, which keeps
    // appending at the end of a large document cheap.
    int maxStart_ = -1;
    // The text, the index and the pieces spliced in count in the calling
    // thread's request's memory as they grow (the index by itself); an edit
    // that would not fit is not made (and the request is refused).
    ElementIndex index_;
    QString scratch_;
    TextRoom textRoom_;
    TextRoom scratchRoom_;
};

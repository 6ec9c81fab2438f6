#pragma once

#include "core/text_room.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <vector>

// Writes a document front to back with the text CXmlDoc gives the same
// elements added one after another (each element on its own line, an element
// without content as "<name/>", escaping as CXmlDoc writes it), without
// keeping an index. For large generated documents such as query rows, whose
// text is all the caller wants.
class XmlStreamWriter {
public:
    // Opens the root element.
    explicit XmlStreamWriter(const QString &root);

    // An element holding further elements; closed by EndElement.
    void BeginElement(QStringView name);
    // The same with one attribute.
    void BeginElement(QStringView name, QStringView attribute, QStringView value);
    void EndElement();
    // An element with text (none when empty) and optionally one attribute.
    void AddElement(QStringView name, QStringView text);
    void AddElement(QStringView name, QStringView text, QStringView attribute, QStringView value);
    // The same with the text as UTF-8 bytes (read as QString::fromUtf8 reads
    // them), decoded straight into the document.
    void AddElementUtf8(QStringView name, QByteArrayView text);

    // Room made ahead, where the request's memory takes it.
    void Reserve(qsizetype characters);
    // Room for `units` more, made now: false, with the refusal of rows, when
    // it would not fit into the calling thread's request's memory, which goes
    // on (the caller leaves the part out and says so). Within it the writes
    // that follow grow nothing.
    bool MakeRoom(qsizetype units, QString *refusal);
    qsizetype Size() const { return text_.size(); }
    // The place where the next element of the innermost open one goes, and
    // back to it: what was written after it goes (elements opened after it
    // must have been closed).
    qsizetype Mark();
    void Truncate(qsizetype mark);
    // Whether the document stopped growing: it would not have fit into the
    // calling thread's request's memory (the request is refused).
    bool Refused() const { return refused_; }

    // Closes every open element and hands over the text, which stays counted
    // in the request's memory until the request ends (it goes into a reply).
    QString Finish();

private:
    // Ends the start tag of the innermost open element before its first
    // child; false when the document grows no more.
    bool OpenContent();
    // `units` more units at the end of the text, to be written; where they
    // go, or null when the document grows no more.
    char16_t *Extend(qsizetype units);

    QString text_;
    TextRoom room_;
    bool refused_ = false;
    struct Open {
        QString name;
        bool hasContent;
    };
    std::vector<Open> open_;
    // The name of the element closed last, kept for the next one of that name
    // (the rows of a document), so that no row makes its name again.
    QString closed_;
};

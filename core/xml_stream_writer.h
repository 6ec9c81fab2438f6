#pragma once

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
    void EndElement();
    // An element with text (none when empty) and optionally one attribute.
    void AddElement(QStringView name, QStringView text);
    void AddElement(QStringView name, QStringView text, QStringView attribute, QStringView value);
    // The same with the text as UTF-8 bytes (read as QString::fromUtf8 reads
    // them), decoded straight into the document.
    void AddElementUtf8(QStringView name, QByteArrayView text);

    void Reserve(qsizetype characters);
    qsizetype Size() const { return text_.size(); }

    // Closes every open element and hands over the text.
    QString Finish();

private:
    // Ends the start tag of the innermost open element before its first child.
    void OpenContent();
    // `units` more units at the end of the text, to be written; where they go.
    char16_t *Extend(qsizetype units);

    QString text_;
    struct Open {
        QString name;
        bool hasContent;
    };
    std::vector<Open> open_;
    // The name of the element closed last, kept for the next one of that name
    // (the rows of a document), so that no row makes its name again.
    QString closed_;
};

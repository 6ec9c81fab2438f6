#pragma once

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

    void Reserve(qsizetype characters);
    qsizetype Size() const { return text_.size(); }

    // Closes every open element and hands over the text.
    QString Finish();

private:
    // Ends the start tag of the innermost open element before its first child.
    void OpenContent();

    QString text_;
    struct Open {
        QString name;
        bool hasContent;
    };
    std::vector<Open> open_;
};

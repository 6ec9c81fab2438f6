#pragma once

#include "platform/zip_archive.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

namespace pugi {
struct xml_node_struct;
}

// A Word document (.docx, or a .dotx template) held in memory and filled the way
// the program fills its Word templates: bookmark texts replaced, a bookmarked
// table cell split into rows, table cells written, and whole documents appended
// at the end of another. Every edit works on the main document part's XML; the
// package's other parts travel unchanged.

namespace platform {

// A document that cannot be read, or an edit whose bookmark, table or cell does
// not exist.
class DocxError : public std::runtime_error {
public:
    explicit DocxError(const QString &text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString &text() const { return text_; }

private:
    QString text_;
};

// A table of a document; valid while the document lives and the table is in it.
struct DocxTable {
    pugi::xml_node_struct *node = nullptr;
    bool isValid() const { return node != nullptr; }
};

// A cell as Word counts it: the table, the row among the table's rows and the cell
// among the row's cells, both from 1.
struct DocxCell {
    DocxTable table;
    int row = 0;
    int column = 0;
};

class DocxDocument {
public:
    // Reads a package; throws DocxError when it is no Word document. A template's
    // main part becomes a document's, as when Word makes a new document from it.
    static DocxDocument load(const QString &path, const ZipLimits &limits = ZipLimits());
    static DocxDocument fromBytes(const QByteArray &bytes, const ZipLimits &limits = ZipLimits());

    DocxDocument(DocxDocument &&) noexcept;
    DocxDocument &operator=(DocxDocument &&) noexcept;
    ~DocxDocument();

    // A fresh copy, as a new document made from the same template.
    DocxDocument clone() const;

    QStringList bookmarkNames() const;
    bool hasBookmark(const QString &name) const;

    // Replaces what the bookmark encloses by the text, in the formatting of its
    // first run; the bookmark then encloses the new text. Line breaks become
    // breaks, tabs tabs; characters XML cannot hold are dropped.
    void setBookmarkText(const QString &name, const QString &text);

    // The first cell of the bookmark's range and the innermost table around it.
    DocxCell bookmarkCell(const QString &name) const;
    // Splits the cell into `rows` rows of one column, as Word's cell split does:
    // rows are added below it, in which the row's other cells continue
    // vertically merged; a cell that already spans rows is divided first.
    void splitCell(const DocxCell &cell, int rows);
    // Replaces the content of the cell at (row, column) of the table by the text.
    void setCellText(const DocxTable &table, int row, int column, const QString &text);
    QString cellText(const DocxTable &table, int row, int column) const;
    int rowCount(const DocxTable &table) const;

    // Appends the body of `other` at the end of this document (replacing an empty
    // last paragraph), with the styles, pictures and links it needs. Bookmarks
    // whose names this document has already are not carried over.
    void appendDocument(const DocxDocument &other);

    // The main document part as it stands.
    QByteArray documentXml() const;
    // The whole package.
    QByteArray toBytes() const;
    // Writes the package; throws DocxError when the file cannot be written.
    void save(const QString &path) const;

private:
    DocxDocument();
    static DocxDocument fromBytes(const QByteArray &bytes, const ZipLimits &limits, const QString &path);
    struct Data;
    std::unique_ptr<Data> d;
};

} // namespace platform

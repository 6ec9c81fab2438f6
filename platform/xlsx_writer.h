#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// New .xlsx workbooks through libxlsxwriter in its constant-memory mode: the rows of
// each sheet are written in order (a row once left cannot be written again), each
// sheet goes to a temporary file row by row, and the package is built when the book
// is closed. Memory stays flat whatever the number of rows.

namespace platform {

struct XlsxSheet {
    QString name;
    // The columns written formatted as text ("@"), so that a value keeps the text it
    // was written with ("3.50", "007") and anything typed into them later is text too.
    bool textCells = false;
};

class XlsxWriter {
public:
    // The most a cell holds, in characters, and the rows and columns of a sheet.
    static constexpr int MaxCellText = 32767;
    static constexpr int MaxRows = 1048576;
    static constexpr int MaxColumns = 16384;

    XlsxWriter();
    ~XlsxWriter(); // a book not closed is abandoned and leaves no file
    XlsxWriter(const XlsxWriter &) = delete;
    XlsxWriter &operator=(const XlsxWriter &) = delete;

    // Starts the book that close() writes to `path`, with its sheets in order and
    // `active` (0-based) the sheet it opens on. False with errorString().
    bool begin(const QString &path, const QList<XlsxSheet> &sheets, int active);
    // A text cell, rows and columns from 0. False with errorString() for a cell
    // outside the sheet, in a row before the one being written, or too long a text.
    bool writeText(int sheet, int row, int column, const QString &text);
    // Builds the package; false with errorString() (and no file) when it could not be written.
    bool close();
    bool isOpen() const;

    QString errorString() const { return error_; }

    // Why a sheet name cannot stand beside the others (compared in any case);
    // empty when it can.
    static QString sheetNameProblem(const QString &name, const QStringList &others);

private:
    struct Book;
    std::unique_ptr<Book> book_;
    QString path_;
    QString error_;
};

} // namespace platform

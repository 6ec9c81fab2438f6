/*
 * Writes a new .xlsx workbook through libxlsxwriter. begin() checks every sheet name, creates the
 * workbook under a ".part" name beside the target and adds its sheets; writeText() puts string
 * cells into them; close() spreads the text format over the written columns, has the library build
 * the package, and renames the part file over the target. Book holds the library's workbook and
 * three vectors indexed by sheet, giving each sheet's handle, format and written-column count,
 * which begin() fills together. A writer runs one begin() to close() cycle at a time: begin()
 * refuses while a book is open, and close() drops the book whether or not the write succeeds.
 */
#include "platform/xlsx_writer.h"

#include <QFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <vector>

namespace platform {

struct XlsxWriter::Book {
    // Owned by the Book and freed by ~Book, unless close() has already taken it out and set this
    // to null.
    lxw_workbook *workbook = nullptr;
    std::vector<lxw_worksheet *> sheets;
    std::vector<lxw_format *> formats; // per sheet: the cells' format, or none
    std::vector<int> columns;          // per sheet: the columns written so far
    QByteArray utf8;                   // one cell's text, reused

    ~Book()
    {
        // A book never closed is dropped without writing anything.
        if (workbook)
            lxw_workbook_free(workbook);
    }
};

XlsxWriter::XlsxWriter() = default;

XlsxWriter::~XlsxWriter() = default;

namespace {

// The book is built under a name of its own beside the file and moved over it
// only when whole.
QString partPath(const QString &path)
{
    // For "out.xlsx" this gives "out.xlsx.part"; begin() and close() both derive it from the same
    // path, so they agree on the file.
    return path + QStringLiteral(".part");
}

} // namespace

// The checks run in a fixed order, and the first failure is returned: empty, more than 31
// characters, a forbidden character, a leading or trailing apostrophe, and last a clash with any
// of the others.
QString XlsxWriter::sheetNameProblem(const QString &name, const QStringList &others)
{
    if (name.isEmpty())
        return QStringLiteral("工作表名称不能为空");
    // Counted in code points, not UTF-16 units, so a name of 31 characters outside the BMP is 62
    // units and still passes.
    if (name.toUcs4().size() > 31)
        return QStringLiteral("工作表名称不能超过31个字符");
    for (const QChar c : name) {
        if (QStringLiteral("[]:*?/\\").contains(c))
            return QStringLiteral("工作表名称不能包含 [ ] : * ? / \\ 这些字符");
    }
    if (name.startsWith(u'\'') || name.endsWith(u'\''))
        return QStringLiteral("工作表名称不能以单引号开始或结束");
    for (const QString &other : others) {
        // "Sheet1" and "SHEET1" clash; the message quotes the existing name as it was written.
        if (other.compare(name, Qt::CaseInsensitive) == 0)
            return QStringLiteral("工作簿中已有名为\"%1\"的工作表").arg(other);
    }
    return QString();
}

bool XlsxWriter::begin(const QString &path, const QList<XlsxSheet> &sheets, int active)
{
    if (book_) {
        error_ = QStringLiteral("工作簿已经开始");
        return false;
    }
    // Each name is checked only against the names before it, so of two clashing names the second
    // one is reported.
    QStringList names;
    for (const XlsxSheet &sheet : sheets) {
        const QString problem = sheetNameProblem(sheet.name, names);
        if (!problem.isEmpty()) {
            error_ = problem;
            return false;
        }
        names.append(sheet.name);
    }
    // Checked after the names, so an empty list reaches this message.
    if (sheets.isEmpty()) {
        error_ = QStringLiteral("工作簿没有工作表");
        return false;
    }
    // The library creates only the part file; the target itself is not touched until close()
    // succeeds.
    const QByteArray file = QFile::encodeName(partPath(path));
    lxw_workbook_options options = {};
    // In constant-memory mode the library keeps just the row in progress for each sheet, so rows
    // must be written in order.
    options.constant_memory = LXW_TRUE;
    auto book = std::make_unique<Book>();
    book->workbook = workbook_new_opt(file.constData(), &options);
    // The local book is dropped on every early return here, and book_ stays empty, so the writer
    // stays closed.
    if (!book->workbook) {
        error_ = QStringLiteral("无法创建工作簿");
        return false;
    }
    lxw_format *text = nullptr;
    for (const XlsxSheet &sheet : sheets) {
        lxw_worksheet *worksheet = workbook_add_worksheet(book->workbook, sheet.name.toUtf8().constData());
        if (!worksheet) {
            error_ = QStringLiteral("无法创建工作表\"%1\"").arg(sheet.name);
            return false;
        }
        lxw_format *format = nullptr;
        if (sheet.textCells) {
            // One "@" format is made on first need and shared by every textCells sheet; other
            // sheets get null, which leaves their cells in the default format.
            if (!text) {
                text = workbook_add_format(book->workbook);
                format_set_num_format(text, "@");
            }
            format = text;
        }
        book->sheets.push_back(worksheet);
        book->formats.push_back(format);
        book->columns.push_back(0);
    }
    // An index outside the sheets is ignored, and the library's default active sheet stands.
    if (active >= 0 && active < int(book->sheets.size()))
        worksheet_activate(book->sheets[size_t(active)]);
    // The state is stored only after every step has succeeded.
    path_ = path;
    book_ = std::move(book);
    error_.clear();
    return true;
}

bool XlsxWriter::writeText(int sheet, int row, int column, const QString &text)
{
    // This also catches a writer that was never begun or has already been closed.
    if (!book_ || sheet < 0 || sheet >= int(book_->sheets.size())) {
        error_ = QStringLiteral("没有这个工作表");
        return false;
    }
    if (row < 0 || row >= MaxRows || column < 0 || column >= MaxColumns) {
        error_ = QStringLiteral("第%1行第%2列超出了工作表的范围(最多%3行、%4列)")
                     .arg(row + 1)
                     .arg(column + 1)
                     .arg(MaxRows)
                     .arg(MaxColumns);
        return false;
    }
    // UTF-16 units are never fewer than code points, so the costlier code-point count runs only
    // when the unit count is already over the limit. For example, 32768 units holding two
    // surrogate pairs are 32766 characters and pass.
    if (text.size() > MaxCellText && text.toUcs4().size() > MaxCellText) {
        error_ = QStringLiteral("第%1行第%2列的文字超过了一个单元格最多能放的%3个字符")
                     .arg(row + 1)
                     .arg(column + 1)
                     .arg(MaxCellText);
        return false;
    }
    // The library takes a NUL-terminated UTF-8 string, which QByteArray's constData supplies.
    book_->utf8 = text.toUtf8();
    int &columns = book_->columns[size_t(sheet)];
    // A write at column 4 (the fifth column) raises the count to at least 5, which is the width
    // that close() formats.
    columns = std::max(columns, column + 1);
    const lxw_error result = worksheet_write_string(book_->sheets[size_t(sheet)], lxw_row_t(row), lxw_col_t(column),
                                                    book_->utf8.constData(), book_->formats[size_t(sheet)]);
    if (result != LXW_NO_ERROR) {
        // This code is reported as a row already written, the case the header describes; any other
        // code carries the library's own text.
        error_ = result == LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE
                     ? QStringLiteral("第%1行已经写过,不能再写").arg(row + 1)
                     : QString::fromUtf8(lxw_strerror(result));
        return false;
    }
    return true;
}

bool XlsxWriter::close()
{
    if (!book_) {
        error_ = QStringLiteral("没有打开的工作簿");
        return false;
    }
    // The text format covers the columns written and no more: a sheet that
    // claims every column tells readers its used range is the whole width.
    for (size_t i = 0; i < book_->sheets.size(); ++i) {
        // A count of 3 formats columns 0 to 2 at the default width; sheets without a format or
        // without cells are left alone.
        if (book_->formats[i] && book_->columns[i] > 0)
            worksheet_set_column(book_->sheets[i], 0, lxw_col_t(book_->columns[i] - 1), LXW_DEF_COL_WIDTH,
                                 book_->formats[i]);
    }
    // The pointer is taken out of the Book before the reset, so that ~Book does not free it;
    // workbook_close writes the package and frees the workbook.
    lxw_workbook *workbook = book_->workbook;
    book_->workbook = nullptr;
    book_.reset();
    const lxw_error result = workbook_close(workbook);
    const QString part = partPath(path_);
    if (result != LXW_NO_ERROR) {
        error_ = QStringLiteral("无法写入%1:%2").arg(path_, QString::fromUtf8(lxw_strerror(result)));
        // A failed build leaves no part file behind, and the target keeps its old content.
        QFile::remove(part);
        return false;
    }
    // QFile::rename does not replace an existing file, so the old target is removed first.
    if (QFile::exists(path_))
        QFile::remove(path_);
    if (!QFile::rename(part, path_)) {
        error_ = QStringLiteral("无法写入%1").arg(path_);
        // The part file is removed here as well, so it never lingers under its own name.
        QFile::remove(part);
        return false;
    }
    return true;
}

bool XlsxWriter::isOpen() const
{
    return book_ != nullptr;
}

} // namespace platform

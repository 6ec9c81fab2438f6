// The helper's side of .xls reading: the workbook read whole by libfreexl and
// answered as bytes (see readXlsAnswer). Compiled only into the helper vesk-xls,
// whose address space is limited; the program never loads the library.
#include "platform/workbook_books.h"

#include <QFile>
#include <QtEndian>

#include <freexl.h>

namespace platform {

namespace {

// Turns a libfreexl error code into the reason shown to the user; codes without their own text
// keep their number in a general message.
QString freexlErrorText(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("文件不存在");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("内存不足");
    case FREEXL_INVALID_CHARACTER:
    case FREEXL_UNSUPPORTED_CHARSET:
        return QStringLiteral("文字的编码无法识别");
    case FREEXL_CRAFTED_FILE:
        return QStringLiteral("文件结构被篡改");
    default:
        return QStringLiteral("文件结构无效(%1)").arg(code);
    }
}

// A date and time whose time is midnight shows as the day alone, as a cell does.
QString dateCellText(const char *text)
{
    // A 19-character date-time ending in " 00:00:00" loses those 9 characters and leaves the
    // 10-character day; every other text passes unchanged.
    QString value = QString::fromUtf8(text);
    if (value.size() == 19 && value.endsWith(QLatin1String(" 00:00:00")))
        value.chop(9);
    return value;
}

// The workbook as libfreexl reads it; only the helper uses it.
class LibraryBook {
public:
    ~LibraryBook()
    {
        // Only a handle from a successful open is still set here, because load clears it after a
        // failed open.
        if (handle_)
            freexl_close(handle_);
    }

    bool load(const QString &path, QString *error)
    {
        const int opened = freexl_open(QFile::encodeName(path).constData(), &handle_);
        if (opened != FREEXL_OK) {
            // Closed and cleared here, so the destructor does not close it a second time.
            if (handle_) {
                freexl_close(handle_);
                handle_ = nullptr;
            }
            *error = QStringLiteral("无法读取Excel文件%1:%2").arg(path, freexlErrorText(opened));
            return false;
        }
        unsigned int info = 0;
        if (freexl_get_info(handle_, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
            *error = QStringLiteral("Excel文件%1有密码保护,不能读取").arg(path);
            return false;
        }
        unsigned int sheets = 0;
        if (freexl_get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK) {
            *error = QStringLiteral("Excel文件已损坏:没有工作表");
            return false;
        }
        // Sheet indexes are passed as unsigned short, so at most 0xFFFF names are listed. A name
        // that cannot be read stays as an empty entry, so names keep the library's sheet
        // positions.
        for (unsigned int i = 0; i < sheets && i < 0xFFFF; ++i) {
            const char *name = nullptr;
            if (freexl_get_worksheet_name(handle_, static_cast<unsigned short>(i), &name) != FREEXL_OK || !name)
                names.append(QString());
            else
                names.append(QString::fromUtf8(name));
        }
        return true;
    }

    bool readSheet(int index, const SheetLimits &limits, SheetCells *cells, QString *error)
    {
        // A copy, so that every error names the sheet.
        const QString sheet = names[index];
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_select_active_worksheet(handle_, static_cast<unsigned short>(index)) != FREEXL_OK
            || freexl_worksheet_dimensions(handle_, &rows, &columns) != FREEXL_OK) {
            *error = QStringLiteral("Excel文件已损坏:工作表\"%1\"无法读取").arg(sheet);
            return false;
        }
        // The dimensions the file states bound what is looked at; the used range is
        // where values stand.
        if (!usedRangeFits(sheet, rows, columns, limits, error))
            return false;
        // The loops run over the declared rows times columns, already bounded by usedRangeFits.
        // They turn the library's 0-based positions into 1-based ones: row 0, column 2 is set as
        // 1, 3.
        for (unsigned int row = 0; row < rows; ++row) {
            for (unsigned short column = 0; column < columns; ++column) {
                FreeXL_CellValue value;
                // A cell the library cannot give is skipped rather than failing the sheet.
                if (freexl_get_cell_value(handle_, row, column, &value) != FREEXL_OK)
                    continue;
                QString text;
                switch (value.type) {
                case FREEXL_CELL_INT:
                    text = QString::number(value.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    // Doubles take the shared number text of up to 15 significant digits.
                    text = sheetNumberText(value.value.double_value);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    text = QString::fromUtf8(value.value.text_value);
                    break;
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    // Dates come as the library's own text, with a midnight time trimmed by
                    // dateCellText.
                    text = dateCellText(value.value.text_value);
                    break;
                // Any other type leaves the text empty, and the cell is dropped below.
                default:
                    break;
                }
                if (text.isEmpty())
                    continue;
                // Checks the count this value would make, so reading stops at the first value over
                // the limit instead of after the whole sheet.
                if (!valueCountFits(sheet, cells->valueCount() + 1, limits, error))
                    return false;
                cells->set(int(row) + 1, int(column) + 1, text);
            }
        }
        return true;
    }

    QStringList names;

private:
    // The opaque libfreexl handle, null until load opens one.
    const void *handle_ = nullptr;
};

// The answer's bytes (the format is beside kXlsAnswerMagic).
class AnswerWriter {
public:
    // The bytes start with kXlsAnswerMagic, then hold each field in the order of the calls.
    void byte(char b) { bytes.append(b); }
    void number(quint32 n)
    {
        char raw[4];
        // Counts and positions take 4 little-endian bytes, as AnswerReader reads them.
        qToLittleEndian(n, raw);
        bytes.append(raw, 4);
    }
    void text(const QString &t)
    {
        const QByteArray utf8 = t.toUtf8();
        // A text is its UTF-8 byte length, not its character count, followed by those bytes.
        number(quint32(utf8.size()));
        bytes.append(utf8);
    }
    QByteArray bytes = QByteArray(kXlsAnswerMagic);
};

} // namespace

QByteArray readXlsWithLibrary(const QString &path, const SheetLimits &limits)
{
    AnswerWriter answer;
    LibraryBook book;
    QString error;
    // A workbook that cannot be loaded makes the whole answer a refusal: 0, then the reason.
    if (!book.load(path, &error)) {
        answer.byte(0);
        answer.text(error);
        return answer.bytes;
    }
    answer.byte(1);
    // All the names come before any sheet's values, so the reader learns the sheet count first.
    answer.number(quint32(book.names.size()));
    for (const QString &name : std::as_const(book.names))
        answer.text(name);
    for (int i = 0; i < book.names.size(); ++i) {
        SheetCells cells;
        // A failed sheet is answered with 0 and its reason, and the later sheets are still read.
        // The cells are fresh on each pass, so no partial values from a failed sheet are written.
        if (!book.readSheet(i, limits, &cells, &error)) {
            answer.byte(0);
            answer.text(error);
            continue;
        }
        // finish() comes before the count and the walk, as forEachValue expects.
        cells.finish();
        answer.byte(1);
        answer.number(quint32(cells.valueCount()));
        cells.forEachValue([&](int row, int column, const QString &text) {
            answer.number(quint32(row));
            answer.number(quint32(column));
            answer.text(text);
        });
    }
    return answer.bytes;
}

} // namespace platform

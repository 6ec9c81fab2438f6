// Binary .xls workbooks (BIFF 2 to 8). libfreexl reads the file whole when it
// is opened, sizing each sheet by the dimensions the file declares, and a
// damaged file can make it read outside its buffers. So the program never runs
// it itself: the declared sizes are checked first (checkXlsRecords), then the
// helper vesk-xls, whose address space is limited, reads every sheet with the
// library and answers with their values; a helper that runs out of memory or
// crashes only ends itself.
#include "platform/workbook_books.h"

#include "platform/helper_process.h"
#include "platform/xls_records.h"

#include <QFile>
#include <QtEndian>

#include <freexl.h>

#include <algorithm>
#include <variant>
#include <vector>

namespace platform {

namespace {

// The helper's own code and libraries, before the library allocates anything.
constexpr qint64 kHelperBaseAddressSpace = qint64(256) << 20;
// What the library may allocate beyond that: the cells of the largest area the
// limits allow, with room for their texts.
constexpr qint64 kCellBytes = 48;
// The helper's answer is bounded like the workbook's values.
constexpr qint64 kMaxAnswerBytes = qint64(1) << 30;
constexpr int kHelperTimeMs = 120000;
const QByteArray kAnswerMagic = "VXLS1";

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
        if (handle_)
            freexl_close(handle_);
    }

    bool load(const QString &path, QString *error)
    {
        const int opened = freexl_open(QFile::encodeName(path).constData(), &handle_);
        if (opened != FREEXL_OK) {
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
        for (unsigned int row = 0; row < rows; ++row) {
            for (unsigned short column = 0; column < columns; ++column) {
                FreeXL_CellValue value;
                if (freexl_get_cell_value(handle_, row, column, &value) != FREEXL_OK)
                    continue;
                QString text;
                switch (value.type) {
                case FREEXL_CELL_INT:
                    text = QString::number(value.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    text = sheetNumberText(value.value.double_value);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    text = QString::fromUtf8(value.value.text_value);
                    break;
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    text = dateCellText(value.value.text_value);
                    break;
                default:
                    break;
                }
                if (text.isEmpty())
                    continue;
                if (!valueCountFits(sheet, cells->valueCount() + 1, limits, error))
                    return false;
                cells->set(int(row) + 1, int(column) + 1, text);
            }
        }
        return true;
    }

    QStringList names;

private:
    const void *handle_ = nullptr;
};

// The answer: the magic, then 1 and the sheets, or 0 and why not. Sheets: their
// count and names, then per sheet 1 and its values (count, then row, column
// and text each), or 0 and why not. Counts and numbers are 4-byte little
// endian; texts their UTF-8 length and bytes.
class AnswerWriter {
public:
    void byte(char b) { bytes.append(b); }
    void number(quint32 n)
    {
        char raw[4];
        qToLittleEndian(n, raw);
        bytes.append(raw, 4);
    }
    void text(const QString &t)
    {
        const QByteArray utf8 = t.toUtf8();
        number(quint32(utf8.size()));
        bytes.append(utf8);
    }
    QByteArray bytes = kAnswerMagic;
};

class AnswerReader {
public:
    explicit AnswerReader(const QByteArray &bytes) : bytes_(bytes) {}
    bool byte(char *b)
    {
        if (at_ >= bytes_.size())
            return false;
        *b = bytes_[at_++];
        return true;
    }
    bool number(quint32 *n)
    {
        if (bytes_.size() - at_ < 4)
            return false;
        *n = qFromLittleEndian<quint32>(bytes_.constData() + at_);
        at_ += 4;
        return true;
    }
    bool text(QString *t)
    {
        quint32 size = 0;
        if (!number(&size) || bytes_.size() - at_ < qsizetype(size))
            return false;
        *t = QString::fromUtf8(bytes_.constData() + at_, qsizetype(size));
        at_ += qsizetype(size);
        return true;
    }
    qsizetype left() const { return bytes_.size() - at_; }
    bool skip(const QByteArray &head)
    {
        if (!bytes_.startsWith(head))
            return false;
        at_ = head.size();
        return true;
    }

private:
    const QByteArray &bytes_;
    qsizetype at_ = 0;
};

// The sheets the helper read, each its values or why they could not be read.
class AnsweredBook : public WorkbookReader::Book {
public:
    bool readSheet(int index, const SheetLimits &, SheetCells *cells, QString *error) override
    {
        if (const auto *failure = std::get_if<QString>(&sheets[size_t(index)])) {
            *error = *failure;
            return false;
        }
        *cells = std::get<SheetCells>(sheets[size_t(index)]);
        return true;
    }

    std::vector<std::variant<SheetCells, QString>> sheets;
};

QString helperFailure(const QString &detail)
{
    return QStringLiteral("Excel文件无法读取:读取它的进程没有完成(%1),文件可能过大或已损坏").arg(detail);
}

} // namespace

QByteArray readXlsWithLibrary(const QString &path, const SheetLimits &limits)
{
    AnswerWriter answer;
    LibraryBook book;
    QString error;
    if (!book.load(path, &error)) {
        answer.byte(0);
        answer.text(error);
        return answer.bytes;
    }
    answer.byte(1);
    answer.number(quint32(book.names.size()));
    for (const QString &name : std::as_const(book.names))
        answer.text(name);
    for (int i = 0; i < book.names.size(); ++i) {
        SheetCells cells;
        if (!book.readSheet(i, limits, &cells, &error)) {
            answer.byte(0);
            answer.text(error);
            continue;
        }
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

std::unique_ptr<WorkbookReader::Book> readXlsAnswer(const QByteArray &bytes, const SheetLimits &limits, QString *error)
{
    const QString broken = QStringLiteral("Excel文件无法读取:读取它的进程给出的内容无效");
    AnswerReader in(bytes);
    char ok = 0;
    if (!in.skip(kAnswerMagic) || !in.byte(&ok)) {
        *error = broken;
        return nullptr;
    }
    if (ok != 1) {
        if (!in.text(error))
            *error = broken;
        return nullptr;
    }
    auto book = std::make_unique<AnsweredBook>();
    quint32 count = 0;
    // Every name takes 4 bytes at least.
    if (!in.number(&count) || count > quint32(in.left() / 4)) {
        *error = broken;
        return nullptr;
    }
    for (quint32 i = 0; i < count; ++i) {
        QString name;
        if (!in.text(&name)) {
            *error = broken;
            return nullptr;
        }
        book->names.append(name);
    }
    for (quint32 i = 0; i < count; ++i) {
        quint32 values = 0;
        QString failure;
        if (!in.byte(&ok) || (ok != 1 && !in.text(&failure))) {
            *error = broken;
            return nullptr;
        }
        if (ok != 1) {
            book->sheets.emplace_back(failure);
            continue;
        }
        // A value takes 12 bytes at least.
        if (!in.number(&values) || values > quint32(in.left() / 12)) {
            *error = broken;
            return nullptr;
        }
        const QString &sheet = book->names[qsizetype(i)];
        if (!valueCountFits(sheet, values, limits, error))
            return nullptr;
        SheetCells cells;
        quint32 usedRows = 0, usedColumns = 0;
        for (quint32 v = 0; v < values; ++v) {
            quint32 row = 0, column = 0;
            QString text;
            if (!in.number(&row) || !in.number(&column) || !in.text(&text) || row < 1 || column < 1) {
                *error = broken;
                return nullptr;
            }
            usedRows = std::max(usedRows, row);
            usedColumns = std::max(usedColumns, column);
            if (!usedRangeFits(sheet, usedRows, usedColumns, limits, error))
                return nullptr;
            cells.set(int(row), int(column), text);
        }
        cells.finish();
        book->sheets.emplace_back(std::move(cells));
    }
    return book;
}

QString xlsHelperPath()
{
#ifdef VESK_XLS_HELPER
    return helperProgramPath(QStringLiteral("vesk-xls"), QStringLiteral(VESK_XLS_HELPER));
#else
    return helperProgramPath(QStringLiteral("vesk-xls"), QString());
#endif
}

std::unique_ptr<WorkbookReader::Book> openXlsBook(const QString &path, const SheetLimits &limits, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法打开文件%1:%2").arg(path, file.errorString());
        return nullptr;
    }
    if (!checkXlsRecords(file.readAll(), limits, error))
        return nullptr;
    file.close();
    const qint64 space = kHelperBaseAddressSpace + limits.maxArea * kCellBytes;
    const HelperAnswer answer =
        runHelper(xlsHelperPath(),
                  {path, QString::number(space), QString::number(limits.maxRows), QString::number(limits.maxColumns),
                   QString::number(limits.maxArea), QString::number(limits.maxCells)},
                  kHelperTimeMs, kMaxAnswerBytes);
    if (!answer.finished) {
        *error = helperFailure(answer.failure);
        return nullptr;
    }
    return readXlsAnswer(answer.output, limits, error);
}

} // namespace platform

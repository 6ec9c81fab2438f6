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

// Reads the helper's answer (the format is beside kXlsAnswerMagic).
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

std::unique_ptr<WorkbookReader::Book> readXlsAnswer(const QByteArray &bytes, const SheetLimits &limits, QString *error)
{
    const QString broken = QStringLiteral("Excel文件无法读取:读取它的进程给出的内容无效");
    AnswerReader in(bytes);
    char ok = 0;
    if (!in.skip(QByteArray(kXlsAnswerMagic)) || !in.byte(&ok)) {
        *error = broken;
        return nullptr;
    }
    // A refusal says why; one without a reason is a broken answer.
    if (ok != 1) {
        if (!in.text(error) || error->isEmpty())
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
        if (!in.byte(&ok) || (ok != 1 && (!in.text(&failure) || failure.isEmpty()))) {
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

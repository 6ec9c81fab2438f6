// Binary workbooks come from users: whatever the bytes, the checks of their
// records refuse them with a reason or sum what they declare within the limits,
// and the answer the reading helper gives is read back within the limits or
// refused. The input is a file (first byte even) or a helper's answer (odd).
#include "platform/workbook_books.h"
#include "platform/xls_records.h"
#include "tests/fuzz/fuzz_support.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    platform::SheetLimits limits;
    limits.maxRows = 5000;
    limits.maxColumns = 300;
    limits.maxArea = 1 << 20;
    limits.maxCells = 1 << 14;
    limits.zip.maxEntries = 64;
    QString error;
    if ((data[0] & 1) == 0) {
        platform::XlsDeclaredSize declared;
        if (!platform::checkXlsRecords(bytes, limits, &error, &declared)) {
            FUZZ_REQUIRE(!error.isEmpty());
            return 0;
        }
        FUZZ_REQUIRE(declared.cells <= limits.maxArea && declared.strings <= limits.maxCells);
        FUZZ_REQUIRE(declared.sheets <= limits.zip.maxEntries);
        return 0;
    }
    const std::unique_ptr<platform::WorkbookReader::Book> book = platform::readXlsAnswer(bytes, limits, &error);
    if (!book) {
        FUZZ_REQUIRE(!error.isEmpty());
        return 0;
    }
    for (int i = 0; i < book->names.size(); ++i) {
        platform::SheetCells cells;
        if (!book->readSheet(i, limits, &cells, &error))
            continue;
        FUZZ_REQUIRE(cells.rowCount() <= limits.maxRows && cells.columnCount() <= limits.maxColumns);
        FUZZ_REQUIRE(cells.valueCount() <= limits.maxCells);
        cells.text(1, 1);
        cells.text(cells.rowCount(), cells.columnCount());
    }
    return 0;
}

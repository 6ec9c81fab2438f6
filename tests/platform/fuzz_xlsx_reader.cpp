// Workbooks come from users: whatever the bytes, the reader must refuse them or
// read them within its limits, without crashing or reading outside its buffers.
// The input is either a whole package, or (first byte odd) the texts of a
// workbook's parts, separated by NUL bytes, packed into a package here so that the
// part readers see XML rather than broken zip data.
#include "platform/workbook_reader.h"
#include "platform/zip_archive.h"
#include "tests/fuzz/fuzz_support.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QByteArray packParts(const QByteArray &texts)
{
    static const char *const names[] = {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/styles.xml",
                                        "xl/workbook.xml", "xl/_rels/workbook.xml.rels", "_rels/.rels"};
    static const char *const defaults[] = {
        "", "", "",
        "<workbook xmlns:r=\"r\"><sheets><sheet name=\"S\" r:id=\"rId1\"/></sheets></workbook>",
        "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"x/sharedStrings\" Target=\"sharedStrings.xml\"/>"
        "<Relationship Id=\"rId3\" Type=\"x/styles\" Target=\"styles.xml\"/></Relationships>",
        "<Relationships><Relationship Id=\"rId1\" Type=\"x/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"};
    const QList<QByteArray> parts = texts.split('\0');
    platform::ZipWriter zip;
    for (int i = 0; i < 6; ++i)
        zip.add(QString::fromLatin1(names[i]), i < parts.size() ? parts[i] : QByteArray(defaults[i]), true);
    return zip.toBytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const QByteArray package = (data[0] & 1) ? packParts(rest) : rest;

    platform::SheetLimits limits;
    limits.maxArea = 1 << 20;
    limits.maxCells = 1 << 16;
    limits.zip.maxEntrySize = 8 << 20;
    limits.zip.maxTotalSize = 32 << 20;
    platform::WorkbookReader reader(limits);
    if (!reader.openXlsx(package)) {
        FUZZ_REQUIRE(!reader.errorString().isEmpty());
        return 0;
    }
    const QStringList names = reader.sheetNames();
    for (int i = 0; i < names.size() && i < 4; ++i) {
        platform::SheetCells cells;
        if (!reader.readSheet(i, &cells)) {
            FUZZ_REQUIRE(!reader.errorString().isEmpty());
            continue;
        }
        FUZZ_REQUIRE(cells.rowCount() <= limits.maxRows && cells.columnCount() <= limits.maxColumns);
        FUZZ_REQUIRE(qint64(cells.rowCount()) * cells.columnCount() <= limits.maxArea);
        FUZZ_REQUIRE(cells.valueCount() <= limits.maxCells);
        for (int row = 1; row <= cells.rowCount() && row <= 64; ++row) {
            for (int col = 1; col <= cells.columnCount() && col <= 64; ++col)
                cells.text(row, col);
        }
    }
    return 0;
}

// Word templates come from users: whatever the bytes, a template is refused with
// a reason, or filled as the program fills it (bookmark texts, a bookmarked cell
// split into rows, cell texts) and merged with itself as a sub-template, and
// the document made reads back. The input is a whole package (first byte odd)
// or the body of the main part (even), packed into a package here so that the
// filler sees Word XML rather than broken zip data.
#include "platform/docx_document.h"
#include "tests/support/docx_templates.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>

namespace {

// Runs one edit; a refusal is an answer, as long as it says why.
template <class Edit>
void tryEdit(Edit edit)
{
    try {
        edit();
    } catch (const platform::DocxError &error) {
        FUZZ_REQUIRE(!error.text().isEmpty());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0 || size > (1 << 20))
        return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    QByteArray package = rest;
    if ((data[0] & 1) == 0) {
        vesk::test::DocxParts parts;
        parts.body = QString::fromUtf8(rest);
        package = vesk::test::DocxPackage(parts);
    }
    platform::ZipLimits limits;
    limits.maxEntrySize = 8 << 20;
    limits.maxTotalSize = 32 << 20;
    try {
        platform::DocxDocument document = platform::DocxDocument::fromBytes(package, limits);
        const QStringList names = document.bookmarkNames();
        for (int i = 0; i < names.size() && i < 8; ++i) {
            const QString &name = names[i];
            tryEdit([&] { document.setBookmarkText(name, QStringLiteral("值<&>\n第二行\t")); });
            tryEdit([&] {
                const platform::DocxCell cell = document.bookmarkCell(name);
                if (!cell.table.isValid())
                    return;
                const int before = document.rowCount(cell.table);
                document.splitCell(cell, 3);
                FUZZ_REQUIRE(document.rowCount(cell.table) >= before);
                document.setCellText(cell.table, cell.row, cell.column, QStringLiteral("格"));
                document.cellText(cell.table, cell.row, cell.column);
            });
        }
        const platform::DocxDocument sub = document.clone();
        tryEdit([&] { document.appendDocument(sub); });
        const QByteArray made = document.toBytes();
        // What the filler made is a document it reads again.
        platform::DocxDocument::fromBytes(made, limits);
    } catch (const platform::DocxError &error) {
        FUZZ_REQUIRE(!error.text().isEmpty());
    }
    return 0;
}

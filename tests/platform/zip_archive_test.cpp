// Zip packages: what is written reads back entry by entry, and packages that would
// fill memory (too many entries, entries inflating past a limit, past the size
// they state, or out of proportion to their compressed size) are refused.
#include "platform/zip_archive.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using platform::ZipLimits;
using platform::ZipReader;
using platform::ZipWriter;

QByteArray Pattern(qsizetype size)
{
    QByteArray bytes(size, '\0');
    quint32 x = 12345;
    for (qsizetype i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        bytes[i] = char(x >> 24);
    }
    return bytes;
}

TEST(ZipArchiveTest, EntriesWrittenReadBackInOrderWithTheirNames)
{
    ZipWriter writer;
    writer.add(QStringLiteral("[Content_Types].xml"), "<Types/>");
    writer.add(QStringLiteral("word/模板.xml"), "<中文 a=\"1\"/>");
    writer.add(QStringLiteral("media/raw.bin"), Pattern(70000), true);
    writer.add(QStringLiteral("empty.txt"), QByteArray());
    writer.add(QStringLiteral("word/模板.xml"), "<replaced/>"); // the same name again replaces
    const QByteArray package = writer.toBytes();
    ASSERT_FALSE(package.isEmpty()) << qPrintable(writer.errorString());

    ZipReader reader;
    ASSERT_TRUE(reader.openBytes(package)) << qPrintable(reader.errorString());
    EXPECT_EQ(reader.entryNames(), QStringList({QStringLiteral("[Content_Types].xml"), QStringLiteral("word/模板.xml"),
                                                QStringLiteral("media/raw.bin"), QStringLiteral("empty.txt")}));
    EXPECT_EQ(reader.read(QStringLiteral("word/模板.xml")), QByteArray("<replaced/>"));
    EXPECT_EQ(reader.read(QStringLiteral("media/raw.bin")), Pattern(70000));
    EXPECT_EQ(reader.read(QStringLiteral("empty.txt")), QByteArray());
    EXPECT_EQ(reader.entries()[2].compressedSize, 70000); // stored as it is
    EXPECT_FALSE(reader.read(QStringLiteral("missing.xml")));
    EXPECT_TRUE(reader.errorString().contains(QStringLiteral("missing.xml")));

    // The same through a file, which is replaced whole.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.zip"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(500000, 'x'));
    old.close();
    ASSERT_TRUE(writer.writeFile(path)) << qPrintable(writer.errorString());
    ZipReader fromFile;
    ASSERT_TRUE(fromFile.open(path)) << qPrintable(fromFile.errorString());
    EXPECT_EQ(fromFile.read(QStringLiteral("[Content_Types].xml")), QByteArray("<Types/>"));
    EXPECT_FALSE(writer.writeFile(dir.filePath(QStringLiteral("no/such/folder/a.zip"))));
    EXPECT_FALSE(writer.errorString().isEmpty());
}

// A deflated entry whose headers state `claimed` bytes while it inflates to more.
QByteArray UnderstatedEntry(qsizetype real, quint32 claimed)
{
    ZipWriter writer;
    writer.add(QStringLiteral("big.xml"), QByteArray(real, 'a'));
    QByteArray package = writer.toBytes();
    const auto patch = [&](const QByteArray &signature, int sizeOffset) {
        for (qsizetype at = package.indexOf(signature); at >= 0; at = package.indexOf(signature, at + 4)) {
            for (int i = 0; i < 4; ++i)
                package[at + sizeOffset + i] = char((claimed >> (8 * i)) & 0xFF);
        }
    };
    patch(QByteArray("PK\x03\x04", 4), 22); // local header: uncompressed size
    patch(QByteArray("PK\x01\x02", 4), 24); // central directory: uncompressed size
    return package;
}

TEST(ZipArchiveTest, PackagesThatWouldFillMemoryAreRefused)
{
    const auto package = [](int entries, const QByteArray &content) {
        ZipWriter writer;
        for (int i = 0; i < entries; ++i)
            writer.add(QStringLiteral("e%1").arg(i), content);
        return writer.toBytes();
    };
    ZipLimits small;
    small.maxEntries = 3;
    small.maxEntrySize = 100000;
    small.maxTotalSize = 150000;
    small.ratioFloor = 4096;
    small.maxRatio = 50;

    // Too many entries: the package does not open.
    {
        ZipReader reader(small);
        EXPECT_FALSE(reader.openBytes(package(4, "x")));
        EXPECT_FALSE(reader.isOpen());
    }
    const struct {
        const char *what;
        QByteArray package;
        int readsThatPass; // of e0, e1, e2 in turn
    } cases[] = {
        {"an entry above the entry limit", package(1, Pattern(100001)), 0},
        {"an entry at the entry limit", package(1, Pattern(100000)), 1},
        {"entries past the total limit", package(3, Pattern(60000)), 2},
        {"an entry inflating out of proportion", package(1, QByteArray(90000, '\0')), 0},
        {"small entries of any ratio", package(3, QByteArray(4000, '\0')), 3},
    };
    for (const auto &c : cases) {
        ZipReader reader(small);
        ASSERT_TRUE(reader.openBytes(c.package)) << c.what << ": " << qPrintable(reader.errorString());
        int passed = 0;
        for (const QString &name : reader.entryNames()) {
            if (!reader.read(name))
                break;
            ++passed;
        }
        EXPECT_EQ(passed, c.readsThatPass) << c.what;
        if (passed < reader.entries().size()) {
            EXPECT_FALSE(reader.errorString().isEmpty()) << c.what;
        }
        EXPECT_LE(reader.totalRead(), small.maxTotalSize) << c.what;
    }

    // An entry that holds more than its headers say is cut off, not believed.
    {
        ZipReader reader;
        ASSERT_TRUE(reader.openBytes(UnderstatedEntry(200000, 1000))) << qPrintable(reader.errorString());
        EXPECT_EQ(reader.entries()[0].size, 1000);
        EXPECT_FALSE(reader.read(QStringLiteral("big.xml")));
        EXPECT_EQ(reader.totalRead(), 0);
    }
    // Bytes that are no package, and a package cut short.
    const QByteArray whole = package(2, Pattern(5000));
    for (const QByteArray &broken : {QByteArray("not a zip at all"), whole.left(whole.size() - 30), QByteArray()}) {
        ZipReader reader;
        EXPECT_FALSE(reader.openBytes(broken));
        EXPECT_FALSE(reader.errorString().isEmpty());
    }
}

} // namespace

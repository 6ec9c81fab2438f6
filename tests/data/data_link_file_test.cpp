/*
 * Checks how the connection file is written and read: the writers put a two-line "[oledb]" header
 * before the connection string, and the readers give back only the text after that header. The
 * encoding is checked in both directions: code page 936 when the string fits in it, a byte-order
 * mark followed by UTF-8 when it does not, and UTF-16 input as read from Windows. The file tests
 * run inside a ProgramFolderScope, so the file and system.ini they touch are fresh in each test.
 * The ReplaceCatalog and ParseConnectionString tests check how a string's keys are edited and
 * split.
 */
#include "data/ado_connection.h"
#include "data/connection_strings.h"
#include "data/data_link_file.h"
#include "data/new_database.h"
#include "platform/codepage.h"
#include "platform/private_profile.h"
#include "support/test_env.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Gives an empty array when the file cannot be opened, so a missing file fails the byte comparison
// instead of stopping the test.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The third line is the string itself, and it has no CRLF after it.
TEST(DataLinkFileTest, WritesThreeLinesInCodePage936WithoutFinalLineEnd)
{
    vesk::test::ProgramFolderScope folder;
    // A password login puts in Password and User ID and sets Persist Security Info to True, in the
    // key order shown in the expected string.
    ASSERT_TRUE(WriteDataLinkFile(PasswordLogin, QStringLiteral("sa"), QStringLiteral("739"), QStringLiteral("服务器"),
                                  QStringLiteral("销售")));
    const QString expected = QStringLiteral("Provider=SQLOLEDB.1;Password=739;Persist Security Info=True;User ID=sa;"
                                            "Initial Catalog=销售;Data Source=服务器");
    // Both header lines end in CRLF, and the string follows as code page 936 bytes with nothing
    // after it, so a trailing line end or a UTF-8 encoding would fail this comparison.
    EXPECT_EQ(readAll(DataLinkFilePath()),
              QByteArray("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n") + platform::toCodePage936(expected));
    QString read;
    // Reading back decodes the code page 936 bytes and drops the header, which gives the exact
    // text that was written.
    ASSERT_TRUE(ReadDataLinkFile(DataLinkFilePath(), &read));
    EXPECT_EQ(read, expected);
    // The password is in it: only the owner may read the file.
    EXPECT_EQ(QFileInfo(DataLinkFilePath()).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    // An integrated login writes over the same file; it leaves out Password and User ID and uses
    // Integrated Security=SSPI with Persist Security Info=False.
    ASSERT_TRUE(WriteDataLinkFile(IntegratedLogin, QString(), QString(), QStringLiteral("(local)"), QStringLiteral("Sales")));
    ASSERT_TRUE(ReadDataLinkFile(DataLinkFilePath(), &read));
    EXPECT_EQ(read, QStringLiteral("Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;"
                                   "Initial Catalog=Sales;Data Source=(local)"));
}

// A database path with characters code page 936 lacks is written so that it
// reads back whole (UTF-8 after a byte-order mark), and the next start opens the
// database it names; a path code page 936 holds keeps the file as it was.
TEST(DataLinkFileTest, APathBeyondCodePage936IsWrittenSoThatTheDatabaseOpens)
{
    vesk::test::ProgramFolderScope folder;
    // According to the comment above, each name has characters that code page 936 lacks; the last
    // one is built from UTF-8 bytes.
    const QString names[] = {QStringLiteral("데이터"), QStringLiteral("Größe ø"), QString::fromUtf8("\xF0\x9F\x98\x80")};
    for (const QString &name : names) {
        // Names the failing path in the output, because the loop runs the same checks three times.
        SCOPED_TRACE(qPrintable(name));
        const QString file = folder.file(name + QStringLiteral(".dvi"));
        QString error;
        // A real database file is needed so that OpenFromUdl below has something to open.
        ASSERT_TRUE(CreateSystemDatabaseFile(file, &error)) << qPrintable(error);
        const QString connection = FileConnectionString(file);
        ASSERT_TRUE(WriteDataLinkString(DataLinkFilePath(), connection));
        // Shows that the fallback encoding was chosen: the file begins with the byte-order mark
        // and only then the header.
        EXPECT_TRUE(readAll(DataLinkFilePath()).startsWith("\xEF\xBB\xBF[oledb]\r\n"));
        QString read;
        ASSERT_TRUE(ReadDataLinkFile(DataLinkFilePath(), &read));
        EXPECT_EQ(read, connection);
        CADOConnection db;
        // Opening through the file proves that the path survived the write and the read without
        // losing a character.
        EXPECT_TRUE(db.OpenFromUdl(DataLinkFilePath())) << qPrintable(db.GetLastErrorText());
    }
}

// A missing file makes the read return false; a file that holds only the header, or nothing at
// all, reads as success with an empty string.
TEST(DataLinkFileTest, ShortOrMissingFilesGiveNoString)
{
    vesk::test::ProgramFolderScope folder;
    QString read = QStringLiteral("unchanged");
    EXPECT_FALSE(ReadDataLinkFile(folder.file(QStringLiteral("none.dlk")), &read));
    // Three inputs: the header with its final CRLF, the header without it, and an empty file.
    for (const char *bytes : {"[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n",
                              "[oledb]\r\n; Everything after this line is an OLE DB initstring", ""}) {
        // The same file is rewritten on each pass, and Truncate removes the previous pass's longer
        // content.
        QFile file(folder.file(QStringLiteral("short.dlk")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        ASSERT_TRUE(ReadDataLinkFile(file.fileName(), &read));
        EXPECT_EQ(read, QString()) << bytes;
    }
}

// A connection file far larger than any is refused, with why, before it is read.
TEST(DataLinkFileTest, AFileFarTooLargeIsRefusedWithAReason)
{
    // Checks the size limit from both sides: a file of exactly MaxProfileFileSize bytes is read,
    // and a larger one is refused with a message.
    vesk::test::ProgramFolderScope folder;
    const QByteArray head = "[oledb]\r\n; Everything after this line is an OLE DB initstring\r\nProvider=Microsoft.Jet.OLEDB.4.0;Data Source=";
    // The second size is 32 << 20 = 33,554,432 bytes; tooLarge is worked out by comparison, so the
    // test does not depend on the limit's exact value.
    for (const qint64 size : {platform::MaxProfileFileSize, qint64(32) << 20}) {
        SCOPED_TRACE(size);
        QFile file(DataLinkFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Pads with 'a' so that the file is exactly size bytes long: the head plus (size -
        // head.size()) fill bytes.
        file.write(head + QByteArray(size - head.size(), 'a'));
        file.close();
        QString read, problem;
        const bool tooLarge = size > platform::MaxProfileFileSize;
        EXPECT_EQ(ReadDataLinkFile(DataLinkFilePath(), &read, &problem), !tooLarge);
        // On success the string runs from "Provider" to the end of the file, so its length is size
        // minus the header bytes before "Provider"; all of those bytes are ASCII, so bytes equal
        // characters.
        EXPECT_EQ(read.size(), tooLarge ? 0 : size - head.indexOf("Provider"));
        // The reason must name Data.dlk in quotes, and it may appear only when the file was
        // refused.
        EXPECT_EQ(problem.contains(QStringLiteral("Data.dlk\"过大")), tooLarge) << qPrintable(problem);
    }
}

// A UTF-16 file that begins with the byte-order mark and ends in CRLF reads as the string without
// the trailing line end.
TEST(DataLinkFileTest, AWindowsDataLinkInUtf16ReadsToo)
{
    const QString text = QStringLiteral("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n"
                                        "Provider=SQLOLEDB.1;Initial Catalog=销售;Data Source=服务器\r\n");
    QByteArray utf16("\xFF\xFE");
    // Appends the raw 16-bit code units in the host's byte order, which matches the FF FE mark on
    // a little-endian host.
    utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    EXPECT_EQ(DataLinkString(utf16), QStringLiteral("Provider=SQLOLEDB.1;Initial Catalog=销售;Data Source=服务器"));
    // The same text as UTF-8 after a byte-order mark must give the same result.
    EXPECT_EQ(DataLinkString("\xEF\xBB\xBF" + text.toUtf8()), DataLinkString(utf16));
}

// ReplaceCatalog changes only the value of Initial Catalog, even where the same word appears in
// other values, and it appends the key when the string lacks it.
TEST(ConnectionStringsTest, ReplacesOnlyTheCatalog)
{
    // The database's name also stands in the server, the user and the password.
    const QString s = QStringLiteral("Provider=SQLOLEDB.1;Password=sales1;Persist Security Info=True;User ID=sales;"
                                     "Initial Catalog=sales;Data Source=sales-server");
    EXPECT_EQ(ReplaceCatalog(s, QStringLiteral("postgres")),
              QStringLiteral("Provider=SQLOLEDB.1;Password=sales1;Persist Security Info=True;User ID=sales;"
                             "Initial Catalog=postgres;Data Source=sales-server"));
    // With no Initial Catalog present, the key is added at the end after a ';'.
    EXPECT_EQ(ReplaceCatalog(QStringLiteral("Provider=PostgreSQL;Data Source=h"), QStringLiteral("x")),
              QStringLiteral("Provider=PostgreSQL;Data Source=h;Initial Catalog=x"));
    // A value that holds ';' stays one value.
    EXPECT_EQ(ParseConnectionString(ReplaceCatalog(
                  LoginConnectionString(PasswordLogin, QStringLiteral("u"), QStringLiteral("p;w"), QStringLiteral("d"),
                                        QStringLiteral("s")),
                  QStringLiteral("a;b")))
                  .Database,
              QStringLiteral("a;b"));

    // Key matching is case-sensitive: a lowercase "initial catalog" is not found, and a missing
    // key parses as an empty value.
    const struct {
        const char *text;
        const char *database;
        const char *server;
    } cases[] = {
        {"Provider=SQLOLEDB.1;Initial Catalog=Sales;Data Source=.\\Lanchuansoft", "Sales", ".\\Lanchuansoft"},
        {"Provider=SQLOLEDB.1;initial catalog=Sales;Data Source=(local)", "", "(local)"}, // keys compare exactly
        {"Provider=SQLOLEDB.1", "", ""},
    };
    for (const auto &c : cases) {
        const ConnectionStringParts parts = ParseConnectionString(QString::fromUtf8(c.text));
        EXPECT_EQ(parts.Database, QString::fromUtf8(c.database)) << c.text;
        EXPECT_EQ(parts.Server, QString::fromUtf8(c.server)) << c.text;
    }
}

// BuiltInAdminPassword gives 739 when no setting exists and reads EngineAdminPassword from
// [BaseSet] in system.ini once the file holds it.
TEST(ConnectionStringsTest, BuiltInAdministratorPasswordIsASetting)
{
    vesk::test::ProgramFolderScope folder;
    EXPECT_EQ(BuiltInAdminPassword(), QStringLiteral("739"));
    QFile ini(folder.file(QStringLiteral("system.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[BaseSet]\r\nEngineAdminPassword=s3cret\r\n");
    ini.close();
    // The second call sees the value written in between, so the setting is read again on each
    // call.
    EXPECT_EQ(BuiltInAdminPassword(), QStringLiteral("s3cret"));
}

} // namespace

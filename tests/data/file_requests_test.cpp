/*
 * Tests the executor's upload and download commands through CDataService::ExecuteLocalRequest on a
 * service that was never opened, inside a program folder that ProgramFolderScope provides. An
 * upload copies a source file into the folder's Temporary directory under a name built by
 * UploadStoredName and UploadExtension. A download copies from a folder below the program folder
 * (UserData unless KeyField names another) to the target given in KeyValue. DownloadSourcePath
 * resolves that source and returns empty for any path that leaves those folders.
 */
#include "core/get_data.h"
#include "core/request_command.h"
#include "core/send_data.h"
#include "data/data_service.h"
#include "data/file_requests.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Returns empty bytes when the file cannot be opened, so a missing file never equals the expected
// contents.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // Parent folders are created first so tests can write into nested paths such as UserData/2024.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // ASSERT inside a void helper returns only from the helper; the calling test continues.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    file.write(bytes);
}

// The executor's file commands on an unopened service: they touch no database.
class FileRequestTest : public ::testing::Test {
protected:
    // For an upload, fileName is the source and keyValue the name the user chose; for a download,
    // fileName is the stored name, keyValue the target, and keyField the folder.
    std::unique_ptr<CGetData> send(qint32 command, const QString &fileName, const QString &keyValue,
                                   const QString &keyField = QString())
    {
        CSendData request;
        request.Command = command;
        request.FileName = fileName;
        request.KeyValue = keyValue;
        request.KeyField = keyField;
        return service.ExecuteLocalRequest(request);
    }
    QStringList temporaryFiles() const
    {
        // Lists only plain files, so the count equals the number of stored uploads.
        return QDir(folder.file(QStringLiteral("Temporary"))).entryList(QDir::Files);
    }

    vesk::test::ProgramFolderScope folder;
    CDataService service;
};

TEST(UploadNameTest, FollowsTheStoredForm)
{
    const QDateTime when(QDate(2013, 3, 5), QTime(7, 8, 9));
    // The date and time fields are joined without padding, then the number: 2013, 3, 5, 7, 8, 9,
    // 4321 gives 2013357894321, then the dot and extension.
    EXPECT_EQ(UploadStoredName(when, 4321, QStringLiteral("pdf")), QStringLiteral("2013357894321.pdf"));
    // The extension is everything after the first dot, so double extensions stay whole.
    EXPECT_EQ(UploadExtension(QStringLiteral("报告.tar.gz")), QStringLiteral("tar.gz"));
    EXPECT_EQ(UploadExtension(QStringLiteral("README")), QStringLiteral("EADME"));
    EXPECT_EQ(UploadExtension(QString()), QString());
}

TEST_F(FileRequestTest, UploadCopiesIntoTemporaryUnderANewName)
{
    const QString source = folder.file(QStringLiteral("outside/合同 1.tar.gz"));
    writeFile(source, QByteArray("contract bytes"));
    const auto first = send(RequestCommand::UploadFile, source, QStringLiteral("合同 1.tar.gz"));
    const auto second = send(RequestCommand::UploadFile, source, QStringLiteral("合同 1.tar.gz"));
    ASSERT_EQ(first->Status, 1);
    ASSERT_EQ(second->Status, 1);
    // NewKey is the stored name in Temporary; it keeps the extension of the chosen name.
    EXPECT_TRUE(first->NewKey.endsWith(QStringLiteral(".tar.gz"))) << qPrintable(first->NewKey);
    EXPECT_NE(first->NewKey, second->NewKey); // never the same file for two uploads
    // The reply also carries the chosen name in ResultXml and the source path in Text2.
    EXPECT_EQ(first->ResultXml, QStringLiteral("合同 1.tar.gz"));
    EXPECT_EQ(first->Text2, source);
    EXPECT_EQ(readFile(folder.file(QStringLiteral("Temporary/") + first->NewKey)), QByteArray("contract bytes"));
    EXPECT_EQ(temporaryFiles().size(), 2);
}

// A record keeps "file name:stored name" and reads it at the last ":": the stored
// name holds none, whatever the file's own name holds after its first ".".
TEST_F(FileRequestTest, TheStoredNameOfAnUploadHoldsNoColon)
{
    const QString source = folder.file(QStringLiteral("outside/v1.0:稿.txt"));
    writeFile(source, QByteArray("draft"));
    const auto reply = send(RequestCommand::UploadFile, source, QStringLiteral("v1.0:稿.txt"));
    ASSERT_EQ(reply->Status, 1);
    EXPECT_FALSE(reply->NewKey.contains(u':')) << qPrintable(reply->NewKey);
    // The extension after the first dot of v1.0:稿.txt is 0:稿.txt; its colon becomes an underscore,
    // giving .0_稿.txt.
    EXPECT_TRUE(reply->NewKey.endsWith(QStringLiteral(".0_稿.txt"))) << qPrintable(reply->NewKey);
    EXPECT_EQ(readFile(folder.file(QStringLiteral("Temporary/") + reply->NewKey)), QByteArray("draft"));
}

TEST_F(FileRequestTest, UploadThatCannotCopyLeavesNothing)
{
    const QString source = folder.file(QStringLiteral("a.txt"));
    writeFile(source, QByteArray("x"));
    struct Case {
        const char *what;
        QString fileName;
        QString chosenName;
    } cases[] = {
        {"missing source", folder.file(QStringLiteral("missing.txt")), QStringLiteral("missing.txt")},
        {"source is a folder", folder.path(), QStringLiteral("x.txt")},
        {"separator in the extension", source, QStringLiteral("a./../../escaped")},
        {"backslash in the extension", source, QStringLiteral("a.\\..\\escaped")},
    };
    // Each failure must report status 0 with no stored name, and must leave neither a partial copy
    // in Temporary nor a file outside it.
    for (const Case &c : cases) {
        const auto reply = send(RequestCommand::UploadFile, c.fileName, c.chosenName);
        EXPECT_EQ(reply->Status, 0) << c.what;
        EXPECT_TRUE(reply->NewKey.isEmpty()) << c.what;
    }
    EXPECT_TRUE(temporaryFiles().isEmpty()) << qPrintable(temporaryFiles().join(u' '));
    // A path-bearing extension would have placed this file at the program folder's root.
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("escaped"))));
}

TEST_F(FileRequestTest, DownloadCopiesFromTheNamedFolder)
{
    writeFile(folder.file(QStringLiteral("UserData/2013357894321.pdf")), QByteArray("stored"));
    writeFile(folder.file(QStringLiteral("Res/logo.bmp")), QByteArray("logo"));
    const QString target = folder.file(QStringLiteral("out.pdf"));
    // The target already exists, so the check below shows that a download replaces its contents.
    writeFile(target, QByteArray("old contents"));

    // With no KeyField, the stored name is looked up in UserData.
    const auto stored = send(RequestCommand::DownloadFile, QStringLiteral("2013357894321.pdf"), target);
    ASSERT_EQ(stored->Status, 1);
    EXPECT_EQ(stored->NewKey, target);
    EXPECT_EQ(readFile(target), QByteArray("stored"));

    const auto fromRes = send(RequestCommand::DownloadFile, QStringLiteral("logo.bmp"), target, QStringLiteral("Res"));
    ASSERT_EQ(fromRes->Status, 1);
    EXPECT_EQ(readFile(target), QByteArray("logo"));
}

TEST_F(FileRequestTest, DownloadNeverLeavesTheFoldersBelowTheProgramFolder)
{
    writeFile(folder.file(QStringLiteral("Data.dlk")), QByteArray("secret"));
    writeFile(folder.file(QStringLiteral("UserData/kept.txt")), QByteArray("kept"));
    const QString target = folder.file(QStringLiteral("got.txt"));
    struct Case {
        const char *fileName;
        const char *keyField;
    } cases[] = {
        {"../Data.dlk", ""},      {"..\\Data.dlk", ""},    {"sub/../../Data.dlk", ""},
        {"Data.dlk", "."},        {"Data.dlk", ".."},      {"Data.dlk", "UserData/.."},
        {"/etc/hostname", ""},    {"hostname", "/etc"},    {"C:\\boot.ini", ""},
        {"kept.txt", "..\\UserData"}, {"", ""},           {"UserData", "."},
    };
    // Every case is checked both at the path resolver and through the full command, and the target
    // must never come into being.
    for (const Case &c : cases) {
        CSendData request;
        request.FileName = QString::fromUtf8(c.fileName);
        request.KeyField = QString::fromUtf8(c.keyField);
        EXPECT_TRUE(DownloadSourcePath(request).isEmpty()) << c.fileName << " in " << c.keyField;
        const auto reply = send(RequestCommand::DownloadFile, request.FileName, target, request.KeyField);
        EXPECT_EQ(reply->Status, 0) << c.fileName << " in " << c.keyField;
    }
    EXPECT_FALSE(QFileInfo::exists(target));

    // A file below a subfolder is still inside.
    writeFile(folder.file(QStringLiteral("UserData/2024/a.txt")), QByteArray("a"));
    // A backslash separator inside UserData resolves to a file in a subfolder and is accepted.
    EXPECT_EQ(send(RequestCommand::DownloadFile, QStringLiteral("2024\\a.txt"), target)->Status, 1);
}

TEST_F(FileRequestTest, DownloadOntoItsOwnSourceKeepsTheFile)
{
    const QString stored = folder.file(QStringLiteral("UserData/a.txt"));
    writeFile(stored, QByteArray("keep me"));
    // Copying a file onto itself is refused with status 0, and the stored contents must survive
    // unchanged.
    EXPECT_EQ(send(RequestCommand::DownloadFile, QStringLiteral("a.txt"), stored)->Status, 0);
    EXPECT_EQ(readFile(stored), QByteArray("keep me"));
}

} // namespace

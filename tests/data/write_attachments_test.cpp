/*
 * Tests attachment columns whose value "name:stored" refers to an upload placed in the Temporary
 * folder and registered to the current login. A committed write moves the upload into UserData and
 * stores the name pair in the row. A rollback leaves the rows, UserData and Temporary exactly as
 * they were. The fixture helpers write and register uploads, read files with a marker for absence,
 * and read the Attach column back through COleFile.
 */
#include "core/login_state.h"
#include "core/ole_file.h"
#include "data/ado_recordset.h"
#include "data/trigger_sql.h"
#include "data/upload_claims.h"
#include "write_fixture.h"

#include <QDir>
#include <QFile>

namespace {

using vesk::test::WriteRequestTest;

class WriteAttachmentsTest : public WriteRequestTest {
protected:
    void SetUp() override
    {
        WriteRequestTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Uploads are written here, so the folder must exist before any test.
        ASSERT_TRUE(QDir(folder->path()).mkpath("Temporary"));
    }
    // A file in "Temporary" as the login's own upload.
    void upload(const QString &stored, const QByteArray &bytes)
    {
        QFile f(folder->file("Temporary/" + stored));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // The file counts as this login's upload only once it is registered with the login's
        // token.
        RegisterUpload(stored, CurrentLogin().Token);
    }
    // The file's bytes, or "(none)".
    QByteArray file(const QString &relative)
    {
        QFile f(folder->file(relative));
        // "(none)" tells a missing file apart from an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    }
    // The attachment record of an order as "name:stored", or "(null)".
    QString attachment(const QString &id)
    {
        CADORecordset rs(db);
        // "(no row)" tells a missing row apart from a null attachment.
        if (!rs.OpenQuery("select Attach from orders where ID=" + id) || rs.GetRecordCount() != 1)
            return "(no row)";
        const auto object = rs.GetFieldObject("Attach");
        const auto *f = dynamic_cast<const COleFile *>(object.get());
        // The stored object is read back as its First and Second parts, in the same "name:stored"
        // form that was written.
        return f ? f->First + ":" + f->Second : QStringLiteral("(null)");
    }
    std::unique_ptr<CGetData> update(const QString &id, const QString &value)
    {
        return send(writeRequest(RequestCommand::UpdateRow, "orders", {{"Attach", value}}, id));
    }
};
VESK_DATABASE_TEST_SUITE(WriteAttachmentsTest);

TEST_P(WriteAttachmentsTest, FilesFollowTheRowThroughCommitsAndRollbacks)
{
    upload("up1.bin", "first");
    // The name part may be non-ASCII; the stored part names the file in Temporary.
    auto reply = send(writeRequest(RequestCommand::InsertRow, "orders", {{"No", "A"}, {"Attach", "发票.pdf:up1.bin"}}));
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    const QString id = reply->NewKey;
    EXPECT_EQ(attachment(id), "发票.pdf:up1.bin");
    EXPECT_EQ(file("UserData/up1.bin"), "first");
    EXPECT_EQ(file("Temporary/up1.bin"), "(none)");

    // A replacement that rolls back: the old file stays, no copy is left, the upload is kept.
    upload("up2.bin", "second");
    // The trigger's statement fails after the update, forcing the whole write to roll back.
    addTrigger(7, "orderForm", TriggerMoment::AfterUpdate, "insert into no_such_table values(1)");
    reply = update(id, "新.pdf:up2.bin");
    EXPECT_EQ(reply->Status, 0);
    EXPECT_EQ(attachment(id), "发票.pdf:up1.bin");
    EXPECT_EQ(file("UserData/up1.bin"), "first");
    EXPECT_EQ(file("UserData/up2.bin"), "(none)");
    EXPECT_EQ(file("Temporary/up2.bin"), "second");

    // The same replacement committed: the old file goes, the upload moves.
    exec("delete from TheTrigger");
    reply = update(id, "新.pdf:up2.bin");
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(attachment(id), "新.pdf:up2.bin");
    EXPECT_EQ(file("UserData/up1.bin"), "(none)");
    EXPECT_EQ(file("UserData/up2.bin"), "second");
    EXPECT_EQ(file("Temporary/up2.bin"), "(none)");

    // Saving the same value again copies and deletes nothing.
    ASSERT_EQ(update(id, "新.pdf:up2.bin")->Status, 1);
    EXPECT_EQ(file("UserData/up2.bin"), "second");

    // An empty value deletes the stored file and clears the column.
    ASSERT_EQ(update(id, "")->Status, 1);
    EXPECT_EQ(attachment(id), "(null)");
    EXPECT_EQ(file("UserData/up2.bin"), "(none)");
    // After the clear, UserData holds no files at all.
    EXPECT_EQ(QDir(folder->file("UserData")).entryList(QDir::Files), QStringList());
}

TEST_P(WriteAttachmentsTest, AnOverwrittenFileComesBackAfterARollback)
{
    // A file with the same stored name already sits in UserData before the insert.
    ASSERT_TRUE(QDir(folder->path()).mkpath("UserData"));
    {
        QFile kept(folder->file("UserData/same.bin"));
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
        kept.write("kept");
    }
    upload("same.bin", "new");
    addTrigger(7, "orderForm", TriggerMoment::AfterInsert, "insert into no_such_table values(1)");
    const auto reply = send(writeRequest(RequestCommand::InsertRow, "orders", {{"Attach", "x:same.bin"}}));
    EXPECT_EQ(reply->Status, 0);
    // The rolled-back insert restores the overwritten file and leaves the upload in Temporary.
    EXPECT_EQ(file("UserData/same.bin"), "kept");
    EXPECT_EQ(file("Temporary/same.bin"), "new");
    EXPECT_EQ(QDir(folder->file("UserData")).entryList(QDir::Files), QStringList({"same.bin"}));

    // A missing upload fails the write.
    const auto missing = send(writeRequest(RequestCommand::InsertRow, "orders", {{"Attach", "x:gone.bin"}}));
    EXPECT_EQ(missing->Status, 0);
    EXPECT_FALSE(missing->Message.isEmpty());
    EXPECT_EQ(count("orders"), 0);
}

} // namespace

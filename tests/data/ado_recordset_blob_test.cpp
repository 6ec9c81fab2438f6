/*
 * Tests that CADORecordset stores long binary columns and reads them back on each database
 * backend: raw bytes of several megabytes, a file's content, Base64 text and archived objects. The
 * fixture creates a files table with two binary columns. add() inserts one row through AddNew, a
 * fill callback and Update, and stored() reads a column back into a memory buffer through
 * ReadFieldToFile. Each test compares what comes back with what went in, then checks that nulls,
 * undecodable values, text columns and unknown fields give false or nothing.
 */
#include "core/base64.h"
#include "core/dlg_file.h"
#include "core/object_encoding.h"
#include "core/ole_file.h"
#include "data/ado_recordset.h"
#include "database_fixture.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QTemporaryFile>

namespace {

using vesk::test::DatabaseTest;

// Gives count bytes that depend only on seed. fillRange writes count/4 whole 32-bit words, and the
// loop fills the 0 to 3 bytes left over one at a time. For example, 6 MiB + 13 = 6291469 bytes
// gives 1572867 words (6291468 bytes) and one tail byte.
QByteArray randomBytes(qsizetype count, quint32 seed)
{
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator random(seed);
    random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), count / 4);
    for (qsizetype i = count / 4 * 4; i < count; ++i)
        bytes[i] = char(random.generate());
    return bytes;
}

// A window design with labels, a grid and a nested page, as the designers store them.
std::unique_ptr<CDlgFile> designTree()
{
    auto window = std::make_unique<CDlgFile>();
    window->ControlKind = 0;
    window->Width = 800;
    window->Height = 600;
    window->Name = QStringLiteral("订单");
    window->Caption = QStringLiteral("订单录入 'quoted'; --");
    // 5000 random bytes make the archive carry a sizeable binary payload, not just text.
    window->Data1 = randomBytes(5000, 7);
    window->Font.SetFaceNameStr(QStringLiteral("黑体"));
    window->Font.TextColor = 0x00336699;
    for (int i = 0; i < 30; ++i) {
        auto label = std::make_unique<CDlgFile>();
        // Every third control, starting at index 0, gets kind 8 and the rest get kind 1.
        label->ControlKind = i % 3 == 0 ? 8 : 1;
        label->Left = i * 10;
        label->Top = i * 20;
        label->Name = QStringLiteral("控件%1").arg(i);
        label->Str20 = QStringLiteral("select * from T where Name='?Name%1'").arg(i);
        // Only control 5 gets a nested child, which StoredDesignTreesReadBackEqual later reaches
        // through Child(5)->Child(0).
        if (i == 5) {
            auto inner = std::make_unique<CDlgFile>();
            inner->ControlKind = 12;
            inner->Caption = QStringLiteral("第二页");
            // The length is passed explicitly because the data starts with a zero byte, where a
            // plain C-string constructor would stop.
            inner->Data2 = QByteArray("\x00\x01\x02", 3);
            label->AddChild(std::move(inner));
        }
        window->AddChild(std::move(label));
    }
    return window;
}

class AdoRecordsetBlobTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // Returns before creating the table when the backend is skipped or the base setup failed.
        if (IsSkipped() || HasFatalFailure())
            return;
        // pick chooses the statement per backend: LongBinary columns for the first and bytea
        // columns for the second.
        exec(pick("create table files(ID int primary key, Name Text(50), Content LongBinary, ShowObject LongBinary)",
                  "create table files(ID int primary key, Name varchar(50), Content bytea, ShowObject bytea)"));
    }

    // Adds a record with `fill` writing its fields.
    template <typename Fill>
    void add(int id, Fill fill)
    {
        CADORecordset rs(db);
        // The condition 1=2 matches no row, so the recordset opens with the column layout but no
        // data, ready for AddNew.
        VESK_DB_ASSERT(rs, OpenQuery(QStringLiteral("select * from files where 1=2")));
        VESK_DB_ASSERT(rs, AddNew());
        VESK_DB_ASSERT(rs, SetFieldInt(QStringLiteral("ID"), id));
        fill(rs);
        VESK_DB_ASSERT(rs, Update());
    }

    QByteArray stored(int id, const char *field = "Content")
    {
        CADORecordset rs(db);
        if (!rs.OpenQuery(QStringLiteral("select * from files where ID=%1").arg(id))) {
            ADD_FAILURE() << qPrintable(rs.GetLastErrorText());
            return {};
        }
        QBuffer file;
        file.open(QIODevice::ReadWrite);
        file.write("xy"); // written over from the start
        EXPECT_TRUE(rs.ReadFieldToFile(QString::fromUtf8(field), file)) << qPrintable(rs.GetLastErrorText());
        // The read must leave the position back at 0. The buffer must also equal the value
        // exactly, so the "xy" written first cannot survive, not even for a null value.
        EXPECT_EQ(file.pos(), 0);
        return file.buffer();
    }
};
VESK_DATABASE_TEST_SUITE(AdoRecordsetBlobTest);

TEST_P(AdoRecordsetBlobTest, LongBinaryValuesOfSeveralMegabytes)
{
    const QByteArray big = randomBytes(6 * 1024 * 1024 + 13, 42);
    add(1, [&](CADORecordset &rs) { VESK_DB_ASSERT(rs, SetFieldBytes(QStringLiteral("Content"), big.constData(), big.size())); });
    EXPECT_EQ(stored(1), big);

    // From a file, read from its start whatever its position.
    QTemporaryFile source;
    ASSERT_TRUE(source.open());
    const QByteArray middle = randomBytes(3 * 1024 * 1024, 9);
    // After the write the position is at the end of the 3 MiB, so SetFieldBlobFromFile has to seek
    // to the start itself.
    source.write(middle);
    add(2, [&](CADORecordset &rs) { VESK_DB_ASSERT(rs, SetFieldBlobFromFile(QStringLiteral("Content"), source)); });
    EXPECT_EQ(stored(2), middle);

    // Chunks of one edit follow each other; a new edit starts the value again.
    add(3, [&](CADORecordset &rs) {
        VESK_DB_ASSERT(rs, SetFieldBytes(QStringLiteral("Content"), "abc", 3));
        // Within one edit the second call appends, so the value becomes "abc" followed by "\0def",
        // 7 bytes with a zero in the middle.
        VESK_DB_ASSERT(rs, SetFieldBytes(QStringLiteral("Content"), "\0def", 4));
    });
    EXPECT_EQ(stored(3), QByteArray("abc\0def", 7));
    CADORecordset rs(db);
    VESK_DB_ASSERT(rs, OpenQuery(QStringLiteral("select ID, Content from files where ID=3")));
    // Setting EditMode directly puts the open row into an edit, so the next SetFieldBytes replaces
    // the value instead of appending.
    rs.EditMode = CADORecordset::EditInProgress;
    VESK_DB_ASSERT(rs, SetFieldBytes(QStringLiteral("Content"), "new", 3));
    VESK_DB_ASSERT(rs, Update());
    EXPECT_EQ(stored(3), QByteArray("new"));

    // Base64 text as rows arrive in documents: 1300 bytes, more than two chunks of 512.
    const QByteArray odd = randomBytes(1300, 3);
    // 1300 bytes encode to 1736 Base64 characters (434 groups of 4).
    add(4, [&](CADORecordset &rs) { VESK_DB_ASSERT(rs, SetFieldFromText(BytesToBase64(odd), QStringLiteral("Content"))); });
    EXPECT_EQ(stored(4), odd);
    // Text that decodes to nothing writes nothing.
    rs.EditMode = CADORecordset::EditInProgress;
    // Reuses the recordset still open on row 3. The text yields no bytes, so the call fails, and
    // CancelUpdate drops the edit.
    EXPECT_FALSE(rs.SetFieldFromText(QStringLiteral("===="), QStringLiteral("Content")));
    rs.CancelUpdate();

    // A null value reads as no bytes; a text field is no long binary field.
    add(5, [](CADORecordset &r) { VESK_DB_ASSERT(r, SetFieldString(QStringLiteral("Name"), QStringLiteral("text"))); });
    // Only Name was set, so Content is null and reads back as no bytes.
    EXPECT_EQ(stored(5), QByteArray());
    VESK_DB_ASSERT(rs, OpenQuery(QStringLiteral("select * from files where ID=5")));
    rs.EditMode = CADORecordset::EditInProgress;
    // Name is a text column, so writing bytes to it fails.
    EXPECT_FALSE(rs.SetFieldBytes(QStringLiteral("Name"), "x", 1));
    rs.CancelUpdate();
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    EXPECT_FALSE(rs.ReadFieldToFile(QStringLiteral("Name"), out));
    EXPECT_FALSE(rs.ReadFieldToFile(QStringLiteral("missing"), out));
}

TEST_P(AdoRecordsetBlobTest, StoredDesignTreesReadBackEqual)
{
    const std::unique_ptr<CDlgFile> design = designTree();
    // The archived bytes are the reference that the read-back design must reproduce exactly.
    const QByteArray archived = ObjectToBytes(design.get());
    ASSERT_FALSE(archived.isEmpty());
    COleFile attachment;
    attachment.First = QStringLiteral("报价单.xlsx");
    attachment.Second = QStringLiteral("2013351470912.xlsx");
    add(1, [&](CADORecordset &rs) {
        VESK_DB_ASSERT(rs, SetFieldObject(design.get(), QStringLiteral("ShowObject")));
        VESK_DB_ASSERT(rs, SetFieldObject(&attachment, QStringLiteral("Content")));
    });

    CADORecordset rs(db);
    VESK_DB_ASSERT(rs, OpenQuery(QStringLiteral("select * from files where ID=1")));
    // The lowercase column name must still find ShowObject.
    std::unique_ptr<CDlgFile> back = ObjectCast<CDlgFile>(rs.GetFieldObject(QStringLiteral("showobject")));
    ASSERT_TRUE(back);
    EXPECT_EQ(ObjectToBytes(back.get()), archived);
    EXPECT_EQ(back->Caption, design->Caption);
    EXPECT_EQ(back->Font.FaceName(), QStringLiteral("黑体"));
    ASSERT_EQ(back->Children.GetSize(), 30);
    ASSERT_TRUE(back->Child(5) && back->Child(5)->Child(0));
    EXPECT_EQ(back->Child(5)->Child(0)->Caption, QStringLiteral("第二页"));
    EXPECT_EQ(back->Child(5)->Child(0)->Data2, QByteArray("\x00\x01\x02", 3));
    // The result documents carry the design column as Base64 of the same bytes.
    EXPECT_EQ(rs.GetFieldText(QStringLiteral("ShowObject"), 6, 1), BytesToBase64(archived));

    std::unique_ptr<COleFile> file = ObjectCast<COleFile>(rs.GetFieldObject(QStringLiteral("Content")));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->First, attachment.First);
    // The display text joins First and Second with a colon.
    EXPECT_EQ(rs.GetFieldDisplayText(QStringLiteral("Content"), 6, 1), QStringLiteral("报价单.xlsx:2013351470912.xlsx"));

    // Bytes that hold no record, an empty value and a missing field give none.
    exec(QStringLiteral("update files set Content=%1 where ID=1").arg(pick("X'0102030405'", "'\\x0102030405'::bytea")));
    // Row 2 has only an ID, so its ShowObject is null.
    exec(QStringLiteral("insert into files(ID) values(2)"));
    VESK_DB_ASSERT(rs, OpenQuery(QStringLiteral("select * from files order by ID")));
    EXPECT_FALSE(rs.GetFieldObject(QStringLiteral("Content")));
    EXPECT_FALSE(rs.GetFieldObject(QStringLiteral("missing")));
    rs.MoveNext();
    EXPECT_FALSE(rs.GetFieldObject(QStringLiteral("ShowObject")));
}

} // namespace

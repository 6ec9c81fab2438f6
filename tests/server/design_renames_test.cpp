// A panel design's save through the application server carries its controls'
// renames computed against the design its designer read (and against designs
// it sent before without hearing back); the server applies the set whose design
// is stored when the save lands, inside the storing transaction. A save sent
// again after its reply was lost moves nothing twice, a save from a window that
// read the design before another window saved it is refused, and a renames
// document without a stamp (an older designer) is applied as it stands. Both
// engines.
#include "core/base64.h"
#include "core/control_renames.h"
#include "core/control_rights_document.h"
#include "core/dlg_file.h"
#include "core/object_encoding.h"
#include "core/request_command.h"
#include "core/send_data.h"
#include "data/ado_recordset.h"
#include "server_fixture.h"

#include <QBuffer>

namespace {

using vesk::test::ServerTest;

constexpr int kNode = 5;

// A panel named 货品 holding controls of these kinds and names, with a caption.
QByteArray Design(const QList<QPair<int, QString>> &controls, const QString &caption = QStringLiteral("货品录入"))
{
    CDlgFile root;
    root.Page = 2;
    root.Width = 600;
    root.Height = 400;
    root.Name = QStringLiteral("货品");
    root.Caption = caption;
    int top = 10;
    for (const auto &[kind, name] : controls) {
        auto control = std::make_unique<CDlgFile>();
        control->ControlKind = kind;
        control->Left = 10;
        control->Top = top;
        control->Width = 200;
        control->Height = 100;
        control->Name = name;
        top += 110;
        root.AddChild(std::move(control));
    }
    return ObjectToBytes(&root);
}

class DesignRenamesTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec(QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType) values(%1,0,'货品',2)").arg(kNode));
        startServer();
        useNetwork();
        logIn();
        // The stored design: a grid with a trigger and a tree with one; group 01
        // may only read the grid.
        const auto first = save(original, QString());
        ASSERT_TRUE(first && first->Status == 1) << qPrintable(first ? first->Message : QString());
        exec(QStringLiteral("insert into TheTrigger(ID,CtrlName,Name,STime,SQLText) values(%1,'Grid0','表的',4,'select 1')"
                            "\r\ngo\r\n"
                            "insert into TheTrigger(ID,CtrlName,Name,STime,SQLText) values(%1,'Tree0','树的',4,'select 1')")
                 .arg(kNode));
        ControlRightsArray rights;
        ControlRightsItem item;
        item.Name = QStringLiteral("Grid0");
        item.ReadOnly = 1;
        rights.Add(item);
        exec(QStringLiteral("insert into UserFuction(ID,GroupName,GroupLevel,NodeType,CtrlSet) values(%1,'职员组','01',2,'%2')")
                 .arg(kNode)
                 .arg(WriteControlRights(rights)));
    }

    // The designer's save of the design with the renames document.
    std::unique_ptr<CGetData> save(const QByteArray &design, const QString &renames)
    {
        CSendData r = request(RequestCommand::UpdateRow);
        r.TableName = QStringLiteral("MODEL");
        r.KeyField = QStringLiteral("ID");
        r.KeyValue = QString::number(kNode);
        r.XmlData = QStringLiteral("<Contents><ITEM KEY=\"NodeType\">2</ITEM><ITEM KEY=\"ShowType\">0</ITEM>"
                                   "<ITEM KEY=\"SHOWOBJECT\">%1</ITEM></Contents>")
                        .arg(BytesToBase64(design));
        r.Text14 = renames;
        return submit(r);
    }

    QByteArray storedDesign()
    {
        CADORecordset rs(local->m_MainConnection);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadWrite);
        EXPECT_TRUE(rs.OpenQuery(QStringLiteral("select ShowObject from model where ID=%1").arg(kNode)));
        EXPECT_TRUE(rs.ReadFieldToFile(QStringLiteral("ShowObject"), buffer));
        return bytes;
    }

    // The node's triggers, "name:trigger", and group 01's rights, "name:read-only".
    QString triggers()
    {
        QStringList out;
        CADORecordset rs(local->m_MainConnection);
        EXPECT_TRUE(rs.OpenQuery(QStringLiteral("select CtrlName,Name from TheTrigger where ID=%1 order by AutoID").arg(kNode)));
        for (rs.MoveFirst(); rs.IsOpen() && !rs.IsEof(); rs.MoveNext())
            out << rs.GetFieldTextAt(0, 0, 0) + u':' + rs.GetFieldTextAt(1, 0, 0);
        return out.join(u' ');
    }
    QString rights()
    {
        ControlRightsArray read;
        EXPECT_TRUE(ReadControlRights(scalar(QStringLiteral("select CtrlSet from UserFuction where ID=%1").arg(kNode)), &read));
        QStringList out;
        for (qsizetype i = 0; i < read.GetSize(); ++i)
            out << QStringLiteral("%1:%2").arg(read[i].Name).arg(read[i].ReadOnly);
        return out.join(u' ');
    }

    static DesignRenames against(const QByteArray &design, const ControlRenames &renames)
    {
        DesignRenames out;
        out.Stamped = true;
        out.Sets.append({DesignStamp(design), renames});
        return out;
    }

    const QByteArray original = Design({{8, QStringLiteral("Grid0")}, {21, QStringLiteral("Tree0")}});
};

// The tree deleted and the grid given its name: the tree's trigger goes, the
// grid's takes the name. The server stores it and the reply is lost; the same
// save comes again, as it was and with the design first sent as a further base.
TEST_P(DesignRenamesTest, ASaveSentAgainAfterItsReplyWasLostMovesNothingTwice)
{
    const QByteArray renamed = Design({{8, QStringLiteral("Tree0")}});
    ControlRenames renames;
    renames.Removed = {QStringLiteral("Tree0")};
    renames.Moved = {{QStringLiteral("Grid0"), QStringLiteral("Tree0")}};
    const QString first = against(original, renames).ToDocument();
    DesignRenames withSent = against(original, renames);
    withSent.Sets.append({DesignStamp(renamed), ControlRenames()});
    for (const QString &document : {first, first, withSent.ToDocument()}) {
        const auto reply = save(renamed, document);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->Status, 1) << qPrintable(reply->Message);
        EXPECT_EQ(triggers(), QStringLiteral("Tree0:表的"));
        EXPECT_EQ(rights(), QStringLiteral("Tree0:1"));
        EXPECT_EQ(storedDesign(), renamed);
    }
}

// Two designer windows read the design. The first renames the grid and saves:
// its trigger and the group's right move. The second saves a change of its own
// with the grid under its old name: refused, with the words, and the stored
// design and the rules stay the first window's.
TEST_P(DesignRenamesTest, ASaveFromAWindowThatReadTheDesignBeforeAnotherSaveIsRefused)
{
    const QByteArray renamed = Design({{8, QStringLiteral("货品表")}, {21, QStringLiteral("Tree0")}});
    ControlRenames renames;
    renames.Moved = {{QStringLiteral("Grid0"), QStringLiteral("货品表")}};
    auto reply = save(renamed, against(original, renames).ToDocument());
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(triggers(), QStringLiteral("货品表:表的 Tree0:树的"));

    const QByteArray older = Design({{8, QStringLiteral("Grid0")}, {21, QStringLiteral("Tree0")}}, QStringLiteral("货品"));
    reply = save(older, against(original, ControlRenames()).ToDocument());
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Status, 0);
    EXPECT_FALSE(reply->Message.isEmpty());
    EXPECT_EQ(storedDesign(), renamed);
    EXPECT_EQ(triggers(), QStringLiteral("货品表:表的 Tree0:树的"));
    EXPECT_EQ(rights(), QStringLiteral("货品表:1"));
}

// A designer of the version before sends its renames without a stamp: they
// are applied as they stand.
TEST_P(DesignRenamesTest, RenamesWithoutAStampAreAppliedAsSent)
{
    ControlRenames renames;
    renames.Moved = {{QStringLiteral("Grid0"), QStringLiteral("货品表")}};
    const auto reply = save(Design({{8, QStringLiteral("货品表")}, {21, QStringLiteral("Tree0")}}), renames.ToDocument());
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(triggers(), QStringLiteral("货品表:表的 Tree0:树的"));
    EXPECT_EQ(rights(), QStringLiteral("货品表:1"));
}

VESK_SERVER_TEST_SUITE(DesignRenamesTest);

} // namespace

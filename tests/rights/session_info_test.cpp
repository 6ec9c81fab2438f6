/*
 * Checks how ReadLoginDocument fills a SessionInfo from the ITEM elements of a login reply and how
 * ReadRightsRows turns result rows into MenuNodeItem entries. It also checks that making a session
 * current copies it into the request layer's LoginState and into the global database kind. The
 * readers write only what a readable document names and leave other values as they were. The last
 * test changes process-wide state and resets it at the end, so the tests that follow see the
 * defaults.
 */
#include "core/login_state.h"
#include "data/database_kind.h"
#include "rights/session_info.h"

#include <gtest/gtest.h>

namespace {

// Wraps the item elements in the DATA root that ReadLoginDocument reads.
QString Items(const QString &items)
{
    return QStringLiteral("<DATA>") + items + QStringLiteral("</DATA>");
}

// Keys come in lower, mixed and upper case, and each is matched. SQLVERSION fills DatabaseKind,
// userid fills UserId, and the UNKNOWN key is passed over without effect.
TEST(LoginDocumentTest, KeysInAnyCaseFillTheSession)
{
    SessionInfo session;
    ReadLoginDocument(Items(QStringLiteral(
                          "<ITEM KEY=\"maydesign\">1</ITEM><ITEM KEY=\"GroupLevel\">00</ITEM>"
                          "<ITEM KEY=\"PARENTLEVEL\">0</ITEM><ITEM KEY=\"AUTOSET\">3;4</ITEM>"
                          "<ITEM KEY=\"NAVIGATENAME\">主导航</ITEM><ITEM KEY=\"LASTTIME\">2024-05-06 07:08:09</ITEM>"
                          "<ITEM KEY=\"MAINWNDCAPTION\">进销存</ITEM><ITEM KEY=\"ISLEVEL\">1</ITEM>"
                          "<ITEM KEY=\"SQLVERSION\">1</ITEM><ITEM KEY=\"userid\">17</ITEM>"
                          "<ITEM KEY=\"UNKNOWN\">x</ITEM>")),
                      &session);
    EXPECT_EQ(session.MayDesign, 1);
    EXPECT_EQ(session.GroupLevel, QStringLiteral("00"));
    EXPECT_EQ(session.ParentLevel, QStringLiteral("0"));
    EXPECT_EQ(session.AutoSet, QStringLiteral("3;4"));
    EXPECT_EQ(session.NavigateName, QStringLiteral("主导航"));
    EXPECT_EQ(session.LastTime, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    EXPECT_EQ(session.MainWndCaption, QStringLiteral("进销存"));
    EXPECT_EQ(session.IsLevel, 1);
    EXPECT_EQ(session.DatabaseKind, 1);
    EXPECT_EQ(session.UserId, 17);
}

TEST(LoginDocumentTest, EmptyOrUnreadableStampAndBrokenDocumentsLeaveValues)
{
    const QDateTime before(QDate(2020, 1, 2), QTime(3, 4, 5));
    // Both an empty stamp and text that is not a date leave LastTime at its earlier value instead
    // of clearing it.
    for (const QString &stamp : {QString(), QStringLiteral("gestern")}) {
        SessionInfo session;
        session.LastTime = before;
        ReadLoginDocument(Items(QStringLiteral("<ITEM KEY=\"LASTTIME\">%1</ITEM>").arg(stamp)), &session);
        EXPECT_EQ(session.LastTime, before) << qPrintable(stamp);
    }
    SessionInfo session;
    session.GroupLevel = QStringLiteral("keep");
    // This document lacks its closing tag, so nothing is taken from it, not even the well-formed
    // item. DatabaseKind and UserId keep -1 when no key sets them.
    ReadLoginDocument(QStringLiteral("<DATA><ITEM KEY=\"GROUPLEVEL\">01</ITEM>"), &session);
    EXPECT_EQ(session.GroupLevel, QStringLiteral("keep"));
    EXPECT_EQ(session.DatabaseKind, -1);
    EXPECT_EQ(session.UserId, -1) << "an older server names no account key";
}

TEST(RightsRowsTest, HiddenNodesNeverReachTheList)
{
    // The middle row has NODESHOW 0 and is dropped, even though it also lacks most columns.
    // CTRLSET arrives entity-escaped and is stored unescaped.
    const QString rows = QStringLiteral(
        "<DATA><FIELD><COL TYPE=\"3\">ID</COL></FIELD>"
        "<ROW><ID>10</ID><PARENTID>0</PARENTID><NODENAME>客户</NODENAME><NODETYPE>2</NODETYPE><NODESHOW>1</NODESHOW>"
        "<READONLY>1</READONLY><NOADD>0</NOADD><NODELETE>1</NODELETE><CTRLSET>&lt;Data/&gt;</CTRLSET>"
        "<SHOWTYPE>0</SHOWTYPE></ROW>"
        "<ROW><ID>11</ID><NODESHOW>0</NODESHOW></ROW>"
        "<ROW><ID>12</ID><PARENTID>10</PARENTID><NODENAME>报表</NODENAME><NODETYPE>5</NODETYPE><NODESHOW>1</NODESHOW>"
        "<READONLY>1</READONLY><NOADD>1</NOADD><NODELETE>1</NODELETE><CTRLSET></CTRLSET><SHOWTYPE>1</SHOWTYPE></ROW>"
        "</DATA>");
    QList<MenuNodeItem> nodes;
    ReadRightsRows(rows, &nodes);
    ASSERT_EQ(nodes.size(), 2);
    const MenuNodeItem &first = nodes[0];
    EXPECT_EQ(first.ID, 10);
    EXPECT_EQ(first.ParentID, 0);
    EXPECT_EQ(first.NodeName, QStringLiteral("客户"));
    EXPECT_EQ(first.NodeType, 2);
    EXPECT_EQ(first.ShowType, 0);
    EXPECT_EQ(first.NodeShow, 1);
    EXPECT_EQ(first.ReadOnly, 1);
    EXPECT_EQ(first.NoAdd, 0);
    EXPECT_EQ(first.NoDelete, 1);
    EXPECT_EQ(first.CtrlSet, QStringLiteral("<Data/>"));
    EXPECT_EQ(nodes[1].ID, 12);
    EXPECT_EQ(nodes[1].ShowType, 1);

    nodes.clear();
    // A document without rows and text that is not XML both add nothing to the list.
    ReadRightsRows(QStringLiteral("<DATA><FIELD/></DATA>"), &nodes);
    ReadRightsRows(QStringLiteral("not a document"), &nodes);
    EXPECT_TRUE(nodes.isEmpty());
}

TEST(SessionTest, BecomingCurrentFillsTheRequestLayersLoginState)
{
    // DatabaseKind is process-wide, so its value is saved here and put back at the end.
    const int kindBefore = DatabaseKind();
    SessionInfo session;
    session.Token = 42;
    session.UserName = QStringLiteral("张三");
    session.PasswordDigest = QStringLiteral("abc");
    session.GroupLevel = QStringLiteral("0001");
    session.ParentLevel = QStringLiteral("00");
    SetCurrentSession(session);
    const LoginState state = CurrentLogin();
    EXPECT_EQ(state.Token, 42);
    EXPECT_EQ(state.UserName, QStringLiteral("张三"));
    EXPECT_EQ(state.PasswordDigest, QStringLiteral("abc"));
    EXPECT_EQ(state.GroupLevel, QStringLiteral("0001"));
    EXPECT_EQ(state.ParentGroupLevel, QStringLiteral("00"));
    EXPECT_EQ(CurrentSession().UserName, QStringLiteral("张三"));
    EXPECT_EQ(DatabaseKind(), kindBefore); // the login did not name a dialect

    // 1 - kindBefore turns 0 into 1 and 1 into 0, so the change shows whichever kind was set
    // before.
    session.DatabaseKind = 1 - kindBefore;
    SetCurrentSession(session);
    EXPECT_EQ(DatabaseKind(), 1 - kindBefore);
    SetDatabaseKind(kindBefore);
    // Resetting the session, the login state and the kind keeps these globals from reaching later
    // tests.
    SetCurrentSession(SessionInfo());
    SetLoginState(LoginState());
}

} // namespace

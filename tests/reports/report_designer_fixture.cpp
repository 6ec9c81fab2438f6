/*
 * Supports designer tests that run against a real system database. DesignBytes converts a page to
 * its record tree and archives it, giving bytes to compare designs by. SampleReportDesign adds
 * cells of several kinds and an extra band to the default design. ReportDesignerTest registers the
 * designer after the base setup. It opens frames through the registered opener and keeps a
 * QPointer to each one, so TearDown deletes only those still alive. It reads stored designs and
 * node types back over its own connection.
 */
#include "report_designer_fixture.h"

#include "core/dlg_file.h"
#include "core/object_encoding.h"
#include "data/ado_connection.h"
#include "data/ado_recordset.h"
#include "platform/font_faces.h"
#include "reports/designer/report_designer_registration.h"
#include "reports/designer/report_frm.h"
#include "reports/designer/report_view.h"
#include "reports/model/report_design.h"
#include "shell/report_designer_entry.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

namespace vesk::test {

QByteArray DesignBytes(const CReportPage &page)
{
    const std::unique_ptr<CDlgFile> tree = ReportPageToDesign(page);
    return ObjectToBytes(tree.get());
}

std::unique_ptr<CReportPage> SampleReportDesign()
{
    // The default page's band 0 is used as the header and band 2 as the detail.
    std::unique_ptr<CReportPage> page = CReportView::DefaultDesign();
    page->MasterSource = QStringLiteral("订单");
    CReportBand &header = *page->Band(0);
    CReportCell &title = AddCell(header, ReportCellKind::Text, 0, 9000);
    title.CellText = QStringLiteral("订单明细表");
    title.Font.SetHeight(-600);
    title.Font.SetWeight(700);
    title.BackColor = 0xE0F0FF;
    AddCell(header, ReportCellKind::Date, 9000, 5000).HAlign = 2;

    CReportBand &detail = *page->Band(2);
    AddCell(detail, ReportCellKind::Field, 0, 6000, QStringLiteral("Product"), kItemList);
    AddCell(detail, ReportCellKind::PageNumber, 6000, 3000);
    CReportCell &picture = AddCell(detail, ReportCellKind::Image, 9000, 3000);
    // The picture is a 40×20 solid-colour PNG, stored as Base64 text in ValueText.
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(QColor(0x30, 0x90, 0x30));
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    image.save(&png, "PNG");
    picture.ValueText = QString::fromLatin1(png.data().toBase64());

    // A band is appended and then reached through the last index, since AddBand takes ownership of
    // it.
    page->AddBand(std::make_unique<CReportBand>());
    CReportBand &group = *page->Band(page->BandCount() - 1);
    group.BandKind = 13;
    group.BandHeight = 10;
    group.Rect = {2000, -6000, 19000, -7000};
    AddCell(group, ReportCellKind::GrandTotal, 0, 4000).RefColumn = 3;
    return page;
}

void ReportDesignerTest::SetUp()
{
    ReportRunTest::SetUp();
    // When the base setup skipped or failed, the designer is not registered.
    if (IsSkipped() || HasFatalFailure())
        return;
    // Keeps the application from quitting when a designer window closes.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    platform::installFaceSubstitutions();
    RegisterReportDesigner();
}

void ReportDesignerTest::TearDown()
{
    // Any "save changes?" question raised while frames are deleted is answered No, so teardown
    // never writes to the database.
    boxes.answerWith(platform::IDNO);
    // A QPointer is null once its frame has been deleted, including the null ones appended by
    // open().
    for (const QPointer<CReportFrm> &frame : frames)
        if (frame)
            delete frame.data();
    // Clears the opener so that later tests do not reach this registration.
    RegisterReportDesignerOpener(nullptr);
    ReportRunTest::TearDown();
}

CReportFrm *ReportDesignerTest::open(int nodeId, int sourceNodeId)
{
    // The cast gives null when the opener returns no frame or another widget. That null is still
    // stored and returned.
    auto *frame = dynamic_cast<CReportFrm *>(OpenReportDesigner(ReportDesignerRequest{nodeId, sourceNodeId}));
    frames.append(frame);
    return frame;
}

std::unique_ptr<CReportPage> ReportDesignerTest::storedPage(int nodeId)
{
    CADOConnection db;
    // EXPECT rather than ASSERT, because a fatal assertion cannot return from a function that
    // returns a value.
    EXPECT_TRUE(db.Open(database->connectionString()));
    CADORecordset rs(db.GetConnection());
    EXPECT_TRUE(rs.Open(QStringLiteral("select ShowObject from model where ID=%1").arg(nodeId), db.GetConnection()))
        << qPrintable(rs.GetLastErrorText());
    // With no row for the node, there is no design to read.
    if (rs.GetRecordCount() <= 0)
        return nullptr;
    const std::unique_ptr<CDlgFile> tree = ObjectCast<CDlgFile>(rs.GetFieldObject(QStringLiteral("ShowObject")));
    // ReportPageFromDesign may itself return null for a design whose lengths are out of range.
    return tree ? ReportPageFromDesign(*tree) : nullptr;
}

namespace {

int readNodeType(const QString &connection, const QString &table, int nodeId)
{
    CADOConnection db;
    EXPECT_TRUE(db.Open(connection));
    CADORecordset rs(db.GetConnection());
    EXPECT_TRUE(rs.Open(QStringLiteral("select NodeType from %1 where ID=%2").arg(table).arg(nodeId),
                        db.GetConnection()))
        << qPrintable(rs.GetLastErrorText());
    if (rs.GetRecordCount() <= 0)
        return -1;
    // The text is trimmed before conversion. A value that does not parse gives 0 through toInt.
    return rs.GetFieldText(QStringLiteral("NodeType"), 0, 0).trimmed().toInt();
}

} // namespace

int ReportDesignerTest::modelNodeType(int nodeId)
{
    return readNodeType(database->connectionString(), QStringLiteral("model"), nodeId);
}

int ReportDesignerTest::rightsNodeType(int nodeId)
{
    return readNodeType(database->connectionString(), QStringLiteral("UserFuction"), nodeId);
}

void ReportDesignerTest::storePanel(int id, const CDlgFile &design, int nodeType)
{
    // Stored under parent node 1 with the name 窗口 followed by the id.
    storeNode(id, 1, nodeType, QStringLiteral("窗口%1").arg(id), ObjectToBytes(&design));
}

void ReportDesignerTest::recordRequests()
{
    // Keeps its own pointer to the executor so tests can read the recorded requests and set
    // failWhen.
    executor = std::make_shared<RecordingExecutor>(local);
    SetLocalExecutor(executor);
}

} // namespace vesk::test

#pragma once

// Filled report runs on each engine: a three-page list of the fixture's order
// items (Chinese texts, page numbers and counts, page totals, an EAN-13 in the
// page header), filled by the fill thread into table Report, and a window
// that takes the fill's message as a preview would.
#include "report_fill_fixture.h"

#include "platform/message_target.h"
#include "reports/fill/report_fill_thread.h"

#include <QList>
#include <QWidget>

#include <memory>

namespace vesk::test {

// The name of the row list control the report reads its master query from.
inline const QString kItemList = QStringLiteral("明细面板");
inline const QString kEan13 = QStringLiteral("6901028157643");

// Three pages of the 28 items, 11 to a page: page header (title, page number,
// page count, the EAN-13 kEan13), one detail band per item on the master
// query, a page footer with the page's total quantity.
std::unique_ptr<CReportPage> ItemPagesDesign();

// Command 6 for the node with the items as its master query.
CSendData ItemPagesRequest(int nodeId);

// Takes WM_REFRESHPRINTWINDOW as a preview window does.
class FillReceiver : public QWidget, public platform::MessageTarget {
public:
    FillReceiver() : platform::MessageTarget(this) {}
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    QList<int> counts; // lParam of each message, in order
};

class ReportRunTest : public ReportFillTest {
protected:
    void TearDown() override;

    // Local mode, or a network client of the (started) server, logged in.
    void useMode(bool network);
    // Starts the fill of the request and waits for its message; the ticket
    // then holds the result.
    std::shared_ptr<ReportFillTicket> fillAndWait(const CSendData &request, FillReceiver &receiver);
    // Rows of table Report: of one run, (0) those with any run id, (-1) those without.
    qint64 reportRows(qint32 runId = 0);
};

} // namespace vesk::test

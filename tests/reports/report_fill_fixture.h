#pragma once

// Reports filled by request on a fresh system database of each engine: a small
// order book (orders, items) and report designs stored in model.ShowObject.
// Requests go through the client's request layer, in local mode to the data
// service and in network mode to the application server.
#include "contents_values.h"
#include "core/request_command.h"
#include "reports/model/report_page.h"
#include "server/server_fixture.h"
#include "support/qt_printers.h"

#include <QStringList>

namespace vesk::test {

// A band appended to the design; cells are added to it with AddCell.
CReportBand &AddBand(CReportPage &page, qint32 kind, qint32 heightMm, const QString &source = QString());

// A cell from `left` over `width` (0.01 mm), as tall as its band.
CReportCell &AddCell(CReportBand &band, qint32 kind, qint32 left, qint32 width, const QString &field = QString(),
                     const QString &source = QString());

class ReportFillTest : public ServerTest {
protected:
    void SetUp() override;

    // Stores the design as report node `id` (NodeType 4) under node 1.
    void storeReport(int id, const CReportPage &design, int parent = 1, int nodeType = 4);
    // A model row whose ShowObject holds the bytes (null: none).
    void storeNode(int id, int parent, int nodeType, const QString &name, const QByteArray &showObject);

    // Command 6 for the node with order `orderId` as the master record and the
    // items of that order as the named data set "明细".
    static CSendData fillRequest(int nodeId, const QString &orderId = QStringLiteral("1"));

    // The reply's result document against tests/reports/golden/<suite>.<test>.xml
    // (written anew when VESK_UPDATE_GOLDEN=1).
    void expectGolden(const QString &document);
};

// The order report of the golden tests: a list report on order 1 with page
// header and footer, a report header on the master record, a detail group on
// the order's items, a second group on the master record and a report footer.
std::unique_ptr<CReportPage> ListReportDesign();
// One section per order of the master query, each with its items.
std::unique_ptr<CReportPage> PerOrderReportDesign();

} // namespace vesk::test

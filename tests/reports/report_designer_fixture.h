#pragma once

// The report designer on a system database of each engine: report and panel
// nodes stored through the program's own records, the designer opened as the
// node buttons open it, and designs read back from the model table.
#include "report_run_fixture.h"

#include "../rights/modal_dialogs.h"

#include "support/recording_executor.h"

#include <QPointer>

#include <memory>

class CDlgFile;
class CReportFrm;
class CReportView;

namespace vesk::test {

// The archived design-record tree of a page: two pages are the same design
// when these bytes are.
QByteArray DesignBytes(const CReportPage &page);

// A report with a cell of each kind the canvas shows differently, on the
// default page: a report header with a title and a date, a detail band with
// a field, a page number and a picture, and a numbered detail group.
std::unique_ptr<CReportPage> SampleReportDesign();

class ReportDesignerTest : public ReportRunTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The designer on the node as the node button opens it (through the
    // registered opener); null when none opened.
    CReportFrm *open(int nodeId, int sourceNodeId = 1);
    // The page stored in the node's ShowObject; null without a design.
    std::unique_ptr<CReportPage> storedPage(int nodeId);
    // The node's type in model, and in its rights row (-1 without a row).
    int modelNodeType(int nodeId);
    int rightsNodeType(int nodeId);
    // Stores a panel design as node `id` of the type under node 1.
    void storePanel(int id, const CDlgFile &design, int nodeType = 2);
    // Requests the local executor runs from now on are recorded (local mode).
    void recordRequests();

    std::shared_ptr<RecordingExecutor> executor;
    QList<QPointer<CReportFrm>> frames;
};

} // namespace vesk::test

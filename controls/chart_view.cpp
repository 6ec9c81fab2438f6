/*
 * Runs the panel's chart. The design record fills the settings, creation points the browser at the
 * chart page, and a grid's reload turns its rows into JSON for the page's InitChart. JSON made
 * before the page has loaded waits in pendingJson_; only the latest such text is kept, and it goes
 * out once a load succeeds. Page commands move PageIndex within 0 to PageCount - 1 and then reload
 * without a grid, which draws nothing.
 */
#include "controls/chart_view.h"

#include "runtime/control_command.h"
#include "runtime/control_type_code.h"
#include "runtime/design_slots.h"
#include "runtime/panel_grid.h"

#include "platform/program_folder.h"

#include <QUrl>

CChartView::CChartView(QWidget *parent) : platform::BrowserHost(parent), RuntimeControl(this, CONTROL_CHART) {}

void CChartView::ReadDesign(const CDlgFile &record)
{
    SetControlName(DesignS(record, 0));
    setObjectName(ControlName());
    MastGrid = DesignS(record, 1);
    SignField = DesignS(record, 2);
    DataGetField = DesignS(record, 3);
    ChartCaption = DesignS(record, 4);
    XCaption = DesignS(record, 5);
    YCaption = DesignS(record, 6);
    DataSQL = DesignS(record, 7);
    ChartType = DesignI(record, 4);
    DataGetType = DesignI(record, 5);
    ShowType = DesignI(record, 6);
    XAngle = DesignI(record, 7);
    Coordinate = DesignI(record, 8);
    PageRecordCnt = DesignI(record, 9);
    ChartGetData = DesignI(record, 10);
}

void CChartView::OnCreated()
{
    SetScrollBars(false);
    Navigate(QUrl::fromLocalFile(platform::programPath(QString::fromUtf16(kChartPage))));
}

void CChartView::OnDocumentComplete(bool ok)
{
    // A page that could not be loaded has no InitChart either; the JSON waits for
    // the next page that loads.
    if (!ok)
        return;
    pageLoaded_ = true;
    // std::exchange empties pendingJson_ as it hands the text over, so a later load does not send
    // it again.
    if (!pendingJson_.isEmpty())
        RunFunction(QStringLiteral("InitChart"), std::exchange(pendingJson_, QString()));
}

void CChartView::ReloadChartData(const PanelGrid *grid)
{
    // Only data mode 0 draws; a grid with no rows at all, not even its header row, leaves the
    // chart as it was.
    if (DataGetType != 0 || !grid || grid->ChartRowCount() < 1)
        return;
    const QString json = BuildJson(*grid);
    if (json.isEmpty())
        return;
    if (pageLoaded_)
        RunFunction(QStringLiteral("InitChart"), json);
    else
        pendingJson_ = json;
}

QString CChartView::BuildJson(const PanelGrid &grid) const
{
    // Kinds 1, 2, 5, 6 and 8 take the series form, and 3 and 9 the sign-field form; any other kind
    // gives no JSON and so no drawing.
    switch (ChartType) {
    case 1:
    case 2:
    case 5:
    case 6:
    case 8:
        return StandardJson(grid);
    case 3:
    case 9:
        return SignFieldJson(grid);
    default:
        return QString();
    }
}

LRESULT CChartView::MovePage(int index)
{
    PageIndex = index;
    ReloadChartData(nullptr);
    return 1;
}

LRESULT CChartView::OnDataChange(int code, ControlCommandRecord &record)
{
    switch (code) {
    case CMD_RELOAD: {
        const auto *grid = dynamic_cast<const PanelGrid *>(record.param.data());
        // Mode 1 redraws on every reload and mode 0 only when the reload's value is "1"; any other
        // mode reports the code as not handled.
        if (ChartGetData == 1) {
            ReloadChartData(grid);
            return 1;
        }
        if (ChartGetData == 0) {
            if (record.value == u"1")
                ReloadChartData(grid);
            return 1;
        }
        return 0;
    }
    case CMD_GOTO_PAGE: {
        ControlCommandRecord ask;
        ask.target = record.value;
        SendParentToWnd(CMD_GET_VALUE, ask);
        bool number = false;
        // The page number is the value of the control the command names, asked of the parent.
        // Example: with PageCount 5, " 3 " gives page 3, while "7", "-1" or "x" are refused; with
        // PageCount 0 no page is accepted.
        const int page = ask.value.trimmed().toInt(&number);
        if (!ask.delivered || !number || page < 0 || page > PageCount - 1)
            return 0;
        return MovePage(page);
    }
    case CMD_PREVIOUS_PAGE:
        return PageIndex > 0 ? MovePage(PageIndex - 1) : 0;
    case CMD_NEXT_PAGE:
        return PageIndex < PageCount - 1 ? MovePage(PageIndex + 1) : 0;
    case CMD_FIRST_PAGE:
        return PageIndex != 0 ? MovePage(0) : 0;
    case CMD_LAST_PAGE:
        return PageIndex < PageCount - 1 ? MovePage(PageCount - 1) : 0;
    default:
        return 0;
    }
}

#pragma once

#include "controls/runtime_control.h"

#include "platform/browser_host.h"

class PanelGrid;

// The chart of a running panel (control kind 15): a browser showing the program's
// chart page "Assist\Chart\Chart.html", drawn by the page's InitChart with a JSON
// text made of the rows of a grid of the same panel. The grid that has received its
// rows names the chart and hands itself over with code 9.
//
// The JSON texts are escaped: names and labels are JSON strings, a cell stands bare
// only when it reads as a JSON number, an empty cell is null and any other cell is a
// string. The page parses the text; nothing in it is run.
class CChartView : public platform::BrowserHost, public RuntimeControl {
public:
    explicit CChartView(QWidget *parent = nullptr);

    using RuntimeControl::CreateRuntimeWindow;

    // S0 to S7 and I4 to I10.
    void ReadDesign(const CDlgFile &record) override;

    // The chart has no value of its own.
    QString Value() const override { return QString(); }
    void SetValue(const QString &) override {}

    // Draws from the grid (none: nothing is drawn): the JSON of the design's chart
    // kind and data mode goes to the page, or waits for the page to load.
    void ReloadChartData(const PanelGrid *grid);
    // The JSON text the design makes of the grid; empty when it makes none.
    QString BuildJson(const PanelGrid &grid) const;

    bool PageLoaded() const { return pageLoaded_; }
    const QString &PendingJson() const { return pendingJson_; }

    // The page below the program folder.
    static constexpr const char16_t *kChartPage = u"Assist\\Chart\\Chart.html";

    QString MastGrid;
    QString SignField;
    QString DataGetField;
    QString ChartCaption;
    QString XCaption;
    QString YCaption;
    QString DataSQL;
    int ChartType = 0;
    int DataGetType = 0;
    int ShowType = 0;
    int XAngle = 0;
    int Coordinate = 0;
    int PageRecordCnt = 10;
    int ChartGetData = 0;
    int PageIndex = 0;
    int PageCount = 0;

protected:
    void OnCreated() override;
    LRESULT OnDataChange(int code, ControlCommandRecord &record) override;
    void OnDocumentComplete(bool ok) override;

private:
    // The chart kind's JSON: the form with series objects, and the form with the
    // sign field and a flat list of values.
    QString StandardJson(const PanelGrid &grid) const;
    QString SignFieldJson(const PanelGrid &grid) const;
    // The head of both forms up to "XAngle", without the closing brace.
    QString JsonHead() const;
    // A page move: redrawn without a grid.
    LRESULT MovePage(int index);

    bool pageLoaded_ = false;
    QString pendingJson_;
};

// A text as a JSON string literal, quotes included.
QString JsonQuoted(const QString &text);
// A cell as a JSON value: bare when it is a JSON number, null when empty, else a string.
QString JsonCellValue(const QString &text);

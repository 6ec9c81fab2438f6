#pragma once

#include "reports/designer/cell_arrangement.h"
#include "reports/model/report_page.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QPoint>
#include <QSize>

#include <memory>

class CCellBar;
class HiMetricPainter;

// Which edge strip of the current cell the mouse is over: -1 none (the cell
// moves), 0 left, 1 bottom, 2 right, 3 top.
enum CellEdgeZone : int { CellEdgeNone = -1, CellEdgeLeft = 0, CellEdgeBottom = 1, CellEdgeRight = 2, CellEdgeTop = 3 };

// The report designer's canvas: the design of one report node drawn at the
// screen's own millimetres, scrolled over a grey desk. It owns the page with
// its bands and cells; the current band and cell and the selection only point
// into them. Cells carry their selection mark in their run-time flag.
//
// Coordinates are report units: 0.01 mm, y upward, the sheet's top edge at 0.
// Band rectangles are absolute; cell rectangles are relative to their band's
// top left corner; page measures and band heights are whole millimetres.
class CReportView : public QAbstractScrollArea {
public:
    // A fresh view without a design: 220 x 307 mm to scroll over.
    static constexpr int InitialScrollWidth = 22000;
    static constexpr int InitialScrollHeight = 30700;

    explicit CReportView(QWidget *parent = nullptr);
    ~CReportView() override;

    // The view's first update: the initial scroll size.
    void OnInitialUpdate();

    // Reads the report node's design into Page, or makes the default design
    // (four bands, no cells) when the node has none; keeps both node ids. The
    // modified flag is not touched.
    // False, after telling the user, when the stored design cannot be read.
    bool LoadDesign(int nodeId, int sourceNodeId);

    // Writes the page back into the node and tells the user how it went; true
    // when the design is stored. A failure keeps the modified flag.
    bool SaveReportDesign();

    // The toolbar's commands: whether the view has a handler for one, and
    // running it. Commands without a handler do nothing.
    bool HasCommand(int id) const;
    void OnCommand(int id);
    // "报表属性": the report properties dialog on the page; on OK the page takes
    // the values, the bands follow the new margins and the scroll size the new
    // sheet.
    void OnReportProperties();
    // "区段属性": the band properties dialog on the page. It changes the page as
    // it goes, so any change marks the design changed, whichever button ends it.
    void OnBandProperties();
    // "单元格属性": with picked cells the common properties for all of them,
    // else the properties of the current cell.
    void OnCellProperties();
    // "导入单元格": a row of cells from the columns of a data source.
    void OnImportCells();
    // "插入单元格": the next click inside a band places a new cell there.
    void OnInsertCell();
    // "删除单元格" and "删除全部", each after asking.
    void OnDeleteCells();
    void OnDeleteAll();
    // "前后顺序连接": the picked cells one after another in picking order.
    void OnChainCells();
    // The align, size and spread commands on the picked cells; align and size
    // take the current cell as their reference.
    void OnAlignCells(CellAlignment alignment);
    void OnSizeCells(CellSizing sizing);
    void OnSpreadCells(Qt::Orientation direction);

    // The mouse and the keyboard on the canvas; points are viewport positions.
    void OnLButtonDown(const QPointF &device);
    void OnMouseMove(const QPointF &device);
    void OnLButtonUp();
    void OnKeyDown(int key);
    void OnKeyUp(int key);

    // Shows the cell in the frame's cell bar, or clears the bar (null).
    void UpdateCellBar(const CReportCell *cell);
    // The frame's cell bar; null without a frame.
    CCellBar *CellBar = nullptr;

    // The scroll size in report units, and the size a page of its measures asks
    // for: (width x 100 + 2000) by (height x 100 + 2000).
    void SetScrollSizes(int width, int height);
    QSize ScrollSizes() const { return scrollSize_; }
    void FitScrollSizesToPage();

    // Device pixels per millimetre: the screen's own.
    double PixelsPerMm() const;
    // A point of the viewport in report units at the scroll position, and back.
    QPoint LogicalPoint(const QPointF &device) const;
    QPointF DevicePoint(qint32 x, qint32 y) const;

    // Repaints the whole canvas, one band or one cell of a band.
    void RedrawCanvas();
    void RedrawBand(const CReportBand &band);
    void RedrawCell(const CReportBand &band, const CReportCell &cell);

    // Drops every reference into the band (current band and cell, selected
    // cells) before the band or its cells are deleted.
    void ForgetBand(const CReportBand *band);

    // The canvas's state, in the order the designer keeps it.
    int ResizeEdge = CellEdgeNone;
    std::unique_ptr<CReportPage> Page;
    CReportBand *CurrentBand = nullptr;
    CReportCell *CurrentCell = nullptr;
    int Dragging = 0;
    QPoint LastPoint;
    int InsertPending = -1;
    int CtrlHeld = 0;
    QList<CReportCell *> Selection; // picked with Ctrl, in picking order
    int Modified = 0;
    int NodeId = -1;
    int SourceNodeId = -1;

    // The default design: a page with its defaults and the bands 表头 (16 mm),
    // 明细头, 明细 and 页尾 (8 mm each), from margin to margin, stacked down from
    // the top margin.
    static std::unique_ptr<CReportPage> DefaultDesign();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    HiMetricPainter Mapping(QPainter &painter) const;
    void UpdateScrollBars();
    // Runs the queries of query cells that have no value yet, once for each
    // query text, and repaints; painting only asks for it.
    void ResolveQueryCells();
    // After cells changed: the design is marked changed, the cell bar and the
    // canvas show the cells anew.
    void CellsChanged();
    // Drops every reference to the cell before it is deleted.
    void ForgetCell(const CReportCell *cell);

    QSize scrollSize_{InitialScrollWidth, InitialScrollHeight};
    bool queryPending_ = false;
    QHash<const CReportCell *, QString> queried_;
};

#pragma once

#include "grid/extent_list.h"
#include "grid/grid_cell_item.h"
#include "grid/grid_operation.h"
#include "grid/title_tip_wnd.h"

#include "runtime/runtime_class.h"

#include "platform/message_target.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class BusyPicture;
struct ControlCommandRecord;

// Scroll codes of the grid's scroll handlers, horizontal names first.
enum GridScrollCode : int {
    SB_LINELEFT = 0,
    SB_LINEUP = 0,
    SB_LINERIGHT = 1,
    SB_LINEDOWN = 1,
    SB_PAGELEFT = 2,
    SB_PAGEUP = 2,
    SB_PAGERIGHT = 3,
    SB_PAGEDOWN = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
    SB_LEFT = 6,
    SB_TOP = 6,
    SB_RIGHT = 7,
    SB_BOTTOM = 7,
};

// Notifications the grid sends its parent.
enum GridNotifyCode : int {
    GRID_FOCUS_CHANGING = -100,
    GRID_FOCUS_CHANGED = -101,
    GRID_BEGIN_DRAG = -109,
    GRID_CELL_EMPTYING = -175,
    GRID_CELL_EMPTIED = -176,
};

// What a notification carries: the sending grid, its control id, the code, and
// the cell.
struct GridNotifyRecord {
    HWND hwndFrom = 0;
    int idFrom = 0;
    int code = 0;
    int row = -1;
    int col = -1;
};

// The message a notification arrives in.
constexpr UINT WM_NOTIFY = 0x004E;

// The data grid of panels (control kind 8): a rectangle of cell records whose first
// rows and columns may be fixed (headings that do not scroll). Row 0 holds the
// column headings; column 0 is the fixed operation column with the operation
// images of each data row and, in its cells, the key of the row's record.
//
// The viewport is the grid's client area; positions of the scroll bars are pixels
// of the non-fixed area. Row heights and column widths keep running sums
// (ExtentList), so cells are placed and found by lookup; scroll-bar updates are
// gathered and applied once, when the event loop next runs or before they are
// needed.
class CGridCtrl : public QAbstractScrollArea, public platform::MessageTarget, public RuntimeClass {
public:
    explicit CGridCtrl(int rows = 0, int cols = 0, int fixedRows = 0, int fixedCols = 0, QWidget *parent = nullptr);
    ~CGridCtrl() override;

    QString GetRuntimeClassName() const override;

    // Creates the grid's window in `parent` at `rect` after the design properties
    // are set: the busy picture, the title tip, the row and column sizes, and the
    // operation list read from FixColOprateString. False without a parent.
    bool CreateFromDefinition(QWidget *parent, const QRect &rect);
    bool HasWindow() const { return windowCreated_; }

    // --- cells --------------------------------------------------------------
    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nCols; }
    int GetFixedRowCount() const { return m_nFixedRows; }
    int GetFixedColumnCount() const { return m_nFixedCols; }
    bool IsValid(int row, int col) const { return row >= 0 && row < m_nRows && col >= 0 && col < m_nCols; }

    CGridCellItem *GetCell(int row, int col) const;
    virtual QString GetItemText(int row, int col) const;
    virtual bool SetItemText(int row, int col, const QString &text);
    virtual bool SetItem(const GridItemRecord *item);
    bool GetItem(GridItemRecord *item) const;
    quint32 GetItemState(int row, int col) const;
    bool SetItemState(int row, int col, quint32 state);
    quint32 GetItemFormat(int row, int col) const;
    int GetItemImage(int row, int col) const;
    LOGFONTW GetItemFont(int row, int col) const;
    void SetModified(bool modified = true, int row = -1, int col = -1);
    bool GetModified() const { return m_bModified; }

    virtual std::unique_ptr<CGridCellItem> CreateCell(int row, int col);
    virtual void EmptyCell(CGridCellItem *cell, int row, int col);

    bool SetRowCount(int rows);
    bool SetColumnCount(int cols);
    bool SetFixedRowCount(int fixedRows);
    bool SetFixedColumnCount(int fixedCols);
    int InsertRow(const QString &heading, int row = -1);
    int InsertColumn(const QString &heading, quint32 format = 0, int col = -1);
    bool DeleteRow(int row);
    bool DeleteNonFixedRows();
    bool DeleteRowsBelowFixed();
    virtual bool DeleteAllItems();

    int GetRowHeight(int row) const;
    int GetColumnWidth(int col) const;
    bool SetRowHeight(int row, int height);
    bool SetColumnWidth(int col, int width);

    QString GetHeaderText(int col) const { return GetItemText(0, col); }
    CGridCellItem *FindCellInRow(int row, const QString &text) const;
    QString GetTextByHeader(const QString &header, int row) const;
    bool SetTextByHeader(const QString &header, int row, const QString &value);
    virtual bool SetFocusRowValueByHeader(const QString &header, const QString &value);

    // The selection: every selected cell loses its mark, then the cells of the
    // range gain it (with cells that were selected before a drag-selection began,
    // unless single-row selection is on). A range of -1 clears the selection.
    void SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol, bool redrawNow = false);
    int SelectedCount() const { return int(m_SelectedCellMap.size()); }
    GridCellID GetFocusCell() const { return m_idCurrentCell; }

    // The grid's font; a new one is copied into every cell and sets the margin and
    // the default row height and column width.
    void OnSetFont(const LOGFONTW &font);
    const LOGFONTW &GetFont() const { return m_Logfont; }
    int GetMargin() const { return m_nMargin; }
    int GetDefaultRowHeight() const { return m_nDefCellHeight; }
    int GetDefaultColumnWidth() const { return m_nDefCellWidth; }

    // --- layout ---------------------------------------------------------------
    int GetFixedRowHeight() const;
    int GetFixedColumnWidth() const;
    qint64 GetVirtualHeight() const { return m_arRowHeights.Total(); }
    qint64 GetVirtualWidth() const { return m_arColWidths.Total(); }
    GridCellID GetTopLeftNonFixedCell() const;
    GridCellRange GetVisibleNonFixedCellRange(QRect *covered = nullptr) const;
    GridCellRange GetFullyVisibleCellRange() const;
    bool GetCellOrigin(int row, int col, QPoint *origin) const;
    bool GetCellRect(int row, int col, QRect *rect) const;
    bool GetTextRect(int row, int col, QRect *rect) const;
    bool IsCellVisible(int row, int col) const;
    // The cell under a client point; -1 where nothing is hit.
    GridCellID CellFromPoint(const QPoint &point, bool includeFixed = true) const;
    bool InvalidateCellRect(const GridCellID &cell);
    // Gathers a scroll-bar update; applied once when the event loop runs, or
    // before a paint or a scroll needs it (ApplyScrollBars).
    void ResetScrollBars();
    void ApplyScrollBars();
    // The scroll maxima as computed (pixels of the non-fixed area, counted as the
    // bar's last pixel, 0 when everything fits); the bars themselves stop a page short.
    int GetVScrollMax() const { return m_nVScrollMax; }
    int GetHScrollMax() const { return m_nHScrollMax; }
    int GetScrollPos(Qt::Orientation orientation) const;
    void EnsureVisible(int row, int col);

    // --- drawing --------------------------------------------------------------
    // Outside painting these invalidate the cell's rectangle; with a painter they
    // draw at once.
    bool RedrawCell(int row, int col, QPainter *painter = nullptr);
    bool RedrawRow(int row);
    bool RedrawColumn(int col);
    virtual void OnDraw(QPainter &painter, const QRect &clip);
    virtual bool DrawFixedCell(QPainter &painter, int row, int col, QRect rect, bool erase = true);
    virtual bool DrawCell(QPainter &painter, int row, int col, QRect rect, bool erase = true);
    QSize GetTextExtent(const QString &text, bool heading = false) const;
    virtual QSize GetCellExtent(int row, int col) const;
    bool AutoSizeColumn(int col);
    bool AutoSizeRow(int row);
    // The images of the grid's image list.
    const QList<QImage> &ImageList() const { return m_ImageList; }
    BusyPicture &BusyPictureState() const { return *m_pBusyPicture; }
    TitleTipWnd *TitleTip() const { return m_pTitleTip; }

    // --- scrolling ------------------------------------------------------------
    void OnHScroll(int code, int thumbPos = 0);
    void OnVScroll(int code, int thumbPos = 0);
    // The wheel's lines per notch (-1 scrolls by pages).
    static int GetMouseScrollLines();

    // --- window ---------------------------------------------------------------
    // The dialog code: the grid wants arrows, characters and, unless Ctrl is held
    // or Tab handling is off, Tab.
    int OnGetDlgCode() const;
    void OnSysColorChange();
    // Sends WM_NOTIFY to the parent; 0 without a window or a parent.
    LRESULT SendNotify(int row, int col, int code);
    // The data part of a focus-row change: the row's key becomes the current key,
    // and the related controls are reloaded. A row at or beyond the row count only
    // empties the current key.
    void OnFocusRowChange(int row);

    // --- colours and behaviour (0x00BBGGRR) -----------------------------------
    quint32 TextColor;      // normal cells
    quint32 TextBkColor;    // normal cells' background
    quint32 BkColor;        // the area beyond the last row and column
    quint32 FixedTextColor;
    quint32 FixedBkColor;
    quint32 GridLineColor = 0x00C0C0C0;
    int GridLines = 3; // 0 none, 1 horizontal, 2 vertical, 3 both
    int Editable = 1;
    int DragAndDrop = 0;
    int ListMode = 0;
    int SingleRowSelection = 0;
    int AllowDraw = 1;
    int EnableSelection = 1;
    int SortOnClick = 1;
    int HandleTabKey = 1;
    int TitleTips = 1;
    int AllowRowResize = 1;
    int AllowColumnResize = 1;
    int ResizeCaptureRange = 3;
    int AutoScrollInterval = 25;
    int MouseWheelLines;
    int SortColumn = -1;
    int SortAscending = 1;
    int MouseMode = 0;
    int Busy = 0; // the next paint shows the busy picture
    int HoverOperation = -1;

    // --- design properties ------------------------------------------------------
    int NodeID = -1;         // the hosting panel's model node
    QString ParameterText;   // the hosting panel's parameter text
    int PageRecordCount = 30;
    int GridType = 0;
    int ROnly = 0;
    int NoAdd = 0;
    int NoDelete = 0;
    int LevelRelationDealWith = 1;
    int IsLevel = 0;
    int IsUniteSave = 0;
    int DesignInteger6 = 0; // carried, not read
    int LinkMode = 0;
    int DesignInteger9 = 0; // carried, not read
    int AllowDeleteKey = 0;

    QString ControlName;
    QString SQLText;
    QString DataList;
    QString DataKeyField;
    QString AutoField;
    QString AutoFieldRegulation;
    QString SumField;
    QString AvgField;
    QString RelationRegulation;
    QString DataShowDlgName;
    QString ParWndID;
    QString RecordCountName;
    QString RecordPageName;
    QString CurPageName;
    QString MastDataName;
    QString CompareField;
    QString TitleField;
    QString CompareRegulation;
    QString SqlVerify;
    QString BeforeDelTip;
    QString AfterDelSuccessTip;
    QString AfterDelLossTip;
    QString AfterAddSuccessTip;
    QString AfterAddLostTip;
    QString AfterEditSuccessTip;
    QString AfterEditLostTip;
    QString ShowFormat;
    QString AddDlgName;
    QString DesignString29; // carried, not read
    QString DesignString30; // carried, not read
    QString DataLookDlgName;
    QString FixColOprateString;
    QString MessageQueue;

    // Run-time texts.
    QString CurrentKeyValue;
    QString CurrentSortText;

    QList<GridOperation> Operations;

protected:
    // The text a value gets in a column; the data binding formats by the column's
    // display format, the grid alone stores the value as it is.
    virtual QString FormatCellText(int col, const QString &value) const;

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;

    GridCellID m_idCurrentCell; // the focus cell

private:
    using Row = std::vector<std::unique_ptr<CGridCellItem>>;

    void PreSubclassWindow();
    void ClearSelection();
    static quint64 CellKey(int row, int col) { return (quint64(quint32(col)) << 32) | quint32(row); }
    void RebuildFonts();
    const QFont &CellFont(const CGridCellItem &cell, bool bold) const;
    void OnScrollBarAction(Qt::Orientation orientation, int action);
    void OnScroll(Qt::Orientation orientation, int code, int thumbPos);
    // Sets the scroll bars again and repaints, when the window exists and may draw.
    void Relayout();
    GridCellRange VisibleRange(bool wholly, QRect *covered) const;
    void ScrollTo(Qt::Orientation orientation, int position);
    void ScrollNonFixed(Qt::Orientation orientation, qint64 oldOffset);
    QRect NonFixedArea(Qt::Orientation orientation) const;
    void RememberSystemColors();
    void ShowTitleTip(const QPoint &point);

    // Cells and sizes.
    int m_nRows = 0;
    int m_nFixedRows = 0;
    int m_nCols = 0;
    int m_nFixedCols = 0;
    std::vector<Row> m_RowData;
    ExtentList m_arRowHeights;
    ExtentList m_arColWidths;
    int m_nDefCellHeight = 10;
    int m_nDefCellWidth = 30;
    int m_nMargin = 0;
    bool m_bModified = false;

    // Fonts: the grid's as a description, and the fonts drawn with.
    LOGFONTW m_Logfont;
    QFont m_Font;
    QFont m_BoldFont;
    mutable QFont m_CellFont; // a cell's own font, made when drawn

    // Selected cells by a 64-bit key of column and row.
    QHash<quint64, GridCellID> m_SelectedCellMap;
    QHash<quint64, GridCellID> m_PrevSelectedCellMap;

    // System colours at construction or at the last change, to follow a change.
    quint32 m_crWindowText = 0;
    quint32 m_crWindowColour = 0;
    quint32 m_cr3DFace = 0;
    quint32 m_crShadow = 0;

    // Window state.
    bool windowCreated_ = false;
    bool scrollBarsPending_ = false;
    bool inScrollHandler_ = false;
    int m_nVScrollMax = 0;
    int m_nHScrollMax = 0;
    int wheelRemainder_ = 0;
    QList<QImage> m_ImageList;
    std::unique_ptr<BusyPicture> m_pBusyPicture;
    QPointer<TitleTipWnd> m_pTitleTip;
};

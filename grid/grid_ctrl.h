#pragma once

#include "grid/cell_value_text.h"
#include "grid/extent_list.h"
#include "grid/grid_binding_state.h"
#include "grid/grid_cell_item.h"
#include "grid/grid_cell_pool.h"
#include "grid/grid_design_properties.h"
#include "grid/grid_operation.h"
#include "grid/grid_style.h"
#include "controls/title_tip_wnd.h"

#include "runtime/panel_grid.h"
#include "runtime/runtime_class.h"

#include "core/held_value.h"

#include "platform/message_target.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class BusyPicture;
class CGetData;
class CXmlDoc;
class CMyLog;
class CSendData;
class QMimeData;
class QPixmap;
class QPrinter;
struct ControlCommandRecord;

// The data grid of panels (control kind 8): a rectangle of cell records whose first
// rows and columns may be fixed (headings that do not scroll). Row 0 holds the
// column headings; column 0 is the fixed operation column with the operation
// images of each data row and, in its cells, the key of the row's record.
//
// The viewport is the grid's client area; positions of the scroll bars are pixels
// of the non-fixed area. Row heights and column widths keep running sums
// (ExtentList), so cells are placed and found by lookup; scroll-bar updates are
// gathered and applied once, when the event loop next runs or before they are
// needed. Its look, its design properties and the data binding's state are
// records of their own (GridStyle, GridDesignProperties, GridBindingState) whose
// fields the grid carries as its own.
class CGridCtrl : public QAbstractScrollArea,
                  public platform::MessageTarget,
                  public RuntimeClass,
                  public PanelGrid,
                  public GridStyle,
                  public GridDesignProperties,
                  public GridBindingState {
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
    // A data cell's format for a text in its area: a word-wrapped text the row is
    // too low to hold is drawn on one line, cut with "…".
    static quint32 FittedFormat(const QPainter &painter, const QRect &area, const QString &text, quint32 format);
    QSize GetTextExtent(const QString &text, bool heading = false) const;
    virtual QSize GetCellExtent(int row, int col) const;
    bool AutoSizeColumn(int col);
    // The same over rows 0 to `lastRow` only: the widths a load gives its columns
    // come from the rows that show first, however many rows it brought.
    bool AutoSizeColumnToRows(int col, int lastRow);
    bool AutoSizeRow(int row);
    // The images of the grid's image list.
    const QList<QImage> &ImageList() const { return m_ImageList; }
    BusyPicture &BusyPictureState() const { return *m_pBusyPicture; }
    TitleTipWnd *TitleTip() const { return m_pTitleTip; }

    // --- scrolling ------------------------------------------------------------
    // `code` is a GridScrollCode (grid/grid_scroll_code.h).
    void OnHScroll(int code, int thumbPos = 0);
    void OnVScroll(int code, int thumbPos = 0);
    // The wheel's lines per notch (-1 scrolls by pages).
    static int GetMouseScrollLines();

    // --- focus, selection, keys and mouse ----------------------------------------
    // Moves the focus to a cell (the row change reaches the data part first, then
    // the selection follows) and returns the cell that had it.
    GridCellID SetFocusCell(int row, int col);
    // Selects the rows from the selection start to `row`, every non-fixed column.
    void SelectCells(int row, int col);
    // The bounding range of the selected cells; with none selected the minima are
    // the counts and the maxima -1.
    GridCellRange GetSelectedCellRange() const;
    GridCellID GetSelectionStart() const { return m_idSelectionStart; }
    bool MouseOverRowResizeArea(const QPoint &point) const;
    bool MouseOverColumnResizeArea(const QPoint &point) const;
    bool IsCellEditable(int row, int col) const;
    // Whether the user may change cells on screen (Delete, cut, drop): an
    // editable grid that is not read-only (ROnly, the panel's or the group's).
    bool IsEditable() const { return Editable && !ROnly; }
    virtual void OnFixedRowClick(const GridCellID &cell);
    virtual void OnFixedColumnClick(const GridCellID &cell);
    bool SortByColumn(int col, bool ascending);
    // Sorts the rows low to high (-1: the last) by the text of the column.
    bool SortTextItems(int col, bool ascending, int low, int high = -1);
    // The key handling; false when the key is left to the default handling.
    bool OnKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void OnLButtonDown(const QPoint &point, Qt::KeyboardModifiers modifiers);
    void OnMouseMove(const QPoint &point, Qt::MouseButtons buttons);
    void OnLButtonUp(const QPoint &point);
    void OnLButtonDblClk(const QPoint &point);
    void OnTimer(int id) override;
    // Ends a press in progress whose release the grid will not see: the
    // auto-scroll stops, a sizing line goes, the mouse mode returns to 0.
    void EndPointerCapture();
    // Whether a modal window other than the grid's own is open.
    bool UnderAnotherModal() const;
    // --- the data binding (grid_load.cpp) -----------------------------------------
    // The kinds of the replies to the grid's requests.
    enum : int { ReplyDetailRows = 0, ReplyLoad = 1, ReplyInsert = 2, ReplyDelete = 3, ReplyUpdate = 4, ReplySms = 5 };
    // A load's or write's reply kind: its kind plus a multiple of this, one per
    // request, so that its reply finds the state it was sent from (an update the
    // key it was sent with, a write the load its rows were of, a load whether it
    // is still the latest).
    static constexpr int kReplyKindStep = 16;
    // The next reply kind of a write of `base` kind, noting the load its rows are of.
    int NextWriteKind(int base);
    // Composes the grid's query from its design (parameters, filter, sort, page)
    // and sends it; the rows arrive as a reply. Does nothing unless ReloadFlag is set.
    void LoadFromSql() override;
    bool LoadsWithPanel() const override { return LinkMode == 0; }
    // The host hands over its parameter text after its own query used it up; an
    // empty text leaves the one the grid was built with.
    void SetOpenParams(const QString &parameterText) override
    {
        if (!parameterText.isEmpty())
            ParameterText = parameterText;
    }
    void SetLoadPending(int pending) override { ReloadFlag = pending; }
    GridQuerySource QuerySource() const override;
    QString MasterValuesNow() override;
    // The cells a chart draws from.
    int ChartRowCount() const override { return m_nRows; }
    int ChartColumnCount() const override { return m_nCols; }
    QString ChartCellText(int row, int col) const override
    {
        return IsValid(row, col) ? GetItemText(row, col) : QString();
    }
    int ChartCurrentRow() const override { return m_idCurrentCell.row; }
    // Fills the grid from a query reply (reply kind 1).
    void OnLoadReply(const CGetData &reply);
    // The reply kind of the latest load sent.
    int LatestLoadKind() const { return ReplyLoad + LoadsSent * kReplyKindStep; }
    // The current row, the related controls, the messages and the page controls after
    // the rows of a reply were read.
    void ShowLoadedRows(const CGetData &reply);
    // Whether a column is a detail column of the relation (not shown in a detail grid).
    bool IsRelationColumn(const QString &name) const;
    // Sizes every column to its content, then applies ShowFormat.
    void ApplyColumnFormats();
    // Hands the detail data of a saved row to the controls it names.
    void DistributeRowData(const QString &document);
    // The data part of a focus-row change: the row's key becomes the current key,
    // and the related controls are reloaded. A row at or beyond the row count only
    // empties the current key.
    void OnFocusRowChange(int row);
    // Sends the working query again, synchronously, and updates the page controls.
    void RefreshTotals();
    // The row whose key is `key` (also as its SQL literal); -1 when none.
    int FindRowByKey(const QString &key) const;
    // The state of a data row: 0 as loaded, 1 changed locally, 2 added locally.
    int RowState(int row) const;
    void SetRowState(int row, int state);

    // --- commands and saving (grid_commands.cpp, grid_save.cpp) --------------------
    // A command of the panels' protocol; 1 when carried out.
    LRESULT OnDataChange(int code, ControlCommandRecord &record);
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    int AddRecord(const QString &fieldControls);
    int EditRecord(const QString &fieldControls);
    int DeleteRecord();
    int SaveAll();
    QString DetailListDocument() const;
    // --- rows kept for saving all at once (grid_unsaved_rows.cpp) ----------------
    // Whether a grid that saves all at once holds rows added or changed here.
    bool HasUnsavedRows() const;
    // Before a load replaces rows kept for saving all at once, the user says what
    // becomes of them: Yes saves them first (a refused save keeps them and stops
    // the load), No lets them go, Cancel keeps them and stops the load. When the
    // master moved to another row (`masterMoved`) the rows are the previous
    // row's: they are saved with its values, and there is no keeping them under
    // the new one. True when the load may go on.
    bool MayReplaceUnsavedRows(bool masterMoved = false);
    // The same before a detail grid follows its master to the values `master` it
    // now has: the master moved when they are not those the rows were loaded for.
    bool MayFollowMaster(const QString &master);
    // A detail grid's load is of the master row its master stands on now: the
    // master's values become the grid's, from its first page when they moved.
    void FollowMasterValues();
    // The panel's own save stored the rows it took from the grid (code 54).
    void TakeRowsAsStored() override;
    // The panel's record took a key from its save (a new record stored): rows
    // kept for saving that were made under its key before go with the new one.
    void FollowRecordKey(const QString &before, const QString &after) override;
    // Whether the rows kept for saving are another master row's than the one
    // the master stands on: kept when a master grid moved and their save was
    // refused (saved then with that row's values), or made while the holding
    // panel showed another record than `recordKey` (a new record not stored
    // yet is the record of the empty key until its save gives it one).
    bool KeepsRowsOfAnotherMaster(const QString &recordKey) const override;
    void OnWriteReply(int kind, const CGetData &reply);

    // --- action images and keys (grid_action_buttons.cpp) --------------------------
    // The band of an operation's image in the operation column (client pixels), as
    // tall as the given row span: the image is drawn in it and a click in it runs it.
    static QRect OperationBand(int index, int top, int height);
    // The rectangle an operation's tip shows over: x 7 to 23 for the first image,
    // then 27 to 47, 51 to 71 and so on (right bounds outside).
    static QRect OperationTipRect(int index, int top, int height);
    // The operation whose band holds the point's x; -1 when none.
    int OperationAt(const QPoint &point) const;
    // The events the keys, the mouse and the images post to the grid (1 row
    // activated, 2 row deleted, 3 operation run, 4 operation tip).
    LRESULT OnDynSendMessage(WPARAM event, LPARAM argument);
    // Runs an operation on a data row: verification, statement, tip, messages. The
    // statement's result: 1 succeeded (or none), 0 not.
    int RunOperation(int index, int row);

    // --- clipboard and drag and drop --------------------------------------------
    // The selected cells as text: a row's cells joined by tabs (an empty selected
    // cell as one space), rows joined by line feeds; null without a selection.
    virtual std::unique_ptr<QMimeData> CopyTextFromGrid() const;
    static QString CopiedText(const QMimeData &data);
    // Empties every selected cell that may be edited; the rows stay.
    virtual void CutSelectedText();
    // Where pasted or dropped text would go into cells. This grid takes none and
    // says so: false, so that no paste or move counts as done.
    virtual bool PasteTextToGrid(int row, int col, const QMimeData *data);
    virtual void OnEditCopy();
    virtual void OnEditCut();
    virtual bool OnEditPaste();
    virtual void OnEditSelectAll();
    // Whether an edit command (ID_EDIT_SELECT_ALL, _COPY, _CUT, _PASTE) is offered.
    bool IsEditCommandEnabled(int commandId) const;
    void OnBeginDrag();
    // The end of a drag of the selection: only a move the target completed empties
    // the dragged cells.
    void FinishDrag(Qt::DropAction done);
    // A picture of the focus cell; null without one on the screen.
    virtual QPixmap CreateDragImage() const;
    Qt::DropAction OnDragEnter(const QPoint &point, const QMimeData *data, bool copy);
    Qt::DropAction OnDragOver(const QPoint &point, const QMimeData *data, bool copy);
    void OnDragLeave();
    bool OnDrop(const QPoint &point, const QMimeData *data);
    GridCellID GetDropCell() const { return m_idDropCell; }

    // --- window ---------------------------------------------------------------
    // The dialog code: the grid wants arrows, characters and, unless Ctrl is held
    // or Tab handling is off, Tab.
    int OnGetDlgCode() const;
    void OnSysColorChange();
    // Sends WM_NOTIFY with a GridNotifyRecord (grid/grid_notify.h) to the parent;
    // 0 without a window or a parent.
    LRESULT SendNotify(int row, int col, int code);

    // --- run-time state --------------------------------------------------------
    int SortColumn = -1;
    int SortAscending = 1;
    int MouseMode = 0;
    int Busy = 0; // the next paint shows the busy picture
    int HoverOperation = -1;
    int HoverRow = -1;
    int ReloadFlag = 1; // the data binding reloads when set
    // A heading click's sort while the load it asked for is out: the column
    // clicked and the sort before, which a refused sort goes back to.
    struct SortTrial {
        int column = -1;
        QString before;
    };
    std::optional<SortTrial> SortOnTrial;

    QList<GridOperation> Operations;

    // The text a value gets in a column, by the column's type, precision and date
    // format kept in its heading cell.
    virtual QString FormatCellText(int col, const QString &value) const;
    // How column `col` shows its values, as its heading says now.
    CellValueFormat ValueFormatOf(int col) const;
    // Whether a result column is the key column (PostgreSQL folds plain names to lower case).
    bool IsKeyColumn(const QString &name) const { return name.compare(DataKeyField, Qt::CaseInsensitive) == 0; }

    // --- Excel and printing (out_excel.cpp, input_excel.cpp, grid_print.cpp) ------
    // The query of every row the grid shows, all pages at once, with its filter,
    // sort and master values.
    void FillExportRequest(CSendData &request) const;
    // The import and export dialogs on this grid (commands 37 and 38): 1 on OK.
    int ImportExcel();
    int ExportExcel();
    // Why this grid's rights forbid an import (it adds rows); empty when they allow it.
    QString ImportRefusal() const;
    // The values every row the grid shows holds by its query, as (column,
    // value): a detail grid's master values under their detail columns; for a
    // grid opened with parameters, each parameter its query compares a column
    // with for equality ("列=?名", "列='?名'"), and each opening value its
    // "Filter()" holds under its own name. A column found with two values is
    // left out. Rows added to the grid's rows another way (an import) take them.
    QList<QPair<QString, QString>> SharedRowValues() const;
    // Printing in the print protocol's steps: OnBeginPrinting measures and counts
    // the pages (0 when there is nothing to print), OnPrint draws one page (from 1)
    // on a painter of the printer, OnEndPrinting lets the printer font go.
    int OnBeginPrinting(QPainter &painter, const QRect &paper);
    void OnPrint(QPainter &painter, int page);
    void OnEndPrinting();
    virtual void PrintColumnHeadings(QPainter &painter);
    virtual void PrintHeader(QPainter &painter, const QRect &rect);
    virtual void PrintFooter(QPainter &painter, const QRect &rect, int page);
    // The printing command: the print dialog (a PDF file at `pdfPath` where no
    // printer is installed) and every chosen page; the pages printed.
    int PrintGrid();
    // Pages `first` to `last` (from 1) of the grid on a printer; the pages printed.
    int PrintGridPages(QPrinter &printer, int first, int last);
    // The first row of each page, counted once by OnBeginPrinting.
    const std::vector<int> &PrintPageStarts() const { return printPageStarts_; }

protected:
    // The request fields every request of the grid carries.
    void FillRequestFields(CSendData &request) const;
    // Sends a command to the parent that delivers it by name (WM_SENDTOWND).
    LRESULT SendToNamed(int code, const QString &target, const QString &value, QString *answer = nullptr,
                        const QString &part = QString());
    // The same for a record the caller filled (the grid is its `param`).
    LRESULT SendToNamed(int code, ControlCommandRecord &record);
    // The same for a configured message of the grid's operations: one that no
    // control took is said (SendConfiguredMessage).
    LRESULT SendMessageToReceiver(int code, ControlCommandRecord &record);
    // The value of a control of the panel, asked of the parent with code 31, as
    // the panel holds it (AskNamedValue); none when nobody answered.
    std::optional<HeldValue> AskPanelValue(const QString &name) const;
    // The condition of the panel's opening values for "Filter()": " name='value' "
    // joined by " and ", for the names that are columns of DataList.
    QString OpenParamsFilter() const;
    // Tells the page controls the page, the pages and the records.
    void UpdatePageControls();
    // Asks the master for the relation values (code 28); the answer's document.
    QString AskMasterValues();
    // A text shown in a box with the application's caption.
    void ShowTip(const QString &text);
    // The window of the panel that holds the grid: its dialog, or its tab form (whose
    // top-level window is the main frame); the grid's own top-level window without one.
    QWidget *HoldingPanel() const;
    int ChangePage(int page);
    int FuzzyFilter(const ControlCommandRecord &record);
    int ColumnTotal(const QString &value);
    int SetRowValues(const QString &key, const QString &document);
    void RowActivated();
    int UpdateDetailRows(const QString &document);
    // Saving rows (grid_save.cpp).
    // The column whose heading names the value, in any case; -1 when none.
    int ColumnOfName(const QString &name) const;
    // The starting values of an add or edit panel from "field=control;..." pairs.
    QString InitialValues(const QString &fieldControls);
    // Adds the master's values to a detail record; false (after the warning) when
    // one is missing.
    bool AddMasterValues(QList<QPair<QString, QString>> &record);
    static QString RecordDocument(const QList<QPair<QString, QString>> &record);
    void FillWriteRequest(CSendData &request, int command);
    // The rows added or changed locally as the save document; `nested` adds the
    // relation for the panel's master-and-detail save.
    QString SaveDocument(bool nested) const;
    void ApplyReplyRow(int row, const QString &resultXml);
    void HandPanelValues(const CGetData &reply);
    // The grid's row as a "Contents" document, one child per shown column.
    QString RowDocument(int row) const;
    // What a write sends for a cell's value: the value the row was read with when
    // the cell was not edited and `value` is still what the cell shows of it, so
    // a rounded number or a date without its time is stored back as it was.
    QString WrittenValue(int row, int col, const QString &value) const;
    // The value a cell of a stored record's row was read with, before any change
    // made on screen since.
    QString ValueAsRead(int row, int col) const;
    // Every value of a record that goes to a number column is a number; else the
    // user is told over `owner` (the grid when null), naming the column, and false.
    bool NumbersFit(const QList<QPair<QString, QString>> &record, QWidget *owner = nullptr);
    // The add or edit window refuses an OK whose values do not fit their columns,
    // so the user corrects them in the window instead of typing them again.
    void RefuseUnfitValues(CMyLog &panel);
    // Before a data cell's text changes: a stored record's cell keeps the value
    // it was read with (a save sends it beside the new value, so that what
    // another user saved meanwhile is neither put back nor overwritten unseen);
    // the text then no longer stands for the value read.
    void KeepValueAsRead(int row, int col);
    // A cell of a row kept for saving all at once takes a value typed in an
    // edit window (one the window hands back unchanged is no such value).
    void SetTypedValue(int row, int col, const QString &value);
    // A row as an action found it, to find it again after a modal window: its
    // first cell and its key.
    struct RowMark {
        const CGridCellItem *first = nullptr;
        QString key;
    };
    RowMark MarkRow(int row) const;
    // The row a posted key or click event acts on.
    RowMark PostedRow;
    // The marked row now: the same row, else the row of its record after a
    // reload; -1 when it is gone.
    int MarkedRow(const RowMark &mark) const;
    // The value a data cell holds, which windows, statements and other controls
    // are given: as read (or as typed), also where its text shows less of it; a
    // date shown without its time of day is the day at midnight.
    QString CellValue(int row, int col) const;
    // A detail grid's master values for a save of its rows: those given, else
    // those of the master row the kept rows belong to, else its master's now;
    // false, after the warning, when one is missing.
    bool TakeMasterValuesForSave(const QString *rowsMaster);
    // The rows kept for saving stayed when the master moved to another row.
    bool keptForMovedMaster_ = false;
    // The key of the record the holding panel showed when the first row kept
    // for saving was made (empty for a record not stored yet, until its save
    // gives it a key).
    QString unsavedRowsRecord_;
    // Writes the rows added or changed here in one request; true when stored
    // (the rows are then as loaded). A refusal has been shown.
    bool SaveRows();
    // The rows kept for saving are let go: each is as loaded until the load that
    // replaces them.
    void ForgetUnsavedRows();
    // Before the first row is kept for saving: the record the holding panel shows.
    void NoteUnsavedRowsRecord();
    // The user changed a cell of the row on screen (Delete, cut, a drag that
    // moved its text): a grid that saves all at once keeps the row for saving.
    void NoteCellChangedOnScreen(int row);
    // The sort text of a heading click: the column named as one field, then
    // " desc" when descending.
    static QString SortTextOf(const QString &column, bool descending);
    // A cell shows a value just read from the database (a write's reply).
    void SetReadValue(int row, int col, const QString &value);
    // The column whose heading is `header` (the nth of those so headed: a
    // query's columns may share a name); -1 when none.
    int ColumnOfHeader(const QString &header, int nth = 0) const;

    // Enter and Delete on a data row post their events; the key goes on as usual.
    void PostKeyAction(int key);
    // Whether Delete asks about deleting the focus row (AllowDeleteKey on a data
    // row) rather than emptying the focus cell.
    bool DeleteKeyAsksForRow() const;
    // The pointer over the grid without a button: the hand over a data column's
    // heading and over an image, whose tip event is posted. True over an image.
    bool HoverOperationImages(const QPoint &point);
    // Widens the operation column to hold the band of every operation and the row
    // number after them, the last row's being the longest.
    void FitOperationColumn();
    // Widens the columns to the texts of rows `firstRow` to `lastRow`; a column whose
    // width the design sets keeps it. No column narrows: rows shown before may be wider.
    void WidenColumnsToRows(int firstRow, int lastRow);
    // The columns that the design's ShowFormat gives a width, with that width.
    QHash<int, int> DesignedColumnWidths() const;
    // A value of the row for an operation's parameter: the cell under the heading
    // of that name, the row's key for the key column, else empty.
    QString OperationValue(const QString &name, int row) const;

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    // Losing the focus ends a press in progress (the auto-scroll, a sizing).
    void focusOutEvent(QFocusEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;

    GridCellID m_idCurrentCell; // the focus cell

private:
    // A row's cells; the list itself comes from the cell pool when it fits a slot.
    using Row = std::vector<std::unique_ptr<CGridCellItem>, GridCellPool::Allocator<std::unique_ptr<CGridCellItem>>>;

    void PreSubclassWindow();
    void ClearSelection();
    // The widest cell of column `col` over rows `firstRow` to `lastRow`, and
    // `width`: each cell counts with at most 150 pixels.
    int WidestCellOf(int col, int firstRow, int lastRow, int width) const;
    // Removes rows `first` to `last - 1` with their cells.
    void EraseRows(int first, int last);
    // Fills new rows below the present ones from a reply's rows document, numbered
    // from `numberBase` + 1; whether any cell got a text.
    bool FillRowsFromResult(const CXmlDoc &doc, int numberBase);
    // SetRowCount; with `makeCells` false the new rows are left without cells,
    // each to be given them by MakeRowCells before anything reads it.
    bool ResizeRows(int rows, bool makeCells);
    // The cells of a new row, from the cell pool (inside a GridCellPool::Batch,
    // which hands them out many at a time).
    void MakeRowCells(int row);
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
    void SetMouseMode(int mode);
    // The row or column whose border lies under the point.
    int BorderIndex(const QPoint &point, Qt::Orientation orientation) const;
    int SizedEdge() const;
    // Over a border of the fixed cells the sizing modes, elsewhere mode 0.
    void HoverBorders(const QPoint &point);
    void SetTrackingLine(int position);
    void DrawTrackingLine(QPainter &painter);
    void SetDropCell(const GridCellID &cell);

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

    // The mouse.
    QPoint m_LeftClickDownPoint;
    QPoint m_LastMousePoint;
    GridCellID m_LeftClickDownCell;
    GridCellID m_idSelectionStart;
    int m_ResizeIndex = -1;     // the row or column being sized
    int m_TrackingLine = -1;    // where the sizing line is drawn; -1 none
    bool m_TrackingVertical = true;
    GridCellID m_idDropCell;

    // Printing, between OnBeginPrinting and OnEndPrinting (logical units: the
    // grid's pixels, scaled onto the paper).
    std::unique_ptr<QFont> printerFont_;
    int printCharWidth_ = 0;
    int printCharHeight_ = 0;
    QSize printPaper_;
    int printPageWidth_ = 0;
    int printPageHeight_ = 0;
    int printBodyHeight_ = 0;
    std::vector<int> printPageStarts_;
};

#include "grid/grid_ctrl.h"

#include "grid/busy_picture.h"
#include "grid/grid_notify.h"
#include "grid/grid_resources.h"

#include "controls/title_tip_wnd.h"
#include "platform/system_colors.h"

#include "platform/control_id.h"
#include "platform/window_message.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QScrollBar>

namespace {

// The font drawn with for a font description.
QFont FontFromLogFont(const LOGFONTW &description)
{
    CLogFont font;
    font.SetLogFont(description);
    return font.ToQFont();
}

// The font of message boxes, which grids start with.
LOGFONTW MessageFont()
{
    return CLogFont(QStringLiteral("宋体")).LogFont;
}

// Shared by every grid: a size change that comes back while one is handled is left alone.
bool s_inSizeHandler = false;

// The heading font: weight 600, drawn bold. A face without a bold cut of its own
// (the CJK faces here) is emboldened only when bold is asked for, while a face
// with one gives the same bold cut for 600 and for bold.
QFont HeadingFont(const LOGFONTW &description)
{
    LOGFONTW bold = description;
    bold.lfWeight = 600;
    QFont font = FontFromLogFont(bold);
    if (font.weight() < QFont::Bold)
        font.setWeight(QFont::Bold);
    return font;
}

} // namespace

CGridCtrl::CGridCtrl(int rows, int cols, int fixedRows, int fixedCols, QWidget *parent)
    : QAbstractScrollArea(parent)
    , platform::MessageTarget(this)
    , m_Logfont(MessageFont())
{
    RememberSystemColors();
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setFocusPolicy(Qt::StrongFocus);
    // The grid paints every pixel of its client area itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_NoSystemBackground);
    viewport()->setMouseTracking(true);
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this](int action) { OnScrollBarAction(Qt::Vertical, action); });
    connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this](int action) { OnScrollBarAction(Qt::Horizontal, action); });

    m_ImageList = LoadGridImageList();
    m_pBusyPicture = std::make_unique<BusyPicture>(viewport());
    RebuildFonts();
    SetRowCount(rows);
    SetColumnCount(cols);
    SetFixedRowCount(fixedRows);
    SetFixedColumnCount(fixedCols);
}

CGridCtrl::~CGridCtrl()
{
    if (m_pTitleTip)
        m_pTitleTip->Hide();
    m_pBusyPicture->Stop();
    windowCreated_ = false;
    DeleteAllItems();
}

QString CGridCtrl::GetRuntimeClassName() const
{
    return QStringLiteral("CGridCtrl");
}

bool CGridCtrl::CreateFromDefinition(QWidget *parent, const QRect &rect)
{
    if (!parent)
        return false;
    platform::setControlId(this, int(QRandomGenerator::global()->bounded(65000u)));
    if (parentWidget() != parent)
        setParent(parent);
    setGeometry(rect);
    windowCreated_ = true;
    setAcceptDrops(true); // the drop target; it answers only with drag and drop on
    PreSubclassWindow();
    show();

    if (TitleTips && !m_pTitleTip) {
        auto *tip = new TitleTipWnd;
        if (tip->Create(viewport()))
            m_pTitleTip = tip;
        else
            delete tip;
    }
    m_arRowHeights.Fill(m_nDefCellHeight);
    m_arColWidths.Fill(m_nDefCellWidth);
    ResetScrollBars();

    if (!FixColOprateString.isEmpty())
        Operations = ReadGridOperations(FixColOprateString);
    return true;
}

void CGridCtrl::PreSubclassWindow()
{
    OnSetFont(m_Logfont);
    ResetScrollBars();
}

void CGridCtrl::RebuildFonts()
{
    m_Font = FontFromLogFont(m_Logfont);
    m_BoldFont = HeadingFont(m_Logfont);
}

const QFont &CGridCtrl::CellFont(const CGridCellItem &cell, bool bold) const
{
    const LOGFONTW *own = cell.Font();
    if (!own)
        return bold ? m_BoldFont : m_Font;
    m_CellFont = bold ? HeadingFont(*own) : FontFromLogFont(*own);
    return m_CellFont;
}

void CGridCtrl::OnSetFont(const LOGFONTW &font)
{
    m_Logfont = font;
    for (Row &row : m_RowData) {
        for (auto &cell : row) {
            if (cell)
                cell->ClearFont();
        }
    }
    RebuildFonts();
    setFont(m_Font);
    const QFontMetrics metrics(m_Font);
    m_nMargin = metrics.horizontalAdvance(QLatin1Char(' '));
    m_nDefCellHeight = metrics.height() + qMax(0, metrics.leading()) + 2 * m_nMargin;
    m_nDefCellWidth = 2 * (m_nMargin + 6 * metrics.averageCharWidth());
    viewport()->update();
}

int CGridCtrl::GetMouseScrollLines()
{
    return QApplication::wheelScrollLines();
}

int CGridCtrl::OnGetDlgCode() const
{
    constexpr int wantArrows = 0x01, wantTab = 0x02, wantChars = 0x80;
    if (HandleTabKey && !(QGuiApplication::keyboardModifiers() & Qt::ControlModifier))
        return wantArrows | wantTab | wantChars;
    return wantArrows | wantChars;
}

bool CGridCtrl::focusNextPrevChild(bool next)
{
    // A grid that wants Tab keeps it for its own key handling.
    if (OnGetDlgCode() & 0x02)
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void CGridCtrl::RememberSystemColors()
{
    m_crWindowText = GetSysColor(COLOR_WINDOWTEXT);
    m_crWindowColour = GetSysColor(COLOR_WINDOW);
    m_cr3DFace = GetSysColor(COLOR_BTNFACE);
    m_crShadow = GetSysColor(COLOR_BTNSHADOW);
}

void CGridCtrl::OnSysColorChange()
{
    // Colours that still are the desktop's follow it; colours the program set stay.
    if (TextColor == m_crWindowText)
        TextColor = GetSysColor(COLOR_WINDOWTEXT);
    if (TextBkColor == m_crWindowColour)
        TextBkColor = GetSysColor(COLOR_WINDOW);
    if (BkColor == m_crShadow)
        BkColor = GetSysColor(COLOR_BTNSHADOW);
    if (FixedTextColor == m_crWindowText)
        FixedTextColor = GetSysColor(COLOR_WINDOWTEXT);
    if (FixedBkColor == m_cr3DFace)
        FixedBkColor = GetSysColor(COLOR_BTNFACE);
    RememberSystemColors();
    viewport()->update();
}

void CGridCtrl::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    // The desktop's colours reach a widget as a change of its palette.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        OnSysColorChange();
}

void CGridCtrl::resizeEvent(QResizeEvent *event)
{
    if (s_inSizeHandler)
        return;
    s_inSizeHandler = true;
    if (windowCreated_)
        setFocus();
    QAbstractScrollArea::resizeEvent(event);
    ResetScrollBars();
    s_inSizeHandler = false;
}

LRESULT CGridCtrl::SendNotify(int row, int col, int code)
{
    QWidget *receiver = parentWidget();
    if (!windowCreated_ || !receiver)
        return 0;
    GridNotifyRecord notify{hwnd(), platform::controlId(this), code, row, col};
    return platform::SendMessage(receiver, WM_NOTIFY, WPARAM(notify.idFrom), LPARAM(&notify));
}

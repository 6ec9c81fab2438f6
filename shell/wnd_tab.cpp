#include "shell/wnd_tab.h"

#include "platform/font_faces.h"
#include "shell/splitter_tab_wnd.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPolygon>

CWndTab::CWndTab(CSplitterTabWnd *splitter, QWidget *parent)
    : QWidget(parent)
    , m_pSplitter(splitter)
{
    setCursor(Qt::ArrowCursor);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
}

const QFont &CWndTab::tabFont()
{
    if (!(m_nStyle & OwnsFontStyle)) {
        // A positive height is the cell height: the text fills the strip but its top and bottom pixel.
        m_font = platform::fontForLogicalFont({QStringLiteral("MS Sans Serif"), m_nHeight - 2});
        m_nStyle |= OwnsFontStyle;
    }
    return m_font;
}

const QList<int> &CWndTab::tabWidths()
{
    if (m_bWidthsStale || m_widths.size() != m_pSplitter->m_titles.size())
        measureWidths();
    return m_widths;
}

void CWndTab::measureWidths()
{
    const QFontMetrics metrics(tabFont());
    m_widths.clear();
    for (const QString &title : std::as_const(m_pSplitter->m_titles))
        m_widths.append(metrics.horizontalAdvance(title) + 2 * m_nTextInset);
    m_bWidthsStale = false;
}

void CWndTab::removeWidth(int index)
{
    if (index >= 0 && index < m_widths.size())
        m_widths.removeAt(index);
}

void CWndTab::paintEvent(QPaintEvent *)
{
    const QList<int> &widths = tabWidths();
    const QStringList &titles = m_pSplitter->m_titles;
    const int current = m_pSplitter->m_nCurrentTab;
    const int s = slant();
    const int b = m_nHeight - 1;

    QPainter painter(this);
    painter.setFont(tabFont());
    const int textTop = 1 + QFontMetrics(tabFont()).ascent();
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);

    int x = m_nLeftMargin;
    int currentX = -1;
    for (int i = 0; i < widths.size(); ++i) {
        const int w = widths[i];
        const bool last = i == widths.size() - 1;
        // A tab that is followed by another ends half-way down, under the next tab's slant.
        const QPoint points[] = {{x, b}, {x + s, 0}, {x + s + w, 0},
                                 last ? QPoint(x + s + w + s, b) : QPoint(x + s + w + s / 2, s)};
        painter.drawPolyline(points, 4);
        painter.drawText(x + s + m_nTextInset, textTop, titles.value(i));
        if (i == current)
            currentX = x;
        x += s + w;
    }

    if (currentX < 0)
        return;
    // The current tab lies on top of its neighbours and opens onto the view below.
    const int w = widths[current];
    const QColor fill = QColor::fromRgb(CurrentTabColor);
    const QPoint shape[] = {{currentX, b}, {currentX + s, 0}, {currentX + s + w, 0}, {currentX + s + w + s, b}};
    painter.setBrush(fill);
    painter.drawPolygon(shape, 4);
    painter.drawText(currentX + s + m_nTextInset, textTop, titles.value(current));
    painter.setPen(QPen(fill, 1));
    painter.drawLine(currentX, b, currentX + s + w + s - 1, b);
}

void CWndTab::OnLButtonDown(int x)
{
    const QList<int> widths = tabWidths();
    int c = m_nLeftMargin;
    for (int i = 0; i < widths.size(); ++i) {
        c += slant();
        const int w = widths[i];
        if (x >= c - 1 && x <= c + w + 1) {
            if (i != m_pSplitter->m_nCurrentTab)
                m_pSplitter->ActivateTab(i);
            // The "× " that starts every title but the first.
            if (x <= c + 10 && m_pSplitter->m_nCurrentTab != 0)
                m_pSplitter->RemoveCurrentTab();
            return;
        }
        c += w;
    }
}

void CWndTab::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(qRound(event->position().x()));
    QWidget::mousePressEvent(event);
}

void CWndTab::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click is no press: it must not close a second tab.
    event->accept();
}

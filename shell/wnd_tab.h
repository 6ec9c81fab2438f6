#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QWidget>

class CSplitterTabWnd;

// The tab strip in the top row of the tabbed splitter: slanted tabs drawn side by
// side from a left margin, each overlapping the next by its slant. A click on a tab
// shows it; a click on the first few pixels of its title (the "× ") also closes it.
class CWndTab : public QWidget {
public:
    explicit CWndTab(CSplitterTabWnd *splitter, QWidget *parent = nullptr);

    static constexpr int OwnsFontStyle = 0x10000;
    static constexpr QRgb CurrentTabColor = qRgb(236, 233, 216);

    int stripHeight() const { return m_nHeight; }
    int leftMargin() const { return m_nLeftMargin; }
    int textInset() const { return m_nTextInset; }
    // Horizontal cut of each tab side: the tab rises from the base line to the top
    // over this many pixels.
    int slant() const { return (m_nHeight - 1) / 2; }
    // The strip's font ("MS Sans Serif", cell height 13); made when first needed.
    const QFont &tabFont();
    // Tab widths (title text plus the insets), measured again when stale.
    const QList<int> &tabWidths();

    // The splitter changed its titles: measure again before the next paint or click.
    void markWidthsStale() { m_bWidthsStale = true; }
    void removeWidth(int index);

    // A left-button press at x (the strip looks at nothing else).
    void OnLButtonDown(int x);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void measureWidths();

    CSplitterTabWnd *m_pSplitter;
    int m_nStyle = 0;
    int m_nHeight = 15;
    int m_nLeftMargin = 20;
    int m_nTextInset = 3;
    bool m_bWidthsStale = true;
    QList<int> m_widths;
    QFont m_font;
};

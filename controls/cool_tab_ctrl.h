#pragma once

#include "controls/runtime_control.h"
#include "controls/title_tip_wnd.h"

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class CTabCtrlTemplate;
struct ControlSite;

// The tab control of a running panel (control kind 13), drawn by itself: a strip of
// tabs with icons over a framed page area, one page per tab. A click on a tab
// selects its page (optionally sliding it in from the left) and tells the page; a
// tab's tag shows as a tip over it. The pages' commands for windows they do not
// hold go up to the panel through it. The panel designer and the rights editor use
// the same class.
class CCoolTabCtrl : public QWidget, public RuntimeControl {
public:
    // Layout flags.
    enum : int { TabsOnTop = 1, TabsAtBottom = 2, EqualWidth = 4, SlidePages = 8 };
    static constexpr int StripHeight = 23;
    static constexpr int SlideTimerId = 100;
    static constexpr int SlideInterval = 15;

    // One tab: its page, caption, icon, visibility, tag and place in the strip.
    struct TabItem {
        QPointer<QWidget> Page;
        QString Caption;
        QIcon Icon;
        int Visible = 1;
        QString Tag;
        QRect Rect; // right and bottom outside, as the layout sets it
    };

    explicit CCoolTabCtrl(QWidget *parent = nullptr);
    ~CCoolTabCtrl() override;

    // S0 (name).
    void ReadDesign(const CDlgFile &record) override;
    // The tab control holds no value: set and get value are not its commands.
    QString Value() const override { return QString(); }
    void SetValue(const QString &) override {}

    // Creates the window at `rect` in `parent` (with a one-pixel border when
    // `border` is set), tabs on top, the tab font, the tab icons and the title tip.
    bool Create(bool border, const QRect &rect, QWidget *parent, int id);

    // A new page (a tab page window) for a tab with the caption and tag, moved to
    // the page area and hidden; null when the control has no window.
    CTabCtrlTemplate *AddPage(const QString &caption, const QString &tag);
    // A tab for a window that exists already (none is allowed), moved to the page
    // area and hidden.
    void AddTabItem(QWidget *window, const QString &caption, int visible);
    // Lays the tabs out and moves every page to the page rectangle; false without pages.
    bool RecalcLayout();
    // Selects the page at `index`; an index without a page changes nothing.
    void SetActivePage(int index);
    // Remove pages, and the controls on them.
    void DeleteAllPages();
    // The page at `index`; an index without a tab changes nothing.
    void DeletePageAt(int index);
    // The first page with the caption.
    void DeletePage(const QString &caption);
    // The tab at `index` gets the new caption; the layout follows.
    void RenamePageAt(int index, const QString &newCaption);
    // The first tab with the caption gets the new one.
    void RenamePage(const QString &caption, const QString &newCaption);
    void SetPageTagAt(int index, const QString &tag);
    void SetPageTag(const QString &caption, const QString &tag);
    // The index of the tab of a page window, or of the first tab with a caption;
    // -1 when there is none. Two tabs may share a caption: a page that is known
    // is found by its window.
    int PageIndexOf(const QWidget *page) const;
    int PageIndexOf(const QString &caption) const;
    // Moves the tab at `index` one place towards the front: false for an index of 0
    // or less and for one without a tab.
    bool MovePageLeft(int index);

    int GetPageCount() const { return int(tabs_.size()); }
    int GetActivePage() const { return active_; }
    QWidget *GetPageWindow(int index) const;
    QString GetPageCaption(int index) const;
    QString GetPageTag(int index) const;
    const TabItem *Tab(int index) const;

    // The page area and the rectangle the pages take (client coordinates).
    QRect PageArea() const;
    QRect PageRect() const;
    // The text a tab shows in a space of `width` pixels: cut two characters at a
    // time, at most ten times, and ended with "..." when anything was cut.
    QString CutCaption(const QString &caption, int width) const;

    TitleTipWnd *TitleTip() const { return titleTip_; }

    int LayoutFlags = TabsAtBottom;
    int BorderStyle = 1;
    int EraseBackground = 1;

protected:
    void OnCreated() override;
    // Commands of the pages for windows they do not hold (WM_SENDTOWND) go to the
    // panel unchanged; the close is posted on.
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnDataChange(int code, ControlCommandRecord &record) override;
    void OnTimer(int id) override;

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRect ClientRect() const;
    QRect StripRect() const;
    // The page of a tab leaves: its grids' rules are noted, its controls deleted.
    void RemovePage(TabItem &tab);
    void DrawTab(QPainter &painter, const TabItem &tab, bool selected) const;
    // One step of the slide.
    void SlideStep();

    QList<TabItem> tabs_;
    int active_ = -1;
    bool border_ = false;
    QIcon activeIcon_;
    QIcon inactiveIcon_;
    QPointer<TitleTipWnd> titleTip_;
    // The slide's step counter and width, this control's own.
    int slideCounter_ = 10;
    int slideStep_ = 0;
};

// The tab control of a panel (kind 13) from its design record, with one page per
// child record (captioned by its S0, tagged by its S1) and the controls of each
// page inside it, registered in the panel and in the page's list; its first page
// selected. Pages themselves are not registered.
QWidget *BuildCoolTabCtrl(const CDlgFile &record, const ControlSite &site);

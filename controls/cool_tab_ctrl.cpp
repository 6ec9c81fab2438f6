#include "controls/cool_tab_ctrl.h"

#include "controls/control_builder.h"
#include "controls/inner_sender.h"
#include "controls/tab_ctrl_template.h"
#include "controls/title_tip_wnd.h"
#include "runtime/control_command.h"
#include "runtime/control_type_code.h"
#include "runtime/design_slots.h"
#include "runtime/panel_host.h"

#include "core/registered_messages.h"
#include "platform/font_faces.h"
#include "platform/resource_image.h"
#include "platform/window_message.h"

#include <QFontMetrics>
#include <QMouseEvent>

namespace {

// The page area's margins: 2 pixels at the sides and at the side away from the
// tabs; the strip at the tab side.
constexpr int kAreaMargin = 2;

} // namespace

CCoolTabCtrl::CCoolTabCtrl(QWidget *parent) : QWidget(parent), RuntimeControl(this, CONTROL_TABCTRL)
{
    // The tip follows the pointer over the tabs.
    setMouseTracking(true);
}

CCoolTabCtrl::~CCoolTabCtrl()
{
    KillTimer(SlideTimerId);
}

void CCoolTabCtrl::ReadDesign(const CDlgFile &record)
{
    SetControlName(DesignS(record, 0));
}

bool CCoolTabCtrl::Create(bool border, const QRect &rect, QWidget *parent, int id)
{
    border_ = border;
    return CreateRuntimeWindow(rect, parent, id);
}

void CCoolTabCtrl::OnCreated()
{
    LayoutFlags = TabsOnTop;
    platform::LogicalFontRequest request;
    request.face = QStringLiteral("宋体");
    request.height = -12;
    request.weight = 400;
    request.pitchAndFamily = 2;
    setFont(platform::fontForLogicalFont(request));
    // Read from the resources once; every tab control shares the two pictures.
    static const QIcon active(QPixmap::fromImage(platform::ResourceImage(QStringLiteral(":/controls/tab_active.png"))));
    static const QIcon inactive(QPixmap::fromImage(platform::ResourceImage(QStringLiteral(":/controls/tab_inactive.png"))));
    activeIcon_ = active;
    inactiveIcon_ = inactive;
    auto *tip = new TitleTipWnd;
    if (tip->Create(this))
        titleTip_ = tip;
    else
        delete tip;
}

QRect CCoolTabCtrl::ClientRect() const
{
    return border_ ? rect().adjusted(1, 1, -1, -1) : rect();
}

QRect CCoolTabCtrl::StripRect() const
{
    // Edges as Windows keeps them: right and bottom outside.
    const QRect client = ClientRect();
    int left = client.left();
    int top = client.top();
    int right = client.left() + client.width();
    int bottom = client.top() + client.height();
    if (LayoutFlags & TabsOnTop) {
        left += 2;
        right -= 6;
        bottom = top + StripHeight;
    } else {
        left += 6;
        right -= 6;
        bottom -= 1;
        top = bottom - (StripHeight - 1);
    }
    return QRect(left, top, right - left, bottom - top);
}

QRect CCoolTabCtrl::PageArea() const
{
    const QRect client = ClientRect();
    if (LayoutFlags & TabsOnTop)
        return client.adjusted(kAreaMargin, StripHeight, -kAreaMargin, -kAreaMargin);
    return client.adjusted(kAreaMargin, kAreaMargin, -kAreaMargin, -StripHeight);
}

QRect CCoolTabCtrl::PageRect() const
{
    const int inset = BorderStyle + 1;
    return PageArea().adjusted(inset, inset, -inset, -inset);
}

CTabCtrlTemplate *CCoolTabCtrl::AddPage(const QString &caption, const QString &tag)
{
    if (!parentWidget())
        return nullptr;
    auto *page = new CTabCtrlTemplate(this);
    AddTabItem(page, caption, 1);
    tabs_.last().Tag = tag;
    return page;
}

void CCoolTabCtrl::AddTabItem(QWidget *window, const QString &caption, int visible)
{
    TabItem tab;
    tab.Page = window;
    tab.Caption = caption;
    tab.Icon = inactiveIcon_;
    tab.Visible = visible;
    tabs_.append(tab);
    if (window) {
        window->setGeometry(PageRect());
        window->hide();
    }
}

bool CCoolTabCtrl::RecalcLayout()
{
    if (tabs_.isEmpty())
        return false;
    const QRect strip = StripRect();
    const int count = int(tabs_.size());
    const int stripWidth = strip.width();
    const QFontMetrics metrics(font());
    const bool equal = LayoutFlags & EqualWidth;

    QList<int> natural;
    for (const TabItem &tab : tabs_) {
        int width = stripWidth / count;
        if (!equal)
            width = metrics.horizontalAdvance(tab.Caption) + 9 + (tab.Icon.isNull() ? 0 : 18);
        natural.append(width);
    }

    int x = strip.left();
    int total = 0;
    const QRect pageRect = PageRect();
    for (int i = 0; i < count; ++i) {
        // The tab covers x to x + width - 1; its right edge lies outside.
        tabs_[i].Rect = QRect(x, strip.top(), natural[i] - 1, strip.height());
        x += natural[i];
        total += natural[i];
        if (tabs_[i].Page)
            tabs_[i].Page->setGeometry(pageRect);
    }

    // Too wide: tabs wider than the one before them share the strip, each starting
    // one pixel after the end of the one before.
    if (!equal && total > stripWidth) {
        x = strip.left();
        int previous = natural.last();
        for (int i = 0; i < count; ++i) {
            const int width = natural[i] > previous ? stripWidth / count : natural[i];
            tabs_[i].Rect = QRect(x, strip.top(), width, strip.height());
            x += width + 1;
            previous = width;
        }
    }
    return true;
}

void CCoolTabCtrl::SetActivePage(int index)
{
    if (index == active_)
        return;
    if (active_ >= 0 && active_ < tabs_.size()) {
        TabItem &old = tabs_[active_];
        old.Icon = inactiveIcon_;
        if (old.Page)
            old.Page->hide();
    }
    // An index without a page: the old page is put away all the same, and the
    // active index stays.
    if (index < 0 || index >= tabs_.size()) {
        update();
        return;
    }
    TabItem &tab = tabs_[index];
    tab.Icon = activeIcon_;
    active_ = index;
    if (LayoutFlags & SlidePages) {
        slideCounter_ = 10;
        SetTimer(SlideTimerId, SlideInterval);
    } else if (tab.Page) {
        tab.Page->show();
    }
    update();
}

void CCoolTabCtrl::RemovePage(TabItem &tab)
{
    if (auto *page = dynamic_cast<CTabCtrlTemplate *>(tab.Page.data()))
        page->DeletePageControlCalcs();
    delete tab.Page.data();
}

void CCoolTabCtrl::DeleteAllPages()
{
    KillTimer(SlideTimerId);
    for (TabItem &tab : tabs_)
        RemovePage(tab);
    tabs_.clear();
    active_ = -1;
    repaint();
}

void CCoolTabCtrl::DeletePageAt(int index)
{
    if (index < 0 || index >= tabs_.size())
        return;
    if (index == active_) {
        KillTimer(SlideTimerId);
        active_ = -1;
    } else if (index < active_) {
        --active_;
    }
    RemovePage(tabs_[index]);
    tabs_.removeAt(index);
    RecalcLayout();
    update();
}

void CCoolTabCtrl::DeletePage(const QString &caption)
{
    DeletePageAt(PageIndexOf(caption));
}

void CCoolTabCtrl::RenamePageAt(int index, const QString &newCaption)
{
    if (index >= 0 && index < tabs_.size())
        tabs_[index].Caption = newCaption;
    RecalcLayout();
    SetActivePage(active_ < 0 ? 0 : active_);
    update();
}

void CCoolTabCtrl::RenamePage(const QString &caption, const QString &newCaption)
{
    RenamePageAt(PageIndexOf(caption), newCaption);
}

void CCoolTabCtrl::SetPageTagAt(int index, const QString &tag)
{
    if (index >= 0 && index < tabs_.size())
        tabs_[index].Tag = tag;
}

void CCoolTabCtrl::SetPageTag(const QString &caption, const QString &tag)
{
    SetPageTagAt(PageIndexOf(caption), tag);
}

int CCoolTabCtrl::PageIndexOf(const QWidget *page) const
{
    if (!page)
        return -1;
    for (int i = 0; i < tabs_.size(); ++i)
        if (tabs_[i].Page == page)
            return i;
    return -1;
}

int CCoolTabCtrl::PageIndexOf(const QString &caption) const
{
    for (int i = 0; i < tabs_.size(); ++i)
        if (tabs_[i].Caption == caption)
            return i;
    return -1;
}

bool CCoolTabCtrl::MovePageLeft(int index)
{
    if (index <= 0 || index >= tabs_.size())
        return false;
    tabs_.swapItemsAt(index - 1, index);
    // The selection stays with its page.
    if (active_ == index)
        active_ = index - 1;
    else if (active_ == index - 1)
        active_ = index;
    return true;
}

const CCoolTabCtrl::TabItem *CCoolTabCtrl::Tab(int index) const
{
    return index >= 0 && index < tabs_.size() ? &tabs_[index] : nullptr;
}

QWidget *CCoolTabCtrl::GetPageWindow(int index) const
{
    const TabItem *tab = Tab(index);
    return tab ? tab->Page.data() : nullptr;
}

QString CCoolTabCtrl::GetPageCaption(int index) const
{
    const TabItem *tab = Tab(index);
    return tab ? tab->Caption : QString();
}

QString CCoolTabCtrl::GetPageTag(int index) const
{
    const TabItem *tab = Tab(index);
    return tab ? tab->Tag : QString();
}

LRESULT CCoolTabCtrl::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The close comes from a page without a record, and goes on without one.
    if (msg == WM_DATACHANGE && int(wParam) == CMD_CLOSE) {
        QWidget *parent = MessageParent();
        return parent && platform::PostMessage(parent, WM_DATACHANGE, CMD_CLOSE, 0) ? 1 : 0;
    }
    // What a page could not deliver goes up as it came, with or without a record.
    if (msg == WM_SENDTOWND) {
        QWidget *parent = MessageParent();
        return parent ? platform::SendMessage(parent, WM_SENDTOWND, wParam, lParam) : 0;
    }
    return RuntimeControl::OnMessage(msg, wParam, lParam);
}

LRESULT CCoolTabCtrl::OnDataChange(int code, ControlCommandRecord &record)
{
    switch (code) {
    case CMD_INPUT_ASSIST:
        SendParentCommand(CMD_INPUT_ASSIST, record);
        return 0;
    case CMD_IS_ACTIVE_PAGE: {
        QWidget *page = GetPageWindow(active_);
        record.value = page && page == record.param.data() ? QStringLiteral("1") : QStringLiteral("0");
        return 1;
    }
    case CMD_SET_READ_ONLY:
        // Every page, and so every control on them, is made read-only.
        for (int i = 0; i < int(tabs_.size()); ++i) {
            ControlCommandRecord readOnly;
            SendDataChange(GetPageWindow(i), CMD_SET_READ_ONLY, &readOnly);
        }
        return 1;
    default:
        // What a page passes on from a control on it (values for controls off the
        // page, a grid's detail question) goes on to the window that holds the
        // tabs.
        if (SentFromInside(this, record))
            return SendParentCommand(code, record);
        return 0;
    }
}

void CCoolTabCtrl::mousePressEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    for (int i = 0; i < tabs_.size(); ++i) {
        const TabItem &tab = tabs_[i];
        if (!tab.Visible || !tab.Rect.contains(point))
            continue;
        SetActivePage(i);
        // The page learns that it was selected; it passes that on to its grids.
        if (QWidget *page = GetPageWindow(i)) {
            ControlCommandRecord selected;
            SendDataChange(page, CMD_PAGE_SELECTED, &selected);
        }
        break;
    }
    QWidget::mousePressEvent(event);
}

void CCoolTabCtrl::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    const TabItem *over = nullptr;
    for (const TabItem &tab : tabs_) {
        if (tab.Rect.contains(point)) {
            over = &tab;
            break;
        }
    }
    if (over && !over->Tag.isEmpty()) {
        if (titleTip_)
            titleTip_->Show(over->Rect, QStringLiteral("  ") + over->Tag + QStringLiteral("  "));
    } else if (titleTip_) {
        titleTip_->Hide();
    }
    QWidget::mouseMoveEvent(event);
}

void CCoolTabCtrl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    EraseBackground = 1;
    RecalcLayout();
    update();
}

// A tab control makes one page per child record (captioned by its S0, tagged by its
// S1) and the controls of each page inside it; then it selects its first page.
// Pages are not registered; their controls are, in the page's own list as well.
QWidget *BuildCoolTabCtrl(const CDlgFile &record, const ControlSite &site)
{
    auto *tabs = new CCoolTabCtrl(site.Parent);
    tabs->ReadDesign(record);
    if (!tabs->Create(false, site.Rect, site.Parent, NextControlId(site)))
        return tabs;
    for (qsizetype i = 0; i < record.Children.GetSize(); ++i) {
        const CDlgFile *pageRecord = record.Child(i);
        if (!pageRecord)
            continue;
        CTabCtrlTemplate *page = tabs->AddPage(DesignS(*pageRecord, 0), DesignS(*pageRecord, 1));
        if (!page)
            continue;
        page->PanelNodeID = site.Host.NodeID;
        site.CreateChildren(pageRecord->Children, page, page->PageControls);
    }
    tabs->RecalcLayout();
    tabs->SetActivePage(qMax(0, tabs->GetActivePage()));
    return tabs;
}

#include "shell/splitter_tab_wnd.h"

#include "platform/window_message.h"
#include "core/registered_messages.h"
#include "shell/sheet_frame.h"
#include "shell/wnd_tab.h"

#include <QMainWindow>

CSplitterTabWnd::CSplitterTabWnd(QWidget *parent)
    : QWidget(parent)
{
}

CSplitterTabWnd::~CSplitterTabWnd() = default;

SheetFrame *CSplitterTabWnd::frame() const
{
    return dynamic_cast<SheetFrame *>(m_pFrame.data());
}

int CSplitterTabWnd::AddTab(const ViewClass &viewClass, const QString &title, int nodeId)
{
    int index = -1;
    for (int i = 0; i < m_records.size(); ++i) {
        if (m_records[i].NodeID == nodeId) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        m_viewClasses.append(viewClass);
        m_titles.append(title);
        if (m_pTabWnd)
            m_pTabWnd->markWidthsStale();
        // The record is the frame's current tab, which the caller has just set.
        SheetTabItem record;
        if (const SheetFrame *sheetFrame = frame())
            record = sheetFrame->CurrentSheet;
        if (title == NavigationTitle)
            record.NodeID = 0;
        m_records.append(record);
        index = int(m_records.size()) - 1;
    }
    // The first tab's view is made by CreateTabs.
    if (index >= 1)
        SelectTab(index);
    return GetTabCount();
}

bool CSplitterTabWnd::CreateTabs(QWidget *frame, const ViewCreateContext &context)
{
    if (!frame || m_pTabWnd || m_viewClasses.isEmpty() || m_viewClasses[0].isNull())
        return false;
    m_pFrame = frame;
    m_context = context;
    if (!m_context.CurrentFrame)
        m_context.CurrentFrame = frame;
    if (auto *mainWindow = qobject_cast<QMainWindow *>(frame))
        mainWindow->setCentralWidget(this);
    else
        setParent(frame);

    m_pTabWnd = new CWndTab(this, this);
    ViewCreateContext viewContext = m_context;
    viewContext.NewViewClass = m_viewClasses[0];
    m_pView = m_viewClasses[0].CreateObject(this, viewContext);
    RecalcLayout();
    m_pTabWnd->show();
    if (m_pView)
        m_pView->show();
    show();
    update();
    return m_pView != nullptr;
}

void CSplitterTabWnd::ActivateTab(int index)
{
    if (index < 0 || index >= m_records.size())
        return;
    if (SheetFrame *sheetFrame = frame())
        sheetFrame->CurrentSheet = m_records[index];
    SelectTab(index);
}

void CSplitterTabWnd::SelectTab(int index)
{
    if (index < 0 || index >= m_viewClasses.size())
        return;
    m_nCurrentTab = index;
    ShowTabView(m_viewClasses[index]);
    if (m_pTabWnd)
        m_pTabWnd->update();
}

void CSplitterTabWnd::RemoveCurrentTab()
{
    const int removed = m_nCurrentTab;
    if (removed <= 0 || removed >= GetTabCount())
        return;
    m_viewClasses.removeAt(removed);
    m_titles.removeAt(removed);
    if (m_pTabWnd)
        m_pTabWnd->removeWidth(removed);
    m_records.removeAt(removed);

    if (removed == 1) {
        // Back to the main view; the frame's current tab is left as it was.
        SelectTab(0);
        return;
    }
    ActivateTab(removed - 1);
}

void CSplitterTabWnd::ShowTabView(const ViewClass &viewClass)
{
    if (!m_pTabWnd)
        return;
    const int stripHeight = m_pTabWnd->stripHeight();
    const QSize size = m_pView ? m_pView->size() : QSize(width(), qMax(0, height() - stripHeight));
    if (QWidget *old = m_pView.data()) {
        // A form may ask for its own tab to close from inside one of its handlers, so
        // it leaves the window tree now and is deleted once that handler has returned.
        m_pView = nullptr;
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }

    ViewCreateContext viewContext = m_context;
    viewContext.NewViewClass = viewClass;
    QWidget *view = viewClass.isNull() ? nullptr : viewClass.CreateObject(this, viewContext);
    if (!view)
        return;
    view->resize(size);
    m_pView = view;

    // The tab's record goes along only while it is the frame's current tab; a copy,
    // since the view may close tabs while it handles the message.
    SheetTabItem record = m_records.value(m_nCurrentTab);
    const SheetFrame *sheetFrame = frame();
    const bool current = sheetFrame && record.NodeID == sheetFrame->CurrentSheet.NodeID;
    platform::SendMessage(view, WM_REFRESHVIEW, 0, current ? LPARAM(&record) : 0);
    if (m_pView != view)
        return; // the view closed its tab meanwhile

    RecalcLayout();
    view->show();
    view->update();
    if (SheetFrame *activeFrame = frame())
        activeFrame->SetActiveView(view);
}

void CSplitterTabWnd::RecalcLayout()
{
    const QRect client = rect();
    const int stripHeight = m_pTabWnd ? m_pTabWnd->stripHeight() : 0;
    if (m_pTabWnd)
        m_pTabWnd->setGeometry(0, 0, client.width(), stripHeight);
    if (m_pView)
        m_pView->setGeometry(0, stripHeight, client.width(), qMax(0, client.height() - stripHeight));
}

void CSplitterTabWnd::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    RecalcLayout();
}

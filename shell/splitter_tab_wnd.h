#pragma once

#include "shell/sheet_tab_item.h"
#include "shell/view_class.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class CWndTab;
class SheetFrame;

// The main frame's client area: a tab strip on top and below it the one view of the
// current tab. Only the current tab's view exists; every switch destroys it and makes
// a new view of the tab's class, which is sent WM_REFRESHVIEW. Tab 0 ("导航视图") holds
// the main view and is never closed. The two rows touch and cannot be resized.
class CSplitterTabWnd : public QWidget {
public:
    static inline const QString NavigationTitle = QStringLiteral("导航视图");

    explicit CSplitterTabWnd(QWidget *parent = nullptr);
    ~CSplitterTabWnd() override;

    // Adds a tab, or selects the tab that already shows the node; the number of tabs.
    int AddTab(const ViewClass &viewClass, const QString &title, int nodeId);
    // Builds the strip and the first tab's view inside the frame.
    bool CreateTabs(QWidget *frame, const ViewCreateContext &context);
    void SelectTab(int index);
    void RemoveCurrentTab();
    void ShowTabView(const ViewClass &viewClass);
    void RecalcLayout();

    int GetTabCount() const { return int(m_titles.size()); }
    int GetCurrentTab() const { return m_nCurrentTab; }
    QString GetTitle(int index) const { return m_titles.value(index); }
    SheetTabItem GetTabRecord(int index) const { return m_records.value(index); }
    CWndTab *GetTabStrip() const { return m_pTabWnd; }
    // The view in the lower pane.
    QWidget *GetView() const { return m_pView; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class CWndTab;

    // Makes tab `index` current with its record as the frame's current tab.
    void ActivateTab(int index);
    SheetFrame *frame() const;

    int m_nCurrentTab = 0;
    QList<ViewClass> m_viewClasses;
    CWndTab *m_pTabWnd = nullptr;
    QStringList m_titles;
    QList<SheetTabItem> m_records;

    QPointer<QWidget> m_pFrame;
    ViewCreateContext m_context;
    QPointer<QWidget> m_pView;
};

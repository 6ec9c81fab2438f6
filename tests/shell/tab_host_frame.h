#pragma once

#include "platform/message_target.h"
#include "platform/window_message.h"
#include "shell/placeholder_view.h"
#include "core/registered_messages.h"
#include "shell/sheet_frame.h"
#include "shell/splitter_tab_wnd.h"
#include "shell/view_class.h"

#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QMainWindow>
#include <QPointer>

#include <memory>

// A placeholder view that also notes whether WM_REFRESHVIEW brought the tab's record.
class RecordingView : public PlaceholderView {
public:
    using PlaceholderView::PlaceholderView;

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == WM_REFRESHVIEW)
            refreshRecords.append(lParam != 0);
        return PlaceholderView::OnMessage(msg, wParam, lParam);
    }

    QList<bool> refreshRecords;
};

// Stands in for the main frame: holds the splitter as its client area, opens a tab on
// WM_CREATESHEET and closes the current one on WM_REMOVESHEET, as the frame does.
class TabHostFrame : public QMainWindow, public platform::MessageTarget, public SheetFrame {
public:
    struct Activation {
        PlaceholderView::Role role;
        SheetTabItem sheet;
        QList<bool> refreshRecords;
    };

    TabHostFrame()
        : platform::MessageTarget(this)
    {
        splitter = new CSplitterTabWnd;
        splitter->AddTab(viewClass(PlaceholderView::Role::Navigation), CSplitterTabWnd::NavigationTitle, 0);
        splitter->CreateTabs(this, ViewCreateContext{});
        SetActiveView(splitter->GetView());
        activations.clear(); // only the splitter's switches count
        resize(640, 200);
        show();
    }

    static ViewClass viewClass(PlaceholderView::Role role)
    {
        return ViewClass{role == PlaceholderView::Role::Navigation ? "CVeskView" : "CSheetFormView",
                         [role](QWidget *parent, const ViewCreateContext &context) -> QWidget * {
                             return new RecordingView(role, context.CurrentFrame, parent);
                         }};
    }

    // Posts WM_CREATESHEET to itself, as the frame does when a node opens as a tab.
    void openNode(int nodeId, const QString &name, int readOnly = 0, const QString &parameter = {})
    {
        auto *item = new SheetTabItem{nodeId, name, readOnly, 0, 0, parameter};
        platform::PostMessage(hwnd(), WM_CREATESHEET, 0, LPARAM(item));
        QCoreApplication::sendPostedEvents();
    }

    RecordingView *view() const { return dynamic_cast<RecordingView *>(splitter->GetView()); }

    // Deletes views that were switched away.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void SetActiveView(QWidget *view) override
    {
        SheetFrame::SetActiveView(view);
        if (auto *recording = dynamic_cast<RecordingView *>(view))
            activations.append({recording->role(), recording->sheet(), recording->refreshRecords});
    }

    LRESULT OnMessage(UINT msg, WPARAM, LPARAM lParam) override
    {
        if (msg == WM_CREATESHEET) {
            std::unique_ptr<SheetTabItem> item(reinterpret_cast<SheetTabItem *>(lParam));
            CurrentSheet = *item;
            CurrentSheet.Title = QStringLiteral("× ") + item->Title;
            splitter->AddTab(viewClass(PlaceholderView::Role::Form), CurrentSheet.Title, item->NodeID);
            return 0;
        }
        if (msg == WM_REMOVESHEET) {
            splitter->RemoveCurrentTab();
            return 1;
        }
        return 0;
    }

    CSplitterTabWnd *splitter = nullptr;
    QList<Activation> activations;
};

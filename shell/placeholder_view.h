#pragma once

#include "platform/message_target.h"
#include "shell/sheet_tab_item.h"

#include <QPointer>
#include <QWidget>

// Stands in for the main view (first tab) and the form view (every other tab) until
// those exist: an empty view that takes its tab's fields on WM_REFRESHVIEW and can
// close its own tab.
class PlaceholderView : public QWidget, public platform::MessageTarget {
public:
    enum class Role { Navigation, Form };

    PlaceholderView(Role role, QWidget *frame, QWidget *parent = nullptr);

    Role role() const { return role_; }
    // The fields taken at the last WM_REFRESHVIEW.
    const SheetTabItem &sheet() const { return sheet_; }
    int refreshCount() const { return refreshCount_; }

    // Asks the frame to close this view's tab (WM_REMOVESHEET); the frame's answer.
    LRESULT CloseSheet();

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void OnRefreshView(LPARAM lParam);

    Role role_;
    QPointer<QWidget> frame_;
    SheetTabItem sheet_;
    int refreshCount_ = 0;
};

// Registers the stand-ins as "CVeskView" and "CSheetFormView" where those names are
// still free.
void RegisterPlaceholderViews();

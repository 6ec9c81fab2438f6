#pragma once

#include "platform/message_target.h"

#include <QDialog>

// The surface on which the navigation panel designer lays a panel out: a child
// window titled "导航面板" that holds the panel's labels, pictures and page
// buttons at their panel coordinates. The designer's view handles the mouse over
// it, so it and its widgets take no mouse input of their own. Closing it only
// hides it; it goes with the designer.
class CNavigateDlg : public QDialog, public platform::MessageTarget {
public:
    static constexpr int IDD = 268;
    // The size of a new panel's surface.
    static constexpr int DefaultWidth = 480;
    static constexpr int DefaultHeight = 360;

    explicit CNavigateDlg(QWidget *parent);

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // Shows the labels and pictures of the page (and of page -1), hides the others.
    LRESULT OnRefreshTransparentWindow(QWidget *button, int page);

protected:
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

#pragma once

class QWidget;

// lParam of WM_BTNPRESSED, valid only while the message is sent: the window that asks
// (the parent of a panel that opens as a dialog) and the model node to open.
struct OpenNodeRequest {
    QWidget *SendingWindow = nullptr;
    int NodeID = 0;
};

#pragma once

#include <QObject>

class PanelHost;
class QKeyEvent;

// Virtual keys the hosts act on.
constexpr int VK_TAB_KEY = 9;
constexpr int VK_ENTER_KEY = 13;

// Whether the key pressed is the one a virtual-key code names (Tab also with Shift,
// Enter on the main block and on the keypad, as key-down messages carry them).
bool IsVirtualKey(const QKeyEvent &event, int virtualKey);

// Shows the host each key pressed inside its window before the focused widget gets
// it, as the hosts' pre-translation of messages does: a key the host consumes goes
// no further. Only the key's first delivery, to the focused widget, is shown.
class PanelKeyFilter : public QObject {
public:
    explicit PanelKeyFilter(PanelHost &host);
    ~PanelKeyFilter() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PanelHost &host_;
};

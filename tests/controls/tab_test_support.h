#pragma once

// What the tests of the tab control and its pages share: a control of any kind
// that notes the commands it is given, and a main window that notes the nodes it
// is asked to open.
#include "control_test_support.h"

#include "runtime/control_type_code.h"

#include "core/request_environment.h"
#include "shell/open_node_request.h"

#include <QLineEdit>

namespace vesk::test {

// A control of the given kind made from a line edit: it answers 22 and 31 with its
// text and notes every command it receives, its record as it arrived.
class ProbeControl : public QLineEdit, public RuntimeControl {
public:
    ProbeControl(QWidget *parent, int kind, const QString &name) : QLineEdit(parent), RuntimeControl(this, kind)
    {
        SetControlName(name);
        setObjectName(name);
    }

    void ReadDesign(const CDlgFile &) override {}
    QString Value() const override { return text(); }
    void SetValue(const QString &value) override { setText(value); }

    QList<SentCommand> received;
    QList<int> receivedDelivered;

protected:
    LRESULT OnDataChange(int code, ControlCommandRecord &record) override
    {
        received.append(SentCommand{false, code, record.target, record.part, record.value});
        receivedDelivered.append(record.delivered);
        return RuntimeControl::OnDataChange(code, record);
    }
};

// The program's main window as an opener of model nodes: notes each WM_BTNPRESSED
// (node id, sender and parameter text) and answers 1.
class NodeOpeningMainWindow : public QWidget, public platform::MessageTarget {
public:
    NodeOpeningMainWindow() : platform::MessageTarget(this) { SetMainWindow(hwnd()); }
    ~NodeOpeningMainWindow() override { SetMainWindow(0); }

    struct Opened {
        int node = -1;
        QWidget *sender = nullptr;
        QString parameter;
    };

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg != WM_BTNPRESSED || !lParam)
            return 0;
        const auto *request = reinterpret_cast<const OpenNodeRequest *>(lParam);
        const auto *parameter = reinterpret_cast<const QString *>(wParam);
        opened.append(Opened{request->NodeID, request->SendingWindow, parameter ? *parameter : QString()});
        return 1;
    }

    QList<Opened> opened;
};

} // namespace vesk::test

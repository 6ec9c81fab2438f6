#pragma once

#include "runtime/panel_host.h"
#include "runtime/runtime_class.h"

#include "platform/message_target.h"

#include <QDialog>

// The panel as a modal dialog. The opener sets the node, its rights for it and the
// parameter text, then runs DoModal; the dialog loads the node's design when it
// starts. Enter never ends it (only the panel's commands do); Escape cancels it.
class CMyLog : public QDialog, public platform::MessageTarget, public PanelHost, public RuntimeClass {
public:
    explicit CMyLog(QWidget *parent = nullptr);
    ~CMyLog() override;

    void SetNodeID(int nodeId) { NodeID = nodeId; }
    void SetReadOnly(int readOnly) { OpenerReadOnly = readOnly; }
    void SetNoAdd(int noAdd) { OpenerNoAdd = noAdd; }
    void SetNoDelete(int noDelete) { OpenerNoDelete = noDelete; }
    void SetParameter(const QString &parameter) { ParameterText = parameter; }

    // Starts the dialog and runs it modally; the result it ended with. A dialog that
    // ended while it started is never shown.
    int DoModal();
    // Names the host "Dlg0" and loads the panel; TRUE.
    bool OnInitDialog();
    // Ends the dialog as cancelled.
    void OnCancel();
    // Ends the dialog with `result`, also before it runs.
    void EndDialog(int result);

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    QString GetRuntimeClassName() const override { return QStringLiteral("CMyLog"); }

protected:
    // The dialog manager's OK does nothing, so Enter never ends a panel dialog.
    void accept() override {}
    void reject() override { OnCancel(); }

    PanelScale SizeToDesign(const CDlgFile &root) override;
    bool AcceptsNodeType(int nodeType) const override;
    void ShowCaption() override;
    void CenterHost() override;
    void OnUnreadableDesign() override;
    LRESULT OnOkCommand() override;
    LRESULT OnCancelCommand() override;
    LRESULT OnCloseCommand() override;

private:
    bool running_ = false;
    bool endedBeforeRun_ = false;
    int resultBeforeRun_ = 0;
};

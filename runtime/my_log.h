#pragma once

#include "runtime/panel_host.h"
#include "runtime/runtime_class.h"

#include "platform/message_target.h"

#include <QDialog>

#include <functional>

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

    // The opener's check of the values an OK hands back (panel types 1 and 3): when
    // it refuses them, having told the user, the dialog stays open with them.
    std::function<bool(const QString &values)> AcceptValues;

    // Starts the dialog and runs it modally; the result it ended with. A dialog that
    // ended while it started is never shown.
    int DoModal();
    // Names the host "Dlg0", loads the panel and, when it loaded, requests its data; TRUE.
    bool OnInitDialog();
    // Ends the dialog as cancelled.
    void OnCancel();
    // Ends the dialog with `result`, also before it runs.
    void EndDialog(int result);

    // The Enter posted to itself (event 1): OK of the whole panel when the design
    // says so (EnterOk), else Enter to the focused control; 1 when it took the key.
    LRESULT OnDynSendMessage(WPARAM event);

    // Code 79: the rows of the tables the value names ("time limit@table;...")
    // changed since the time limit, written to a ".zb" file the user chooses, with
    // their attached files beside it. Code 80: such a file read into the panel's
    // own tables. Both tell the user the outcome (my_log_transfer.cpp).
    void ExportData(QWidget *owner, const QString &value);
    void ImportData(QWidget *owner);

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
    bool HasEnded() const override { return ended_; }
    // Tab and Enter, for the panel types that enter records (1, 2, 3 and 5).
    bool PreTranslateKeyDown(const QKeyEvent &event, QWidget *focus) override;

private:
    bool running_ = false;
    bool ended_ = false;
    bool endedBeforeRun_ = false;
    int resultBeforeRun_ = 0;
};

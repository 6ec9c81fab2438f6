#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>

// What a panel that opens as a dialog is given before its modal run: the model node
// and the rights it opens with, and the parameter text of the request that opened it.
struct PanelDialogRequest {
    int NodeID = 0;
    int ReadOnly = 0;
    int NoAdd = 0;
    int NoDelete = 0;
    QString Parameter;
};

// Runs a panel modally over `parent`. The panel engine registers its dialog here when
// the program starts; the shell only calls it and so never depends on that part.
using PanelDialogRunner = std::function<void(QWidget *parent, const PanelDialogRequest &request)>;

// Replaces the registered runner; an empty runner brings back the empty panel below.
void RegisterPanelDialogRunner(PanelDialogRunner runner);

// Runs the registered panel dialog, or the empty panel when none is registered.
void RunPanelDialog(QWidget *parent, const PanelDialogRequest &request);

// Runs a panel dialog class modally over `parent` with the request's fields, through
// its setters, and destroys it afterwards.
template <class Dialog>
void RunPanelDialogOf(QWidget *parent, const PanelDialogRequest &request)
{
    // The parent may go while the dialog runs, and takes the dialog with it.
    QPointer<Dialog> dialog = new Dialog(parent);
    dialog->SetNodeID(request.NodeID);
    dialog->SetReadOnly(request.ReadOnly);
    dialog->SetNoAdd(request.NoAdd);
    dialog->SetNoDelete(request.NoDelete);
    dialog->SetParameter(request.Parameter);
    dialog->DoModal();
    delete dialog.data();
}

// The dialog a node opens in while no panel engine is registered: an empty panel
// that takes the node's fields as the engine's dialog does and closes on its button.
class PlaceholderPanelDialog : public QDialog {
public:
    enum { IDC_CLOSE = 2 };

    explicit PlaceholderPanelDialog(QWidget *parent = nullptr);

    void SetNodeID(int nodeId) { request_.NodeID = nodeId; }
    void SetReadOnly(int readOnly) { request_.ReadOnly = readOnly; }
    void SetNoAdd(int noAdd) { request_.NoAdd = noAdd; }
    void SetNoDelete(int noDelete) { request_.NoDelete = noDelete; }
    void SetParameter(const QString &parameter) { request_.Parameter = parameter; }

    const PanelDialogRequest &Request() const { return request_; }

    int DoModal();

private:
    PanelDialogRequest request_;
};

#pragma once

#include "runtime/panel_host.h"
#include "runtime/runtime_class.h"

#include "platform/message_target.h"

#include <QPointer>
#include <QScrollArea>

// The panel in a tab of the main frame. The tabbed splitter makes one each time the
// tab is shown and sends it WM_REFRESHVIEW, upon which it loads the node's design,
// stretched to its client area, and requests its record. Its controls live on a
// canvas inside the scroll area; what they send their parent window reaches the form.
class CSheetFormView : public QScrollArea, public platform::MessageTarget, public PanelHost, public RuntimeClass {
public:
    // `frame` is the window that holds the tabs (its current tab is read when the
    // splitter sends no tab record).
    explicit CSheetFormView(QWidget *frame, QWidget *parent = nullptr);
    ~CSheetFormView() override;

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // Takes the tab's node, title, rights and parameter and loads the panel.
    LRESULT OnRefreshView(LPARAM lParam);
    // Asks the main frame to close this form's tab (WM_REMOVESHEET); 1.
    LRESULT CloseSheet();

    QWidget *ControlParent() const override { return canvas_; }
    QWidget *Canvas() const { return canvas_; }
    // The size the form scrolls over.
    QSize ScrollSize() const { return scrollSize_; }

    QString GetRuntimeClassName() const override { return QStringLiteral("CSheetFormView"); }

protected:
    PanelScale SizeToDesign(const CDlgFile &root) override;
    bool AcceptsNodeType(int nodeType) const override;
    void ShowCaption() override;
    void RedrawAfterLoad() override;
    LRESULT OnOkCommand() override { return CloseSheet(); }
    LRESULT OnCancelCommand() override { return CloseSheet(); }
    LRESULT OnCloseCommand() override { return CloseSheet(); }
    // Hot keys first, then Enter and Tab to the focused control, for every panel.
    bool PreTranslateKeyDown(const QKeyEvent &event, QWidget *focus) override;

    void resizeEvent(QResizeEvent *event) override;

private:
    void SetScrollSizes(const QSize &size);

    QPointer<QWidget> frame_;
    QWidget *canvas_ = nullptr;
    QSize scrollSize_{100, 100};
};

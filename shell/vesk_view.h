#pragma once

#include "platform/message_target.h"
#include "shell/initial_update.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QScrollArea>

class CMainFrame;
class CStaticBtn;
class CTransStatic;

// The main view in the first tab. Its first update runs the login and the set-up
// after it. It shows either the navigation panel of the user's group (navigation
// mode) or the diagram of the model nodes (main mode), over the background picture.
// Its widgets live on a canvas inside the scroll area, in view coordinates.
class CVeskView : public QScrollArea, public platform::MessageTarget, public InitialUpdateTarget {
public:
    enum Mode { MainMode = 0, NavigationMode = 1 };
    enum { ID_SWITCH_VIEW = 32771, ID_DESIGN_CONVERSION = 32908 };

    CVeskView(QWidget *frame, QWidget *parent = nullptr);
    ~CVeskView() override;

    void OnInitialUpdate() override;
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // A command of the frame's menu or toolbar that the view handles; true when it did.
    bool OnCommand(int id);

    void OnDraw(QPainter &painter);
    void ShowNavigationMode();
    void ShowMainMode();
    void OnSwitchView();
    void ShowPageWidgets();
    void ClearWidgets();

    // The diagram (main mode).
    void LayoutChildren(CStaticBtn *node);
    void DrawConnectors(CStaticBtn *node);
    void ShowPathAndChildren(CStaticBtn *node);
    QString BuildDeleteCondition(CStaticBtn *node);
    void PanWidgets(int dx, int dy);

    // Mouse and keys of the view's surface.
    void OnLButtonDown(const QPoint &point);
    void OnLButtonUp(const QPoint &point);
    void OnMouseMove(const QPoint &point);
    void OnKeyDown(int key);
    void OnKeyUp(int key);

    int GetMode() const { return mode_; }
    int GetPage() const { return page_; }
    QWidget *Canvas() const { return canvas_; }
    const QList<QPointer<QWidget>> &NavigationWidgets() const { return navigationWidgets_; }
    const QList<QPointer<CStaticBtn>> &NodeButtons() const { return nodeButtons_; }
    const QList<QPointer<CTransStatic>> &Connectors() const { return connectors_; }
    QSize ScrollSize() const { return scrollSize_; }
    QRect BackgroundRect() const { return backgroundRect_; }
    bool HasBackground() const { return hasBackground_; }
    // Shows the picture in the file as the background; false when it does not load.
    bool SetBackgroundPicture(const QString &file);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    LRESULT OnRefreshView();
    LRESULT OnRefreshTransparentWindow(LPARAM page);
    LRESULT OnIsPressed(CStaticBtn *button);
    LRESULT OnInsertNode(CStaticBtn *button, int parentId);
    LRESULT OnDeleteNode(CStaticBtn *button, int id);
    LRESULT OnGetParentNodeType(int id, QString *text);

    CMainFrame *Frame() const;
    void LoadBackground();
    void SetScrollSizes(const QSize &size);
    void DrawAncestorConnectors(CStaticBtn *node);
    void MakeConnectors(CStaticBtn *node);
    void DestroyConnectors(int keep);
    void RedrawConnectors();
    bool IsNodeButton(const CStaticBtn *button) const;
    CStaticBtn *ParentButton(const CStaticBtn *node) const;
    CStaticBtn *NewNodeButton(const QString &text, int id, int parentId, int type);

    int ctrlFlag_ = 0;
    int clickCount_ = 0;
    int mode_ = NavigationMode;
    QList<QPointer<QWidget>> navigationWidgets_;
    QList<QPointer<CTransStatic>> connectors_;
    QList<QPointer<CStaticBtn>> nodeButtons_;
    int page_ = 0;
    QImage background_;
    bool hasBackground_ = false;
    QRect backgroundRect_;
    bool dragging_ = false;
    int lastX_ = 0;
    int lastY_ = 0;

    QPointer<QWidget> frame_;
    QWidget *canvas_ = nullptr;
    QSize scrollSize_{100, 100};
    int nextButtonId_ = 1;
    // The diagram was placed before the view had its real width.
    bool placedUnshown_ = false;
};

// Opens the pressed node's panel as a modal dialog when its type opens (2, 3, 5).
void OpenNodeAsDialog(CVeskView *view, CStaticBtn *button);

// Registers the main view as "CVeskView" for the tabbed splitter.
void RegisterVeskView();

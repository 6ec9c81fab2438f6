#pragma once

#include "platform/rect_tracker.h"

#include <QList>
#include <QPointer>
#include <QScrollArea>

#include <functional>

class CDlgFile;
class CNavigateDlg;

// The view of the navigation panel designer: the panel's surface (CNavigateDlg)
// with its widgets (labels, pictures, page buttons) in creation order, a tracker
// frame round the selection, a multi-selection of hatched frames built with Ctrl,
// the tool armed by the toolbar, and the page shown. Positions are in view
// coordinates (the scrolled document), widgets keep theirs on the surface.
class CTransView : public QScrollArea {
public:
    enum Tool { NoTool = -1, LabelTool = 1, PictureTool = 9, PageButtonTool = 12 };

    struct SelectedEntry {
        QPointer<QWidget> Widget;
        CRectTracker Frame;
    };

    explicit CTransView(QWidget *parent = nullptr);
    ~CTransView() override;

    void OnInitialUpdate();
    // Runs a toolbar command; false for an id that is none of the designer's.
    bool OnCommand(int id);

    // Reads the panel through a request (key -1: a new, empty panel). False,
    // after telling the user, when its stored design cannot be read.
    bool LoadRemote(int key);
    // Reads the panel straight from the main frame's own database; false as above.
    // A network client's own database is its copy of the server's panels: the
    // panel of the server's key is found there by the server's name, and read
    // through a request when the copy does not hold it once.
    bool LoadLocal(int key);

    void BuildWidgets(const CDlgFile &root);
    void BuildRecords(CDlgFile &root) const;
    void ApplyPage();
    QWidget *PlaceWidget(const QPoint &point, int tool);
    // True when a widget was found under the point.
    bool SelectAt(const QPoint &point);

    void OnLButtonDown(const QPoint &point);
    void OnMouseMove(const QPoint &point);
    void OnLButtonUp(const QPoint &point);
    void OnKeyDown(int key);
    void OnKeyUp(int key);
    void OnDraw(QPainter &painter);

    void AlignSelection(int command);
    void SizeSelection(int command);
    void SpaceSelection(int command);
    void OnProperties();
    void OnDeleteCurrent();
    void OnDeleteAll();
    // True when the panel was written. A new panel whose name another panel
    // bears already is refused with a message.
    bool OnSave();

    CNavigateDlg *Canvas() const { return canvas_; }
    const QList<QPointer<QWidget>> &Widgets() const { return widgets_; }
    const QList<SelectedEntry> &MultiSelection() const { return multi_; }
    QWidget *Selection() const { return selection_; }
    const CRectTracker &Tracker() const { return tracker_; }
    QWidget *Surface() const { return surface_; }
    // The layer over the surface that takes the mouse.
    QWidget *Overlay() const { return overlay_; }
    // A widget's or the surface's rectangle in view coordinates.
    QRect ViewRect(const QWidget *widget) const;

    int ArmedTool = NoTool;
    int HighestPageIndex = 0;
    int CurrentPage = -1;
    int PanelKey = -1;
    QString PanelName;
    bool CtrlHeld = false;
    bool DragArmed = false;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void CreateCanvas();
    bool LoadTree(const CDlgFile *root);
    bool LoadStoredTree(bool stored, const CDlgFile *root);
    // Says that the panel could not be read; false.
    bool RefuseUnread();
    void ClearSelection();
    void ClearMultiSelection();
    void SetScrollSizes(const QSize &size);
    bool IsCanvasWidget(const QWidget *widget) const;
    void MoveWidgetTo(QWidget *widget, const QRect &viewRect);
    void EndTracking(const QRect &frame);
    // Gives every entry of the multi-selection but the last the rectangle made
    // of its own and the reference frame, then empties the multi-selection.
    void ReshapeAllButLast(const std::function<QRect(QRect, const QRect &)> &reshape);
    void Repaint();

    QWidget *surface_ = nullptr;
    QWidget *overlay_ = nullptr;
    CNavigateDlg *canvas_ = nullptr;
    QList<QPointer<QWidget>> widgets_;
    QPointer<QWidget> selection_;
    CRectTracker tracker_;
    QList<SelectedEntry> multi_;
    QPoint mousePoint_;
    QSize scrollSize_{100, 100};
    // A tracker drag between press and release.
    bool tracking_ = false;
    int trackHit_ = CRectTracker::hitNothing;
    QRect trackStart_;
    QPoint trackFrom_;
};


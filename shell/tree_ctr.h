#pragma once

#include <QElapsedTimer>
#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

class QLabel;
class QMenu;

// A tree whose items and whole branches the user moves by dragging: the item
// under the pointer is the drop target (none near the left edge: the root), an
// item hovered for 800 ms opens, and the tree scrolls while the pointer is at its
// top or bottom edge. A branch is never dropped into itself. A right click shows
// the owner's pop-up menu.
class CTreeCtr : public QTreeWidget {
public:
    explicit CTreeCtr(QWidget *parent = nullptr);

    // Copies the item with all its descendants, texts, icons and data, under the
    // new parent (the root when null), after `after` (at the end when null); the
    // new item.
    QTreeWidgetItem *CopyBranch(QTreeWidgetItem *item, QTreeWidgetItem *newParent, QTreeWidgetItem *after = nullptr);

    // The pop-up menu a right click shows (owned by the owner, whose actions carry
    // its commands); none by default.
    QPointer<QMenu> Menu;
    QTreeWidgetItem *SelectedItem = nullptr;
    int DragEnabled = 1;
    // Where a drop with no item under it goes: unset, to the top level; a tree
    // whose top holds one fixed item (a document's root) names that item, and
    // a null answer refuses such a drop. An item without Qt::ItemIsDragEnabled
    // is never dragged.
    std::function<QTreeWidgetItem *()> DropParentWhenNone;

    bool IsDragging() const { return Dragging; }
    QTreeWidgetItem *DragItemNow() const { return DragItem; }
    QTreeWidgetItem *DropTargetNow() const { return DropTarget; }

    // Timer ids of the Windows tree: hover expansion and automatic scrolling.
    enum : int { HoverTimer = 1, ScrollTimer = 2 };
    static constexpr int HoverInterval = 800;
    static constexpr int ScrollInterval = 40;

    // What the timers do when they fire.
    void OnHoverTimer();
    void OnScrollTimer();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void BeginDrag(QTreeWidgetItem *item, const QPoint &at);
    void SetDropTarget(QTreeWidgetItem *item);
    void EndDrag();
    void Drop();

    bool Dragging = false;
    QTreeWidgetItem *DragItem = nullptr;
    QTreeWidgetItem *DropTarget = nullptr;
    QLabel *dragImage_ = nullptr;
    QPoint lastPoint_;
    QPoint pressPoint_;
    QTreeWidgetItem *pressItem_ = nullptr;
    QElapsedTimer pressTime_;
    QTimer hoverTimer_;
    QTimer scrollTimer_;
    int scrollTicks_ = 0;
};

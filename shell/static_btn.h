#pragma once

#include "core/log_font.h"

#include <QAbstractButton>
#include <QIcon>
#include <QPointer>
#include <QSet>

#include <memory>

class QMenu;

// A model node in the main view's diagram: its icon above its name. A click tells
// the view (WM_ISPRESSED); the right button offers the designer's node commands.
class CStaticBtn : public QAbstractButton {
public:
    enum Command {
        ID_INSERT_CHILD = 32775,
        ID_DELETE_ITEM = 32796,
        ID_RENAME = 32851,
        ID_DESIGN_PANEL = 32784,
        ID_DESIGN_REPORT = 32840,
    };

    explicit CStaticBtn(QWidget *parent = nullptr);
    ~CStaticBtn() override;

    // Places the button under `parent`. The root (node id 0, so set the id first)
    // draws its name in "黑体" and is as wide as its name plus 10 pixels.
    bool Create(const QString &text, const QRect &rect, QWidget *parent, int id);

    // The commands the menu greys for a node type and its parent's type.
    static QSet<int> GreyedCommands(int nodeType, int parentNodeType);
    // The context menu with its greying; asks the view for the parent's type once.
    std::unique_ptr<QMenu> BuildContextMenu();
    void OnMenuCommand(int id);

    void OnDesignPanel();
    void OnDesignReport();
    void OnInsertChild();
    void OnDeleteItem();
    void OnRename();

    // The designer window this button opened last; null when none or closed.
    QWidget *Designer() const { return designer_.data(); }

    int NodeID = 0;
    int ParentNodeID = 0;
    int NodeType = 0;
    int ParentNodeType = -1;
    int Level = 0;
    QIcon NormalIcon;
    QIcon CheckedIcon;
    CLogFont Font;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    int AskParentNodeType();
    // Closes the designer this button opened before; it asks to save its changes.
    // False, the designer kept, when it stays open (its changes were not saved).
    bool ReleaseDesigner();

    bool parentTypeAsked_ = false;
    // The designer deletes itself when it is closed, and outlives the button: the
    // diagram rebuilds its buttons while a design may still be unsaved.
    QPointer<QWidget> designer_;
};

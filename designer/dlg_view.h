#pragma once

#include "designer/control_rule_names.h"
#include "designer/design_references.h"
#include "designer/designed_controls.h"
#include "designer/designed_panel.h"
#include "designer/rect_tracker.h"
#include "designer/rule_storage.h"

#include "rights/key_value_item.h"

#include <QHash>
#include <QPointer>
#include <QScrollArea>
#include <QSet>

#include <optional>
#include <vector>

class CObArray;
class QPainter;

// A control picked while Ctrl is held, with its own tracker.
struct MultiTracker {
    QPointer<QWidget> Control;
    CRectTracker Tracker;
};

// The design canvas: the panel being designed, live, with live controls of the
// run-time classes inside it, at their designed rectangles; trackers to select,
// move and resize them and the panel; the tools to place new ones; saving the
// design back into its model node. Canvas coordinates are those of the scrolled
// area (Canvas()), where the panel stands at (0, 0).
class CDlgView : public QScrollArea {
public:
    explicit CDlgView(QWidget *parent = nullptr);
    ~CDlgView() override;

    // The first update: a scrolled area of 750 x 750, the tracker's style.
    void OnInitialUpdate();

    // Opening (load_design.cpp): reads the node's design and builds the canvas from
    // it. `furtherValue` is the opener's parent node, `newNodeKind` its parent's type
    // (what a node without a design becomes).
    void LoadDesign(int nodeId, int nodeType, int furtherValue, int newNodeKind);
    // Live controls for the records inside `container` (the panel, a group box or a
    // tab page), recursively.
    void CreateDesignControls(CObArray &records, QWidget *container);

    // Drawing and the mouse (canvas_draw.cpp, canvas_mouse.cpp); points in canvas
    // coordinates.
    void OnDraw(QPainter &painter);
    // A control that shows nothing while designed: a static text without a
    // caption, a tab control without pages. The canvas draws its outline.
    bool DrawsNothing(const QWidget *control);
    void OnLButtonDown(const QPoint &point);
    void OnMouseMove(const QPoint &point);
    void OnLButtonUp(const QPoint &point);
    void OnKeyDown(int key);
    void OnKeyUp(int key);

    // Placing a control of the armed tool at a screen point (control_placement.cpp).
    void PlaceNewControl(const QPoint &screenPoint, int tool);
    // One control of the kind at (x, y) in the container, with its default size and
    // name; null for kinds without a default size.
    QWidget *CreateControlOfKind(QWidget *container, int kind, int x, int y);
    // A static text (the text its caption), edit, check box or date (the text its
    // name, else the default name) at a rectangle; null for other kinds.
    QWidget *CreateControlInRect(QWidget *container, const QRect &rect, int kind, const QString &text);
    // The control of an imported field of an ADO type, named after the field; a
    // check box shows no text of its own, and for a boolean column takes the texts
    // the column's values read as.
    QWidget *CreateFieldControl(QWidget *container, const QRect &rect, const QString &field, int type);
    // The first of prefix0, prefix1, ... that no control of the panel bears; empty
    // for kinds without a prefix.
    QString MakeDefaultControlName(int kind) const;
    // Makes the control of a new record inside the container and registers it; null
    // when no control could be made.
    QWidget *AddNewControl(QWidget *container, const CDlgFile &record);
    // The combination tools: fields of a source from a field import document, the
    // record-count line of a grid, the sum and average fields, the OK/Cancel pair.
    void PlaceFields(QWidget *container, const QPoint &at, const QString &document);
    void PlaceRecordCountLine(QWidget *container, const QPoint &at, const QString &grid, const QString &countName,
                              const QString &pageCountName, const QString &currentPageName);
    void PlaceSumAndAverage(QWidget *container, const QPoint &at, const QString &sums, const QString &averages);
    void PlaceOkCancel(QWidget *container, const QPoint &at);
    // Picking the control under a screen point (select_control.cpp); 1 when handled.
    int SelectControlAt(const QPoint &screenPoint);

    // A command of the toolbars: a tool is armed, the design saved, or the user told
    // that the command is not available in this version.
    void OnCommand(int id);

    // The property dialog of the selected control's kind (properties/); the design
    // is marked changed when the dialog ends with its first button.
    void OnControlProperties();
    // A control's new name in the canvas's lists (the panel's, its container's and
    // the canvas's own).
    void RenameControl(QWidget *control, const QString &name);
    // The control a name stands for on the canvas now, as a running panel finds
    // it: the panel by its own name, else the first control listed under it.
    QWidget *ControlNamed(const QString &name) const;

    // The layout commands (layout_commands.cpp). They work on the controls picked
    // with Ctrl, the last pick being the reference; too few picks change nothing.
    // True when `id` is one of them.
    bool OnLayoutCommand(int id);
    void OnAlignLeft();
    void OnAlignRight();
    void OnAlignTop();
    void OnAlignBottom();
    void OnSpaceHorizontally();
    void OnSpaceVertically();
    void OnSameWidth();
    void OnSameHeight();
    void OnSameSize();
    void OnChainInOrder();
    void OnSetTabOrder();
    // Asks for the kind, then converts the picks.
    void OnConvertControl();
    // Each pick replaced by a new control of `kind` (a kind the canvas can place
    // one by one) at its rectangle in its container, under its name; a pick whose
    // new control cannot be made stays as it was.
    void ConvertControls(int kind);
    void OnDeleteSelected();
    void OnDeleteAll();
    // Controls filled anew from the containers' lists.
    void RebuildControlList();
    // The name the rules of a control (or of the panel) are stored under until
    // the design is saved: the rule editors list and store them under it.
    QString RulesName(QWidget *control) { return RuleNames.RulesName(control); }
    // The owner of a control's (or the panel's) rules as the rule sheets store
    // them: this node, its rules name, and the design it stands on.
    RulesOwner RulesOwnerOf(QWidget *control)
    {
        return RulesOwner{QString::number(NodeId), RuleNames.RulesName(control), RuleNames.Stamp()};
    }
    // The controls of the design as a save would write them, the panel first.
    QList<NamedControl> DesignNames();

    // Saving (save_design.cpp): the panel written back into its model node. True
    // when the design was stored.
    bool OnSaveDesign();
    void BuildDesignRecord(CObArray &records, QWidget *container);
    // The same, noting each control written with its name in `names`.
    void BuildDesignRecord(CObArray &records, QWidget *container, QList<NamedControl> *names);

    // The area the canvas scrolls over; the canvas itself fills at least the
    // window, so what is drawn beyond that area still shows.
    void SetScrollSizes(const QSize &size);
    QSize ScrollSize() const { return scrollSize_; }
    // The scrolled area holding the panel; the widget the canvas coordinates are of.
    QWidget *Canvas() const { return canvas_; }
    // The window on top of the panel that draws the trackers and takes the mouse.
    QWidget *Overlay() const { return overlay_; }
    // A control's rectangle (its designed rectangle) in canvas coordinates.
    QRect CanvasRect(const QWidget *control) const;

    // 1. to 14. The canvas's state.
    int NodeId = -1;
    int OpenerNodeType = 0;
    int OpenerValue = 0;
    int NewNodeKind = 0;
    QPointer<DesignedPanel> Panel; // owned
    QPointer<QWidget> Selected;
    KeyValueArray Controls;
    CRectTracker Tracker{QRect(10, 10, 90, 90), 0};
    bool TrackPending = false;
    QPoint PressPoint;
    int Tool = -1;
    int CtrlDown = 0;
    std::vector<MultiTracker> MultiTrackers;
    int Modified = 0;
    // What the canvas made each control from.
    DesignedControls Designs;
    // The names the controls' rules and rights are stored under.
    ControlRuleNames RuleNames;
    // The design's texts that name controls, held by the controls they name.
    DesignReferences References;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void FitCanvas();
    QSet<QString> TakenNames() const;
    // Enters a made control in the canvas's lists with the record it was made from.
    void RegisterControl(QWidget *control, const CDlgFile &record, QWidget *container, bool keepsChildren);
    void DestroyPanel();
    void CreatePanel();
    // Tracking, which the press starts and the release ends.
    void BeginTracking(int hit);
    void EndTracking(const QRect &tracked);
    // Layout helpers (layout_commands.cpp).
    void MoveToCanvasRect(QWidget *control, const QRect &rect);
    void ReshapePicks(QRect (*shape)(QRect rect, const QRect &reference));
    void SpaceEvenly(bool horizontally);
    void FinishLayoutCommand();
    void DeleteDesignedControl(QWidget *control);
    QWidget *ConvertControl(QWidget *control, int kind);

    // While a combination tool places many controls: the names taken and, per
    // prefix, the number to try next, so that a default name costs no search
    // through every control (AddNewControl keeps them up to date).
    struct PlacedNames {
        QSet<QString> Taken;
        QHash<QString, int> Next;
    };
    class PlacingMany;
    mutable std::optional<PlacedNames> placing_;

    QWidget *canvas_;
    QWidget *overlay_;
    QSize scrollSize_;
    bool tracking_ = false;
    int trackHit_ = CRectTracker::hitNothing;
    QPoint trackFrom_;
    QRect trackStart_;
    QRect trackRect_;
};

// The name a control's rules are stored under on the canvas; without a canvas,
// the name it bears.
inline QString RulesNameOn(CDlgView *canvas, QWidget *control, const QString &name)
{
    return canvas && control ? canvas->RulesName(control) : name;
}

// The owner of a control's rules on the canvas; without a canvas, the node and
// the name it bears, with no design to check.
inline RulesOwner RulesOwnerOn(CDlgView *canvas, QWidget *control, const QString &name)
{
    if (canvas && control)
        return canvas->RulesOwnerOf(control);
    return RulesOwner{QString::number(canvas ? canvas->NodeId : -1), name, std::nullopt};
}

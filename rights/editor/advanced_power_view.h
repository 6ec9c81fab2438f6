#pragma once

#include "core/control_rights_item.h"
#include "rights/key_value_item.h"

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QScrollArea>
#include <QString>

class CDlgFile;
class CMyLog;
class CObArray;
class QCheckBox;
class TrackerOverlay;
struct NodeRightsOwner;

// The only view of the per-control rights editor: the panel of a node as it will
// look, built from its stored design without data, over which the administrator
// selects a control (or the panel itself) and ticks its rights in the frame's bar.
class CAdvancedPowerView : public QScrollArea {
    Q_OBJECT
public:
    // The dialog bar's controls.
    enum {
        IDD_BAR = 350,
        IDC_READ_ONLY = 1016,
        IDC_NO_DELETE = 1017,
        IDC_NO_ADD = 1018,
        IDC_DISABLED = 1019,
        IDC_HIDE = 1020,
        IDC_SAVE = 1001,
    };

    explicit CAdvancedPowerView(QWidget *parent = nullptr);
    ~CAdvancedPowerView() override;

    // The frame's bar, whose check boxes show the selected control's rights.
    void SetDialogBar(QWidget *bar)
    {
        bar_ = bar;
        EnableBar();
    }

    // Scroll size 750 x 750 and the tracker's look.
    void OnInitialUpdate();
    // Builds the node's panel and reads the owner's current CtrlSet into the rights
    // list. The owner may be null: then no rights are read or handed back.
    void LoadPanel(int nodeId, NodeRightsOwner *owner);
    // Makes the shown kinds of the records inside `parent`.
    void BuildPanelControls(const CObArray &records, QWidget *parent);

    // A click at a point of the canvas (the panel's coordinates): selects what it
    // hits; false when nothing was selected.
    void OnLButtonDown(const QPoint &point);
    bool HitTest(const QPoint &point);
    // The named control becomes the current one, its rights in the check boxes;
    // an empty name leaves no current control and the boxes cleared and off.
    void ShowControlRights(const QString &name);
    // A check box was clicked: the current control takes the five boxes; without
    // one nothing changes.
    void OnRightsChanged();
    // Button "保存": asks, then hands the rights to the owner and closes the editor.
    void OnSave();
    // Hands the rights document to the owner (the part of saving after the
    // question); nothing when the owner's rights did not read.
    void SaveRights();
    // False when the owner's CtrlSet did not read: nothing can be ticked or saved.
    bool RightsRead() const { return rightsRead_; }

    // State the frame and tests read.
    bool Modified = false;
    QString CurrentName;
    const ControlRightsArray &Rights() const { return rights_; }
    const KeyValueArray &ControlList() const { return controls_; }
    // The design kind of each entry of the control list (0 for the panel).
    const QList<int> &ControlKinds() const { return kinds_; }
    QWidget *SelectedControl() const { return selected_; }
    QRect TrackerRect() const { return tracker_; }
    CMyLog *PanelWindow() const;
    // The canvas the panel is drawn on; click points are in its coordinates.
    QWidget *Canvas() const { return canvas_; }

private:
    friend class TrackerOverlay;
    QCheckBox *Box(int id) const;
    QRect RectOnCanvas(const QWidget *control) const;
    void Select(QWidget *control, const QString &name);
    void ClearSelection();
    // The boxes on only with a current control, "保存" only with rights read.
    void EnableBar();
    void OnDraw();
    // The mouse while the button is held after a selecting click: the marker follows.
    void TrackTo(const QPoint &point);
    void EndTrack();

    NodeRightsOwner *owner_ = nullptr;
    int nodeId_ = -1;
    QWidget *canvas_;
    TrackerOverlay *overlay_;
    QPointer<QWidget> bar_;
    QPointer<CMyLog> panel_;
    KeyValueArray controls_;
    QList<int> kinds_;
    ControlRightsArray rights_;
    QPointer<QWidget> selected_;
    QRect tracker_;
    bool pendingTrack_ = false;
    bool rightsRead_ = true;
    QPoint lastPoint_;
};

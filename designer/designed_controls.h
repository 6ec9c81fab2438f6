#pragma once

#include "rights/key_value_item.h"

#include <QPointer>
#include <QRect>

#include <map>
#include <memory>

class CDlgFile;
class DesignedPanel;
class QWidget;

// What the canvas knows of a control (or tab page) it made: the design record it
// was made from, children aside. Saving writes from it the slots the kind keeps
// (the whole record for a kind whose class is not built yet), so a design opened
// and saved unchanged keeps its bytes.
struct DesignedControl {
    QPointer<QWidget> Control;
    std::unique_ptr<CDlgFile> Design;
    // A container whose inside the canvas does not manage (a class it cannot add
    // pages to): the record keeps its children and is written back with them.
    bool KeepsChildren = false;
};

// The records of the canvas's controls, and the lists of the controls in each
// container: the panel's, a group box's or a tab page's own list where its class
// keeps one, else one the canvas keeps for it.
class DesignedControls {
public:
    DesignedControls();
    ~DesignedControls();
    DesignedControls(const DesignedControls &) = delete;
    DesignedControls &operator=(const DesignedControls &) = delete;

    void SetPanel(DesignedPanel *panel) { panel_ = panel; }
    void Add(QWidget *control, std::unique_ptr<CDlgFile> design, bool keepsChildren = false);
    // Null for a window the canvas did not make.
    const DesignedControl *Find(const QWidget *control) const;
    // The record a control was made from, to change; null for other windows.
    CDlgFile *RecordOf(const QWidget *control);
    KeyValueArray &ListOf(QWidget *container);
    void Clear();

private:
    QPointer<DesignedPanel> panel_;
    std::map<const QWidget *, DesignedControl> controls_;
    std::map<const QWidget *, KeyValueArray> lists_;
};

// A control's rectangle in its parent as the design has it. A drop-down stand-in's
// window reaches down over its open list, four times as tall as the part it shows;
// its rectangle is the part it shows. The real drop-down is as high as designed.
QRect DesignedRect(const QWidget *control);
// Puts the control at a rectangle of that kind.
void PlaceDesigned(QWidget *control, const QRect &rect);
// The rectangle a control of `kind` is made at for a design rectangle (a drop-down
// is made over its list, as at run time).
QRect WindowRectOf(int kind, const QRect &rect);

// A rectangle from its left, top, right and bottom edges (right and bottom outside it).
inline QRect Ltrb(int l, int t, int r, int b)
{
    return QRect(l, t, r - l, b - t);
}

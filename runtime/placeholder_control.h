#pragma once

#include "rights/key_value_item.h"
#include "runtime/runtime_class.h"

#include "core/log_font.h"
#include "platform/message_target.h"

#include <QIcon>
#include <QStringList>
#include <QWidget>

#include <memory>

class CDlgFile;
struct ControlCommandRecord;

// Stands in for a control of a kind whose own class is not there yet: a plain box
// that shows its kind and name, keeps its design record exactly as it was loaded
// (so saving the design writes it back unchanged), and answers the commands that
// every control of its kind answers: set value (22) and get value (31); show, hide,
// enable and disable (10 to 13); Enter or Tab (41) in the value kinds, which hands
// the focus on by tab index (I4); the read-only, no-add and no-delete rights (46 to
// 48) of grids, trees and editable lists; the initial list (WM_INITDATA) of
// drop-downs and check lists. It reports the class it stands for, so the engine
// treats it as a control of that kind. A container stand-in (group box, tab page)
// also holds the list of its own controls and routes commands by name among them,
// passing others on to its parent, as the tab control does.
class PlaceholderControl : public QWidget, public platform::MessageTarget, public RuntimeClass {
public:
    // A copy of the record is kept; `kind` defaults to the record's own.
    PlaceholderControl(const CDlgFile &record, QWidget *parent, int kind = -1);
    ~PlaceholderControl() override;

    QString GetRuntimeClassName() const override;
    int Kind() const { return kind_; }
    // The name the design gives the control.
    QString ControlName() const;
    // The design record as loaded.
    const CDlgFile &DesignRecord() const { return *record_; }

    // Puts the window into `parent` at `rect`; false when there is no parent.
    bool CreateRuntimeWindow(const QRect &rect, QWidget *parent);
    // Face, height, weight and colour of the design's font.
    void SetFontAndColor(const CLogFont &font);
    void SetIcon(const QIcon &icon);
    const QIcon &Icon() const { return icon_; }

    // The controls inside a container stand-in.
    KeyValueArray &ChildControls() { return childControls_; }

    // The value and part last set.
    const QString &Value() const { return value_; }
    const QString &Part() const { return part_; }
    // The items of the last initial list.
    const QStringList &Items() const { return items_; }

    // The rights commands 46 to 48 set.
    int ReadOnly = 0;
    int NoAdd = 0;
    int NoDelete = 0;

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    virtual LRESULT OnDataChange(int code, ControlCommandRecord *record);
    // A command for a named window from one of its controls: delivered among the
    // container's own controls, else passed on to the parent window.
    LRESULT OnSendToWnd(int code, ControlCommandRecord *record);
    // Enter or Tab (41) in a value kind.
    LRESULT EnterOrTab(ControlCommandRecord &record);
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // The line that names the stand-in: name, kind, class, and the value when it has one.
    QString Label() const;
    const CLogFont &LogFont() const { return font_; }

private:
    int kind_;
    std::unique_ptr<CDlgFile> record_;
    CLogFont font_{QStringLiteral("宋体")};
    QIcon icon_;
    KeyValueArray childControls_;
    QString value_;
    QString part_;
    QStringList items_;
    bool tooltipStale_ = false;

    void LabelChanged();
};

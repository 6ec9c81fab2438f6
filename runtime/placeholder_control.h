#pragma once

#include "rights/key_value_item.h"
#include "runtime/runtime_class.h"

#include "core/log_font.h"
#include "platform/message_target.h"

#include <QIcon>
#include <QWidget>

#include <memory>

class CDlgFile;
struct ControlCommandRecord;

// Stands in for a control of a kind whose own class is not there yet: a plain box
// that shows its kind and name, keeps its design record exactly as it was loaded
// (so saving the design writes it back unchanged), and takes and gives its value by
// set value (22) and get value (31). It reports the class it stands for, so the
// engine treats it as a control of that kind. A container stand-in (group box, tab
// page) also holds the list of its own controls.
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

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    virtual LRESULT OnDataChange(int code, ControlCommandRecord *record);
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
};

#pragma once

#include "designer/editors/designer_dialog.h"

// "控件类型更改": the kind the canvas's picked controls are changed to. The kind
// starts at -1; "确定" without a choice says so and ends the dialog with the
// kind still -1, so nothing is converted.
class CConvertCtrl : public CDesignerDialog {
public:
    enum : int { IDD = 317 };

    explicit CConvertCtrl(QWidget *parent = nullptr);

    int Kind = -1;

    void OnOK() override;

    QComboBox *Kinds;
};

// The entries of the kind list in their order, with the kind each stands for.
struct ConvertTarget {
    QString Name;
    int Kind;
};
const QList<ConvertTarget> &ConvertTargets();

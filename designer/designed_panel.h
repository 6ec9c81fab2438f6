#pragma once

#include "runtime/my_log.h"

// The panel on the design canvas: the engine's dialog host embedded in the canvas
// as a child window, holding the panel's properties and the list of its own
// controls. It never runs, closes or hides itself; it also keeps the root's values
// the engine has no use for (show type and the twelfth string), so that saving
// writes them back.
class DesignedPanel : public CMyLog {
public:
    explicit DesignedPanel(QWidget *canvas);

    int ShowType = 0;
    QString DesignS11;

protected:
    // A dialog's face with its edge, so the panel stands out on the canvas.
    void paintEvent(QPaintEvent *event) override;
    void reject() override {}
    LRESULT OnOkCommand() override { return 0; }
    LRESULT OnCancelCommand() override { return 0; }
    LRESULT OnCloseCommand() override { return 0; }
    void OnUnreadableDesign() override {}
};

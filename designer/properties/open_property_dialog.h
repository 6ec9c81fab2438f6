#pragma once

#include "designer/dlg_view.h"

#include "core/dlg_file.h"

#include <QPointer>

// "属性设置" on a control of kind C: the dialog D runs modally on the control
// (its member `target`) and the canvas; on "确定" the control's design record
// is written by `write`. 1 applied, 0 closed without, -1 when the control is no
// C.
template <class D, class C>
int OpenPropertyDialog(CDlgView &canvas, QWidget *control,
                       QPointer<C> D::*target,
                       void (*write)(const C &, CDlgFile &)) {
  auto *typed = dynamic_cast<C *>(control);
  if (!typed)
    return -1;
  D dialog(&canvas);
  dialog.*target = typed;
  dialog.Canvas = &canvas;
  if (dialog.exec() != QDialog::Accepted)
    return 0;
  if (CDlgFile *record = canvas.Designs.RecordOf(typed))
    write(*typed, *record);
  return 1;
}

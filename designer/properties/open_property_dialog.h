#pragma once

#include "designer/dlg_view.h"

#include "core/dlg_file.h"

#include <QPointer>

#include <type_traits>

// "属性设置" on a control of kind C: the dialog D runs modally on the control
// (its member `target`) and the canvas, where D has one; on "确定" the
// control's design record is written by `write` (given the dialog too, where
// it takes it). 1 applied, 0 closed without, -1 when the control is no C.
template <class D, class C, class Write>
int OpenPropertyDialog(CDlgView &canvas, QWidget *control,
                       QPointer<C> D::*target, Write write) {
  auto *typed = dynamic_cast<C *>(control);
  if (!typed)
    return -1;
  D dialog(&canvas);
  dialog.*target = typed;
  if constexpr (requires { dialog.Canvas; })
    dialog.Canvas = &canvas;
  if (dialog.exec() != QDialog::Accepted)
    return 0;
  if (CDlgFile *record = canvas.Designs.RecordOf(typed)) {
    if constexpr (std::is_invocable_v<Write, const C &, CDlgFile &, const D &>)
      write(*typed, *record, dialog);
    else
      write(*typed, *record);
  }
  return 1;
}

#pragma once

class QDialog;
class QDialogButtonBox;

// The "确定" (id 1, the default button) and "取消" (id 2) buttons of a dialog,
// accepting and rejecting it; the caller lays the box out.
QDialogButtonBox *CreateOkCancelButtons(QDialog *dialog);

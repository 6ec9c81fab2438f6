#pragma once

#include <QString>

class QWidget;

// Tells the user that the control of this name must not be empty ("%s不能为空"
// under "警告").
void WarnEmptyValue(QWidget *control, const QString &name);

#pragma once

#include <QIcon>

// The 32 x 32 pictures of the report designer's toolbar buttons, drawn by the
// program itself; the commands the panel designer also has show its pictures.
QIcon LoadReportDesignerIcon(int commandId);

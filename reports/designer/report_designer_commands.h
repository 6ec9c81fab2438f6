#pragma once

#include <QList>
#include <QString>

// The commands of the report designer's toolbar (resource 246).
enum ReportDesignerCommandId : int {
    ID_REPORT_PROPERTIES = 32822,
    ID_BAND_PROPERTIES = 32823,
    ID_CELL_PROPERTIES = 32835,
    ID_REPORT_ALIGN_LEFT = 32824,
    ID_REPORT_ALIGN_RIGHT = 32825,
    ID_REPORT_ALIGN_TOP = 32826,
    ID_REPORT_ALIGN_BOTTOM = 32827,
    ID_REPORT_SPACE_HORIZONTALLY = 32809,
    ID_REPORT_SPACE_VERTICALLY = 32810,
    ID_REPORT_SAME_WIDTH = 32811,
    ID_REPORT_SAME_HEIGHT = 32812,
    ID_REPORT_SAME_SIZE = 32813,
    ID_INSERT_CELL = 32833,
    ID_DELETE_CELLS = 32834,
    ID_CHAIN_CELLS = 32836,
    ID_IMPORT_CELLS = 32860,
    ID_DELETE_ALL_CELLS = 32837,
    ID_SAVE_REPORT = 32838,
    ID_REPORT_EXIT_SYSTEM = 32780,
};

// Toolbar resource of the report designer, and the id of its toolbar window.
enum : int { IDR_REPORT_TOOLBAR = 246, IDW_REPORT_TOOLBAR = 0xE800 };

struct ReportDesignerCommand {
    int Id = 0;
    QString Tooltip;
};

// The buttons of the toolbar, in order.
const QList<ReportDesignerCommand> &ReportToolbarCommands();

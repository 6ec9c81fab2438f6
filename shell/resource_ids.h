#pragma once

// Ids of the shell's commands, dialogs, bars and pictures, as the rest of the program
// and the stored settings know them.

// Commands of the toolbar and the frame's menu.
enum FrameCommandId {
    ID_SWITCH_VIEW = 32771,
    ID_SERVER_SET = 32772,
    ID_COMPACT_DATABASE = 32773,
    ID_BACKUP_RESTORE = 32774,
    ID_RIGHTS = 32775,
    ID_TRANSACTION_LIST = 32776,
    ID_BACKGROUND_PICTURE = 32778,
    ID_SMS_CENTER = 32779,
    ID_EXIT_SYSTEM = 32780,
    ID_NAVIGATE_SET = 32781,
    ID_SQL_WINDOW = 32782,
    ID_DEBUG_WINDOW = 32783,
    ID_AUTO_TRANSACTION = 32865,
    ID_SYSTEM_SETTINGS = 32866,
    ID_HELP_MENU = 32867,
    ID_WEB_SITE = 32868,
    ID_SEND_MAIL = 32869,
    ID_NEW_SYSTEM_DATABASE = 32871,
    ID_ABOUT_US = 32872,
    ID_CONVERT_DESIGNS = 32908,
    ID_APP_ABOUT = 57664,
    ID_HELP_FINDER = 57670,
};

// Resources of the frame.
enum FrameResourceId {
    IDR_MAINFRAME = 128,
    IDR_TOOLBAR = 130,
    IDR_MAINMENU = 276,
    IDD_TRANSACTION_TIP = 162,
    IDD_BALLON = 295,
    IDD_PROGRESS_STATUS = 313,
    IDD_DEBUG = 319,
    // The standard bar ids of the frame.
    AFX_IDW_TOOLBAR = 0xE800,
    AFX_IDW_STATUS_BAR = 0xE801,
};

// String-table entries of start-up.
enum StartupStringId {
    IDS_SOCKETS_INIT_FAILED = 104,
    IDS_OLE_INIT_FAILED = 105,
};

#pragma once

#include <QIcon>
#include <QList>

// The toolbar's 32 x 32 pictures, drawn by the program itself, by icon resource id.
enum ToolbarIconId {
    IDI_TB_EXIT = 314,
    IDI_TB_SYSTEM_SETTINGS = 315,
    IDI_TB_TRANSACTIONS = 316,
    IDI_TB_NAVIGATE_SET = 414,
    IDI_TB_SERVER_SET = 415,
    IDI_TB_ABOUT = 417,
    IDI_TB_BACKGROUND = 420,
    IDI_TB_HELP = 421,
    IDI_TB_NEW_DATABASE = 430,
    IDI_TB_COMPACT = 435,
    IDI_TB_SWITCH_VIEW = 444,
    IDI_TB_BACKUP = 445,
    IDI_TB_RIGHTS = 446,
    IDI_TB_SQL_WINDOW = 448,
    IDI_TB_DEBUG = 488,
    IDI_TB_AUTO_TRANSACTION = 499,
    IDI_TB_SMS = 508,
};

constexpr int ToolbarIconSize = 32;

// The picture with that id; a null icon for an id that is none of the above.
QIcon LoadToolbarIcon(int resourceId);

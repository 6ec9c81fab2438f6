#pragma once

#include <QIcon>

// Resources of the navigation panel designer.
enum NavigateResourceId {
    IDR_NAVIGATE_TOOLBAR = 270,
    IDR_NAVIGATE_LAYOUT_TOOLBAR = 371,
    IDI_PAGE_BUTTON = 269, // the icon a new page button starts with
    IDD_NAVIGATE_CANVAS = 268,
    IDR_NAVIGATE_DESIGNER = 204,
};

// Commands of the designer's two toolbars.
enum NavigateCommandId {
    ID_NAV_ALIGN_LEFT = 32805,
    ID_NAV_ALIGN_RIGHT = 32806,
    ID_NAV_ALIGN_TOP = 32807,
    ID_NAV_ALIGN_BOTTOM = 32808,
    ID_NAV_SPACE_ACROSS = 32809,
    ID_NAV_SPACE_DOWN = 32810,
    ID_NAV_SAME_WIDTH = 32811,
    ID_NAV_SAME_HEIGHT = 32812,
    ID_NAV_SAME_SIZE = 32813,
    ID_NAV_DELETE_ALL = 32837,
    ID_NAV_LABEL = 32853,
    ID_NAV_PICTURE = 32854,
    ID_NAV_PAGE_BUTTON = 32855,
    ID_NAV_DELETE_CURRENT = 32856,
    ID_NAV_SAVE = 32858,
    ID_NAV_PROPERTIES = 32859,
};

// The 32 x 32 picture of a designer command or of the page button icon 269,
// drawn by the program itself; null for any other id.
QIcon LoadNavigateIcon(int id);

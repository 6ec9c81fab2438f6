#pragma once

// The control kind of designs, factories and the whole system.
enum ControlTypeCode : int {
    CONTROL_NONE = -1,
    CONTROL_PANEL = 0,        // CMyLog
    CONTROL_STATIC = 1,       // CStaticCh
    CONTROL_GROUPBOX = 2,     // CGroupBox
    CONTROL_EDIT = 3,         // CEditCh
    CONTROL_RICHEDIT = 4,     // CRichEditCh
    CONTROL_CHECKBOX = 5,     // CCheckButton
    CONTROL_DROPDOWN = 6,     // CListBoxCh
    CONTROL_DATETIME = 7,     // CDateTimeCtrlCh
    CONTROL_GRID = 8,         // CGridCtrl
    CONTROL_PICTURE = 9,      // CPictureCh
    CONTROL_ATTACHMENT = 10,  // COleContainer
    CONTROL_RADIO = 11,       // CRadioBtn
    CONTROL_BUTTON = 12,      // CWBButton
    CONTROL_TABCTRL = 13,     // CCoolTabCtrl
    CONTROL_TABPAGE = 14,     // CTabCtrlTemplate
    CONTROL_CHART = 15,       // CChartView
    CONTROL_CHECKLIST = 20,   // CCheckListBoxCh
    CONTROL_TREE = 21,        // CTreeCtrlCh
    CONTROL_SELFLIST = 22,    // CSelfListCtrl
    CONTROL_FORM = 23,        // CSheetFormView
    CONTROL_MAP = 24,         // CDTHtmlView
    CONTROL_ICONBOARD = 25,   // CIconView
    CONTROL_HTML = 26,        // CObjectHtml
};

#pragma once

#include <QString>

// The properties a grid's design sets: the hosting panel's node and parameters,
// the paging and the rights of the design, and the strings of the design record
// (the query, the key, the companion panels and controls, the calculations, the
// tips of adding, editing and deleting, the operations and the messages).
// grid_design.h reads and writes them from and to the record.
struct GridDesignProperties {
    int NodeID = -1;         // the hosting panel's model node
    QString ParameterText;   // the hosting panel's parameter text
    int PageRecordCount = 30;
    int GridType = 0;
    int ROnly = 0;
    int NoAdd = 0;
    int NoDelete = 0;
    int LevelRelationDealWith = 1;
    int IsLevel = 0;
    int IsUniteSave = 0;
    int RefreshInterval = 0; // seconds; the designer's, not read here
    int LinkMode = 0;
    int RefreshMode = 0;     // 0 the current page, 1 paging on; the designer's, not read here
    int AllowDeleteKey = 0;
    // Where the designer's parameter window takes its values from (0 the parameter
    // window, 1 the working window). The design keeps it as a number in string 29
    // (empty reads 0); not read here.
    int ParamSource = 0;
    // How the designer shows the rows: 0 a table, 1 icons chosen by
    // CompareRegulation. The design keeps it as a number in string 30 (empty reads
    // 0).
    int DisplayMode = 0;

    QString ControlName;
    QString SQLText;
    QString DataList;
    QString DataKeyField;
    QString AutoField;
    QString AutoFieldRegulation;
    QString SumField;
    QString AvgField;
    QString RelationRegulation;
    QString DataShowDlgName;
    QString ParWndID;
    QString RecordCountName;
    QString RecordPageName;
    QString CurPageName;
    QString MastDataName;
    QString CompareField;
    QString TitleField;
    QString CompareRegulation;
    QString SqlVerify;
    QString BeforeDelTip = QStringLiteral("您真的要删除当前记录吗?");
    QString AfterDelSuccessTip = QStringLiteral("删除成功");
    QString AfterDelLossTip = QStringLiteral("删除失败");
    QString AfterAddSuccessTip = QStringLiteral("新增成功");
    QString AfterAddLostTip = QStringLiteral("新增失败");
    QString AfterEditSuccessTip = QStringLiteral("更新成功");
    QString AfterEditLostTip = QStringLiteral("更新失败");
    QString ShowFormat;
    QString AddDlgName;
    QString DesignString29; // the text ParamSource is kept in
    QString DesignString30; // the text DisplayMode is kept in
    QString DataLookDlgName;
    QString FixColOprateString;
    QString MessageQueue;
};

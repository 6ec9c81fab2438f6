// The whole path from "属性设置" on the goods grid to the saved design, the
// reopened designer and the running panel: the sheet's changes, the section
// page with master and detail, and the operations edited, stored and run. Both
// engines.
#include "grid_settings_fixture.h"
#include "support/event_wait.h"

#include "designer/grid/grid_companion_dialogs.h"

namespace vesk::test {
namespace {

CGridCtrl *RunningGrid(const CMyLog &panel)
{
    for (const KeyValueItem &item : panel.Controls)
        if (item.Name == QStringLiteral("货品表"))
            return dynamic_cast<CGridCtrl *>(item.Value.data());
    return nullptr;
}

TEST_P(GridSettingsTest, ChangesMadeInTheSheetAreSavedReopenedAndShownByTheRunningGrid)
{
    OpenGoodsPanel();
    // A design opened and saved unchanged keeps its bytes.
    {
        const QByteArray before = StoredBytes(kGoodsNode);
        CDlgView &view = *Open(kGoodsNode)->GetActiveView();
        ASSERT_TRUE(view.OnSaveDesign());
        EXPECT_EQ(StoredBytes(kGoodsNode), before);
    }

    CDlgView &view = *Open(kGoodsNode)->GetActiveView();
    {
        WhenModal<CSqlCalDlg> calculation([&](CSqlCalDlg &dialog) {
            dialog.NameEdit->setText(QStringLiteral("算金额"));
            dialog.StatementEdit->setPlainText(QStringLiteral("select 数量*单价 as 小计 from 货品 where ID=?ID"));
            LeaveEdit(dialog.StatementEdit);
            Choose(dialog.Moments, QStringLiteral("更新后"));
            Choose(dialog.Results, QStringLiteral("货品表"));
            // The grid's columns after the sheet is confirmed do not count yet:
            // the stored statement's are offered.
            for (int row = 0; row < dialog.Fields->GetItemCount(); ++row)
                if (dialog.Fields->GetItemText(row, 0) == QStringLiteral("数量"))
                    dialog.Fields->SetItemText(row, 1, QStringLiteral("小计"));
            dialog.OkButton()->click();
        });
        WhenModal<CGridPropertySet> user([&](CGridPropertySet &sheet) {
            auto *page = sheet.FindPage<CGridBaseSet>();
            page->SqlEdit->setPlainText(QStringLiteral("select ID,品名,数量,单价,金额 from 货品 order by ID"));
            LeaveEdit(page->SqlEdit);
            Choose(page->Keys, QStringLiteral("ID"));
            page->ParamSources->setCurrentIndex(1);
            page->RefreshIntervalEdit->setText(QStringLiteral("15"));
            page->RefreshModes->setCurrentIndex(1);
            Choose(page->EditWindows, QStringLiteral("货品编辑-121"));
            sheet.FindPage<CGridCalSet>()->Calculations->AddButton()->click();
            sheet.OkButton()->click();
        });
        ASSERT_NO_FATAL_FAILURE(OpenProperties(view, QStringLiteral("货品表")));
        ASSERT_EQ(user.Met(), 1);
        ASSERT_EQ(calculation.Met(), 1);
    }
    EXPECT_EQ(view.Modified, 1);
    boxes.clear();
    ASSERT_TRUE(view.OnSaveDesign());

    const auto stored = StoredDesign(kGoodsNode);
    ASSERT_NE(stored, nullptr);
    CDlgFile *record = nullptr;
    for (qsizetype i = 0; i < stored->Children.GetSize(); ++i)
        if (auto *child = dynamic_cast<CDlgFile *>(stored->Children.GetAt(i)); child && child->Name == QStringLiteral("货品表"))
            record = child;
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->String(2), QStringLiteral("select ID,品名,数量,单价,金额 from 货品 order by ID"));
    EXPECT_EQ(record->String(10), QStringLiteral("货品编辑-121"));
    EXPECT_EQ(record->String(29), QStringLiteral("1"));
    EXPECT_EQ(record->Integer(6), 15);
    EXPECT_EQ(record->Integer(9), 1);
    const auto rows = CalculationRows(QStringLiteral("货品表"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("SHIFT")), QStringLiteral("数量=小计"));
    EXPECT_EQ(rows[0].value(QStringLiteral("STIME")), QStringLiteral("7"));

    // Reopened: the sheet shows what was saved, the parameter source included; and
    // the unchanged design keeps its bytes again.
    {
        const QByteArray before = StoredBytes(kGoodsNode);
        CDlgView &again = *Open(kGoodsNode)->GetActiveView();
        CGridCtrl *grid = Grid(again, QStringLiteral("货品表"));
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->ParamSource, 1);
        auto sheet = Sheet(again, grid);
        auto *page = sheet->FindPage<CGridBaseSet>();
        EXPECT_EQ(page->ParamSources->currentText(), QStringLiteral("工作窗口"));
        EXPECT_EQ(page->RefreshModes->currentText(), QStringLiteral("滚动翻页"));
        EXPECT_EQ(page->EditWindows->currentText(), QStringLiteral("货品编辑-121"));
        EXPECT_EQ(Entries(page->Keys), (QStringList{"", "ID", "数量"}));
        EXPECT_EQ(sheet->FindPage<CGridCalSet>()->Calculations->List()->RowCount(), 1);
        sheet->CancelButton()->click();
        ASSERT_TRUE(again.OnSaveDesign());
        EXPECT_EQ(StoredBytes(kGoodsNode), before);
    }

    // The running grid shows the new statement's columns; an update of a row
    // written as the grid writes it runs the calculation into the row.
    const auto running = [] { return RunningPanel(); };
    const auto cellOf = &CellOf;
    {
        auto panel = running();
        auto *grid = RunningGrid(*panel);
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->SQLText, QStringLiteral("select ID,品名,数量,单价,金额 from 货品 order by ID"));
        QTRY_VERIFY_WITH_TIMEOUT(grid->GetRowCount() >= 3, vesk::test::kPatienceMs);
        QStringList headers;
        for (int col = 1; col < grid->GetColumnCount(); ++col)
            headers.append(grid->GetHeaderText(col));
        EXPECT_TRUE(headers.contains(QStringLiteral("单价")) && headers.contains(QStringLiteral("金额")))
            << qPrintable(headers.join(','));
        EXPECT_EQ(cellOf(grid, 1, QStringLiteral("品名")), QStringLiteral("铅笔"));
        grabToPng(panel.get(), Png("grid-settings-running"));
    }

    CSendData request;
    request.Command = RequestCommand::UpdateRow;
    request.TableName = QStringLiteral("货品");
    request.KeyField = QStringLiteral("ID");
    request.KeyValue = QStringLiteral("1");
    request.Number1 = kGoodsNode;
    request.FileName = QStringLiteral("货品表");
    request.XmlData = QStringLiteral("<Contents><ITEM KEY=\"数量\">6</ITEM></Contents>");
    CGetData reply;
    ASSERT_EQ(SubmitRequest(reply, request), 1);
    ASSERT_EQ(reply.Status, 1) << qPrintable(reply.Message);
    {
        auto panel = running();
        auto *grid = RunningGrid(*panel);
        ASSERT_NE(grid, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(grid->GetRowCount() >= 3, vesk::test::kPatienceMs);
        // 6 × 2.50 went into 数量 by the pair 数量=小计.
        EXPECT_EQ(cellOf(grid, 1, QStringLiteral("数量")).toDouble(), 15.0);
    }
}

// The section page: the binding controls follow "本表作为", the checks come in
// order with the grid unchanged after each, switching back to a master keeps the
// relation text, and what is written (display formats with empty cells, rights,
// messages) is saved, reopened equal and followed by the running grid.
// The record-count tool names its three controls in the grid itself: the sheet
// shows them chosen, its "确定" keeps them, the save stores them and the running
// grid fills the controls.
TEST_P(GridSettingsTest, RecordCountNamesPlacedByTheToolReachTheSheetTheSaveAndTheRunningGrid)
{
    CDlgView &view = OpenGoodsPanel();
    WhenModal<CInputGridRecord> names([](CInputGridRecord &dialog) {
        Choose(dialog.Grids, QStringLiteral("货品表"));
        dialog.RecordCountEdit->setText(QStringLiteral("共计"));
        dialog.PageCountEdit->setText(QStringLiteral("页数"));
        dialog.CurrentPageEdit->setText(QStringLiteral("本页"));
        dialog.OnOK();
    });
    dynamic_cast<CDlgFrame *>(view.window())->CommandAction(ID_TOOL_RECORD_COUNT)->trigger();
    Click(view, QPoint(10, 480));
    ASSERT_EQ(names.Met(), 1);
    ASSERT_NE(Control(view, QStringLiteral("本页")), nullptr);

    ASSERT_NO_FATAL_FAILURE(ConfirmInSheet(view, [](CGridPropertySet &sheet) {
        auto *page = sheet.FindPage<CGridBaseSet>();
        EXPECT_EQ(page->RecordCountControls->currentText(), QStringLiteral("共计"));
        EXPECT_EQ(page->PageCountControls->currentText(), QStringLiteral("页数"));
        EXPECT_EQ(page->CurrentPageControls->currentText(), QStringLiteral("本页"));
    }));
    ASSERT_TRUE(view.OnSaveDesign());
    const auto stored = StoredDesign(kGoodsNode);
    ASSERT_NE(stored, nullptr);
    const CDlgFile *grid = nullptr;
    for (int i = 0; i < stored->Children.GetSize(); ++i)
        if (stored->Child(i)->Name == QStringLiteral("货品表"))
            grid = stored->Child(i);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->Str12, QStringLiteral("共计"));
    EXPECT_EQ(grid->Str13, QStringLiteral("页数"));
    EXPECT_EQ(grid->Str14, QStringLiteral("本页"));

    auto panel = RunningPanel();
    EXPECT_EQ(panel->GetControlValue(QStringLiteral("共计")), QStringLiteral("2"));
    EXPECT_EQ(panel->GetControlValue(QStringLiteral("页数")), QStringLiteral("1"));
}

TEST_P(GridSettingsTest, SectionPageChecksWritesAndTheRunningGridFollows)
{
    CDlgView &view = OpenGoodsPanel([](CDlgFile &grid) {
        grid.String(27) = QStringLiteral("<ITEM><ITEM WIDTH=\"120\" PRECISION=\"\" DATEFORMAT=\"\">品名</ITEM>"
                                         "<ITEM WIDTH=\"9\" PRECISION=\"\" DATEFORMAT=\"\">已删除的列</ITEM></ITEM>");
    });
    CGridCtrl *grid = Grid(view, QStringLiteral("货品表"));
    ASSERT_NE(grid, nullptr);
    ConfirmInSheet(view, [&](CGridPropertySet &dialog) {
        CGridPropertySet *sheet = &dialog;
        auto *page = sheet->FindPage<CGridSection>();
        sheet->Tabs->setCurrentWidget(page);
        // A master: no master control or cascade; masters and panels with data offered.
        EXPECT_TRUE(page->MasterControls->isHidden());
        EXPECT_TRUE(page->Cascades->isHidden());
        EXPECT_EQ(page->RelationLabel->text(), QStringLiteral("从表绑定"));
        EXPECT_TRUE(page->CompareFields->isHidden());
        EXPECT_EQ(page->MasterControls->itemText(0), QString());
        EXPECT_GE(page->MasterControls->findText(QStringLiteral("货品表")), 1);
        EXPECT_LT(page->MasterControls->findText(QStringLiteral("明细表")), 0);
        // The formats of the statement's columns; the vanished column's is gone.
        EXPECT_EQ(page->Formats->ColumnNames(), (QStringList{"ID", "品名", "数量", "入库日期"}));
        EXPECT_EQ(page->Formats->GetItemText(1, 1), QStringLiteral("120"));
        grabToPng(sheet, Png("grid-settings-section"));

        page->GridTypes->setCurrentIndex(1);
        page->ShowBindingControls(1);
        EXPECT_FALSE(page->MasterControls->isHidden());
        EXPECT_EQ(page->RelationLabel->text(), QStringLiteral("主从关联"));
        page->DisplayModes->setCurrentIndex(1);
        page->ShowIconControls(1);
        EXPECT_FALSE(page->CompareFields->isHidden());
        grabToPng(sheet, Png("grid-settings-section-detail"));
        const std::vector<std::pair<std::function<void()>, QString>> steps{
            {[] {}, QStringLiteral("本表为从表,字段关联不能为空")},
            {[&] { page->RelationEdit->setPlainText(QStringLiteral("ID=ID")); },
             QStringLiteral("本表为从表,主表控件不能为空")},
            {[&] { Choose(page->MasterControls, QStringLiteral("货品表")); },
             QStringLiteral("本表显示方式为图标,比较字段不能为空")},
            {[&] { Choose(page->CompareFields, QStringLiteral("数量")); },
             QStringLiteral("本表显示方式为图标,标题字段不能为空")},
            {[&] { Choose(page->TitleFields, QStringLiteral("品名")); },
             QStringLiteral("本表显示方式为图标,比较规则不能为空")},
        };
        for (const auto &[act, message] : steps) {
            act();
            boxes.clear();
            sheet->OkButton()->click();
            ASSERT_EQ(boxes.count(), 1) << qPrintable(message);
            EXPECT_EQ(boxes.last().text, message);
            EXPECT_TRUE(sheet->isVisible());
            EXPECT_EQ(grid->GridType, 0);
            EXPECT_EQ(grid->CompareField, QString());
        }
        // Back to a master shown as a table: the relation text stays, the chosen
        // fields are written without their checks.
        page->GridTypes->setCurrentIndex(0);
        page->ShowBindingControls(0);
        EXPECT_EQ(page->RelationEdit->toPlainText(), QStringLiteral("ID=ID"));
        page->DisplayModes->setCurrentIndex(0);
        page->RelationEdit->clear();
        page->NoDeleteCheck->setChecked(true);
        page->ReadOnlyCheck->setChecked(true);
        page->DeleteKeyCheck->setChecked(true);
        page->Formats->SetItemText(3, 3, QStringLiteral("日期"));
        page->Formats->SetItemText(2, 2, QStringLiteral("2"));
        page->Messages->List()->AppendRow({QStringLiteral("记录数"), QStringLiteral("0"), QStringLiteral("9"),
                                           QString(), QString()});
    });
    if (HasFatalFailure())
        return;
    EXPECT_EQ(view.Modified, 1);
    EXPECT_EQ(grid->GridType, 0);
    EXPECT_EQ(grid->LinkMode, 0);
    EXPECT_EQ(grid->CompareField, QStringLiteral("数量"));
    EXPECT_EQ(grid->TitleField, QStringLiteral("品名"));
    EXPECT_EQ(grid->DisplayMode, 0);
    EXPECT_EQ((QList<int>{grid->ROnly, grid->NoAdd, grid->NoDelete, grid->IsLevel, grid->IsUniteSave,
                          grid->AllowDeleteKey}),
              (QList<int>{1, 0, 1, 0, 0, 1}));
    // Every row is an item, its empty cells as empty attributes.
    EXPECT_EQ(grid->ShowFormat.toStdString(),
              QStringLiteral("<ITEM>\r\n<ITEM WIDTH=\"\" PRECISION=\"\" DATEFORMAT=\"\">ID</ITEM>\r\n"
                             "<ITEM WIDTH=\"120\" PRECISION=\"\" DATEFORMAT=\"\">品名</ITEM>\r\n"
                             "<ITEM WIDTH=\"\" PRECISION=\"2\" DATEFORMAT=\"\">数量</ITEM>\r\n"
                             "<ITEM WIDTH=\"\" PRECISION=\"\" DATEFORMAT=\"日期\">入库日期</ITEM>\r\n</ITEM>\r\n")
                  .toStdString());
    EXPECT_EQ(MessageListForm().Read(grid->MessageQueue),
              (QList<QStringList>{{"记录数", "0", "9", "", ""}}));
    ASSERT_TRUE(view.OnSaveDesign());

    // Reopened equal; confirmed unchanged, the design keeps its bytes.
    {
        const QByteArray before = StoredBytes(kGoodsNode);
        CDlgView &again = *Open(kGoodsNode)->GetActiveView();
        WhenModal<CGridPropertySet> reopened([&](CGridPropertySet &sheet) {
            auto *page = sheet.FindPage<CGridSection>();
            EXPECT_EQ(page->GridTypes->currentIndex(), 0);
            EXPECT_EQ(page->CompareFields->currentText(), QStringLiteral("数量"));
            EXPECT_TRUE(page->ReadOnlyCheck->isChecked() && page->NoDeleteCheck->isChecked()
                        && page->DeleteKeyCheck->isChecked() && !page->NoAddCheck->isChecked());
            EXPECT_EQ(page->Formats->StoredText(), grid->ShowFormat);
            EXPECT_EQ(page->Messages->StoredText(), grid->MessageQueue);
            sheet.OkButton()->click();
        });
        ASSERT_NO_FATAL_FAILURE(OpenProperties(again, QStringLiteral("货品表")));
        ASSERT_EQ(reopened.Met(), 1);
        ASSERT_TRUE(again.OnSaveDesign());
        EXPECT_EQ(StoredBytes(kGoodsNode), before);
    }

    // The running grid: the width and the date format of the columns, and the
    // rights it enforces.
    auto panel = RunningPanel();
    CGridCtrl *running = RunningGrid(*panel);
    ASSERT_NE(running, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(running->GetRowCount() >= 3, vesk::test::kPatienceMs);
    int nameColumn = -1;
    for (int col = 1; col < running->GetColumnCount(); ++col)
        if (running->GetHeaderText(col) == QStringLiteral("品名"))
            nameColumn = col;
    EXPECT_EQ(running->GetColumnWidth(nameColumn), 120);
    EXPECT_EQ(CellOf(running, 1, QStringLiteral("入库日期")), QStringLiteral("2024-03-01"));
    EXPECT_EQ(running->ROnly, 1);
    EXPECT_EQ(running->NoDelete, 1);
    grabToPng(panel.get(), Png("grid-settings-section-running"));
}

// A detail grid written by the page is bound as one: its link mode follows.
TEST_P(GridSettingsTest, SectionPageMakesTheDataBindingFollowMasterAndDetail)
{
    CDlgView &view = OpenGoodsPanel();
    CGridCtrl *detail = Grid(view, QStringLiteral("明细表"));
    ASSERT_NE(detail, nullptr);
    detail->LinkMode = 0; // as older designs may hold it
    auto sheet = Sheet(view, detail);
    auto *page = sheet->FindPage<CGridSection>();
    EXPECT_FALSE(page->MasterControls->isHidden());
    page->RelationEdit->setPlainText(QStringLiteral("ID=ID"));
    Choose(page->MasterControls, QStringLiteral("货品表"));
    Choose(sheet->FindPage<CGridBaseSet>()->Keys, QStringLiteral("ID"));
    sheet->FindPage<CGridBaseSet>()->DataListEdit->setText(QStringLiteral("货品"));
    sheet->OkButton()->click();
    ASSERT_EQ(boxes.count(), 0) << qPrintable(boxes.last().text);
    EXPECT_EQ(detail->GridType, 1);
    EXPECT_EQ(detail->LinkMode, 1);
    EXPECT_EQ(detail->MastDataName, QStringLiteral("货品表"));
    EXPECT_EQ(detail->RelationRegulation, QStringLiteral("ID=ID"));
}

// The operation editor: its checks under "提示", verifications stored with the
// moment the grid checks (9) whatever the row held, empty lists as empty texts.
TEST_P(GridSettingsTest, OperationEditorChecksAndStoredForms)
{
    CGridOprateDlg dialog;
    dialog.show();
    EXPECT_EQ(dialog.Icons->count(), 9);
    const std::vector<std::pair<std::function<void()>, QString>> steps{
        {[] {}, QStringLiteral("提示信息不能为空")},
        {[&] { dialog.TipEdit->setText(QStringLiteral("加一")); }, QStringLiteral("图标没有选择")},
    };
    for (const auto &[act, message] : steps) {
        act();
        boxes.clear();
        dialog.OkButton()->click();
        EXPECT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, message);
        EXPECT_EQ(boxes.last().caption, QStringLiteral("提示"));
        EXPECT_TRUE(dialog.isVisible());
    }
    dialog.Icons->setCurrentIndex(3);
    boxes.clear();
    dialog.OkButton()->click();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(dialog.Operation.IMAGENUM, QStringLiteral("3"));
    EXPECT_EQ(dialog.Operation.VERIFY, QString());
    EXPECT_EQ(dialog.Operation.MESSAGE, QString());
    grabToPng(&dialog, Png("grid-operation"));

    // An operation opened again: its lists and icon; a verification the editor
    // showed at another moment is stored at 9; messages that do not read are
    // said so and kept.
    CGridOprateDlg again;
    again.Operations = {GridOperation{QStringLiteral("7"), QStringLiteral("审核"),
                                      QStringLiteral("<Contents><ITEM NAME=\"库存\" TIME=\"5\" TIPTYPE=\"0\" "
                                                     "TIPCONDITION=\"1\" TIPCONTENTS=\"不够\" ENGINE=\"1\">select 1</ITEM></Contents>"),
                                      QStringLiteral("update 货品 set 数量=0 where ID=?ID"), QString(), QString(),
                                      QStringLiteral("不可读的消息")}};
    again.Index = 0;
    boxes.clear();
    again.show();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("列表中保存的内容无法读取,将保持原样,不能在此修改!")});
    EXPECT_EQ(again.Icons->currentText(), QStringLiteral("7"));
    EXPECT_EQ(again.Verifications->List()->RowCount(), 1);
    EXPECT_EQ(again.Messages->List()->RowCount(), 0);
    again.OkButton()->click();
    EXPECT_EQ(again.Operation.VERIFY.toStdString(),
              QStringLiteral("<Contents>\r\n<ITEM NAME=\"库存\" TIME=\"9\" TIPTYPE=\"0\" TIPCONDITION=\"1\" "
                             "TIPCONTENTS=\"不够\" ENGINE=\"1\">select 1</ITEM>\r\n</Contents>\r\n")
                  .toStdString());
    EXPECT_EQ(again.Operation.MESSAGE, QStringLiteral("不可读的消息"));
}

// The modification page: operations added, edited and deleted on the page's
// copy; a cancelled sheet leaves the grid's operations and their text as they
// were; a confirmed one writes both (golden text), which is saved, reopened and
// run by the running grid. The auto-number check.
TEST_P(GridSettingsTest, ModificationPageWritesOperationsOnConfirmationAndTheRunningGridRunsThem)
{
    CDlgView &view = OpenGoodsPanel([](CDlgFile &grid) {
        grid.String(32) = QStringLiteral("<Contents><ITEM><IMAGENUM>1</IMAGENUM><IMAGETIP>旧</IMAGETIP></ITEM></Contents>");
    });
    CGridCtrl *grid = Grid(view, QStringLiteral("货品表"));
    ASSERT_NE(grid, nullptr);
    const QString oldText = grid->FixColOprateString;
    ASSERT_EQ(grid->Operations.size(), 1);

    const auto addOperation = [&](CGridModifySet *page, const QString &icon, const QString &tip, const QString &sql) {
        WhenModal<CGridOprateDlg> user([&](CGridOprateDlg &dialog) {
            Choose(dialog.Icons, icon);
            dialog.TipEdit->setText(tip);
            dialog.SqlEdit->setPlainText(sql);
            dialog.SuccessTipEdit->setText(QStringLiteral("已完成"));
            dialog.OkButton()->click();
        });
        page->OperationBox->AddButton()->click();
        EXPECT_EQ(user.Met(), 1);
    };

    // Added and deleted, then cancelled: the grid is as it was.
    {
        auto sheet = Sheet(view, grid);
        auto *page = sheet->FindPage<CGridModifySet>();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->OperationBox->List()->Row(0), (QStringList{"1", "旧"}));
        addOperation(page, QStringLiteral("2"), QStringLiteral("清零"), QStringLiteral("update 货品 set 数量=0"));
        page->OperationBox->List()->SetSelectionMark(0);
        page->OperationBox->DeleteButton()->click();
        EXPECT_EQ(page->OperationBox->List()->Row(0), (QStringList{"2", "清零"}));
        sheet->CancelButton()->click();
    }
    ASSERT_EQ(grid->Operations.size(), 1);
    EXPECT_EQ(grid->Operations[0].IMAGETIP, QStringLiteral("旧"));
    EXPECT_EQ(grid->FixColOprateString, oldText);

    // Confirmed.
    ConfirmInSheet(view, [&](CGridPropertySet &dialog) {
        CGridPropertySet *sheet = &dialog;
        auto *page = sheet->FindPage<CGridModifySet>();
        sheet->Tabs->setCurrentWidget(page);
        EXPECT_EQ(Entries(page->AutoFields), (QStringList{"", "品名"}));
        // An auto-number field needs its rule.
        Choose(page->AutoFields, QStringLiteral("品名"));
        boxes.clear();
        sheet->OkButton()->click();
        EXPECT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, QStringLiteral("您设置了自动编号字段,但未设置编号规则"));
        EXPECT_TRUE(sheet->isVisible());
        // The empty entry clears the field and keeps the rule as typed.
        page->AutoFields->setCurrentIndex(0);
        page->AutoRuleEdit->setPlainText(QStringLiteral("select max(ID)+1 from 货品"));
        page->BeforeDelEdit->setText(QStringLiteral("删掉吗?"));
        addOperation(page, QStringLiteral("4"), QStringLiteral("加一"),
                     QStringLiteral("update 货品 set 数量=数量+1 where ID=?ID"));
        page->OperationBox->List()->SetSelectionMark(0);
        WhenModal<CGridOprateDlg> edit([&](CGridOprateDlg &dialog) {
            EXPECT_EQ(dialog.TipEdit->text(), QStringLiteral("旧"));
            dialog.TipEdit->setText(QStringLiteral("改过"));
            dialog.OkButton()->click();
        });
        page->OperationBox->EditButton()->click();
        EXPECT_EQ(edit.Met(), 1);
        grabToPng(sheet, Png("grid-settings-modification"));
    });
    if (HasFatalFailure())
        return;
    EXPECT_EQ(grid->AutoField, QString());
    EXPECT_EQ(grid->AutoFieldRegulation, QStringLiteral("select max(ID)+1 from 货品"));
    EXPECT_EQ(grid->BeforeDelTip, QStringLiteral("删掉吗?"));
    ASSERT_EQ(grid->Operations.size(), 2);
    EXPECT_EQ(grid->FixColOprateString.toStdString(),
              QStringLiteral("<Contents>\r\n<ITEM>\r\n<IMAGENUM>1</IMAGENUM>\r\n<IMAGETIP>改过</IMAGETIP>\r\n<SQL/>\r\n"
                             "<SUCCESSTIP/>\r\n<FAILEDTIP/>\r\n<VERIFY/>\r\n<MESSAGE/>\r\n</ITEM>\r\n"
                             "<ITEM>\r\n<IMAGENUM>4</IMAGENUM>\r\n<IMAGETIP>加一</IMAGETIP>\r\n"
                             "<SQL>update 货品 set 数量=数量+1 where ID=?ID</SQL>\r\n<SUCCESSTIP>已完成</SUCCESSTIP>\r\n"
                             "<FAILEDTIP/>\r\n<VERIFY/>\r\n<MESSAGE/>\r\n</ITEM>\r\n</Contents>\r\n")
                  .toStdString());
    ASSERT_TRUE(view.OnSaveDesign());

    // Reopened: the page lists the saved operations.
    {
        CDlgView &again = *Open(kGoodsNode)->GetActiveView();
        CGridCtrl *reopened = Grid(again, QStringLiteral("货品表"));
        ASSERT_NE(reopened, nullptr);
        EXPECT_EQ(reopened->Operations, grid->Operations);
        auto sheet = Sheet(again, reopened);
        auto *page = sheet->FindPage<CGridModifySet>();
        EXPECT_EQ(page->OperationBox->List()->Row(1), (QStringList{"4", "加一"}));
        EXPECT_EQ(page->AutoRuleEdit->toPlainText(), QStringLiteral("select max(ID)+1 from 货品"));
        sheet->CancelButton()->click();
    }

    // The running grid runs the second operation on the first row.
    auto panel = RunningPanel();
    CGridCtrl *running = RunningGrid(*panel);
    ASSERT_NE(running, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(running->GetRowCount() >= 3, vesk::test::kPatienceMs);
    ASSERT_EQ(running->Operations.size(), 2);
    boxes.clear();
    EXPECT_EQ(running->RunOperation(1, 1), 1);
    EXPECT_TRUE(boxes.contains(QStringLiteral("已完成")));
    QList<ResultRow> rows;
    ASSERT_TRUE(QueryRows(QStringLiteral("select 数量 from 货品 where ID=1"), &rows));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("数量")).toInt(), 5);
    grabToPng(panel.get(), Png("grid-settings-operations-running"));
}

} // namespace
} // namespace vesk::test

// The Word export parameter editor on the customer panel's canvas: parameter trees
// read and written back equal (nesting, order, all six attributes, texts that need
// escaping), empty and broken texts, the depth cap, and a block edited as the user
// edits it (its source's fields from a grid, the panel or SQL, marks and bookmarks
// into FIELD, focus and split, adding and deleting blocks). Both engines.
#include "designer_fixture.h"

#include "support/grab_png.h"

#include "designer/editors/designer_list.h"
#include "designer/editors/out_word_par.h"

#include "grid/grid_ctrl.h"

#include "core/xml_doc.h"
#include "shell/tree_ctr.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QTest>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace vesk::test {
namespace {

// The block trees of a text; none when it does not parse.
std::vector<WordExportTree> Blocks(const QString &text)
{
    std::vector<WordExportTree> blocks;
    EXPECT_TRUE(ReadWordExportBlocks(text, &blocks)) << qPrintable(text);
    return blocks;
}

int Depth(const std::vector<WordExportTree> &blocks)
{
    int depth = 0;
    for (const WordExportTree &block : blocks)
        depth = std::max(depth, 1 + Depth(block.Children));
    return depth;
}

// The edit losing the focus, as when the user moves on.
void Leave(QWidget *edit)
{
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(edit, &out);
}

// Keys that type the text into an edit, as the user types it.
void KeyIn(QLineEdit *edit, const QString &text)
{
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, text, Qt::NoModifier);
}

// Typed over an edit's text by the user (the edit counts as changed), then left.
void Type(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    KeyIn(edit, text);
    Leave(edit);
}

QStringList Column(const CDesignerList *list, int column)
{
    QStringList cells;
    for (int row = 0; row < list->RowCount(); ++row)
        cells.append(list->Cell(row, column));
    return cells;
}

class WordExportParamsTest : public CustomerCanvasTest {
protected:
    std::unique_ptr<COutWordPar> Opened(const QString &parameter)
    {
        auto dialog = std::make_unique<COutWordPar>();
        dialog->Canvas = view;
        dialog->Parameter = parameter;
        dialog->show();
        return dialog;
    }

    // The text the editor writes for a parameter opened and confirmed unchanged.
    QString Rewritten(const QString &parameter)
    {
        auto dialog = Opened(parameter);
        dialog->OkButton()->click();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        return dialog->Parameter;
    }

    static QTreeWidgetItem *Root(const COutWordPar &dialog) { return dialog.Tree->topLevelItem(0); }

    // The field row of that name selected, as a click on it selects it.
    static void SelectField(COutWordPar &dialog, const QString &name)
    {
        const int row = int(Column(dialog.FieldList, 1).indexOf(name));
        ASSERT_GE(row, 0) << qPrintable(name);
        dialog.FieldList->SetSelectionMark(row);
    }
};

TEST_P(WordExportParamsTest, ParameterTreesAreWrittenBackEqual)
{
    const char *texts[] = {
        // Three levels, siblings at each, all six attributes, texts to escape.
        "<Word><GRID FIELD=\"客户名称:名称;电话\" CTRL=\"客户面板\" DOT=\"客户.dot\" Related=\"\" SPLIT=\"0\" FOCUS=\"1\">"
        "<GRID FIELD=\"ID\" CTRL=\"select ID from 客户 where 名称 like '%&lt;&amp;&gt;%'\" DOT=\"\" "
        "Related=\"ID=客户ID\" SPLIT=\"1\" FOCUS=\"0\"><GRID FIELD=\"a:&quot;b&quot;\" CTRL=\"联系人\" DOT=\"x\" "
        "Related=\"r\" SPLIT=\"1\" FOCUS=\"1\"/></GRID><GRID FIELD=\"\" CTRL=\"联系人\" DOT=\"\" Related=\"\" "
        "SPLIT=\"0\" FOCUS=\"0\"/></GRID><GRID FIELD=\"备注\" CTRL=\"客户面板\" DOT=\"二.dot\" Related=\"\" SPLIT=\"0\" "
        "FOCUS=\"0\"/></Word>",
        // The root's name is not looked at; missing attributes read as empty and 0.
        "<WORD><GRID CTRL='联系人' SPLIT='1'><GRID FIELD='电话'/></GRID></WORD>",
    };
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        // Confirmed unchanged, the parameter keeps its own text.
        EXPECT_EQ(Rewritten(QString::fromUtf8(text)), QString::fromUtf8(text));
        // Written from its blocks, it reads back as the same blocks, and is
        // written again the same.
        const QString written = WriteWordExportBlocks(Blocks(QString::fromUtf8(text)));
        EXPECT_EQ(Blocks(written), Blocks(QString::fromUtf8(text)));
        EXPECT_EQ(WriteWordExportBlocks(Blocks(written)), written);
    }

    // The form written after a change: root "Word", the attributes in their
    // order, integers in decimal.
    {
        auto dialog = Opened(QString::fromUtf8(texts[1]));
        dialog->Tree->setCurrentItem(Root(*dialog)->child(0));
        dialog->FocusCheck->click();
        dialog->OkButton()->click();
        EXPECT_EQ(dialog->Parameter,
                  QStringLiteral("<Word>\r\n<GRID FIELD=\"\" CTRL=\"联系人\" DOT=\"\" Related=\"\" SPLIT=\"1\" FOCUS=\"1\">\r\n"
                                 "<GRID FIELD=\"电话\" CTRL=\"\" DOT=\"\" Related=\"\" SPLIT=\"0\" FOCUS=\"0\"/>\r\n"
                                 "</GRID>\r\n</Word>\r\n"));
    }

    // The tree shows the nesting: "Grid" items under the root "Word".
    auto dialog = Opened(QString::fromUtf8(texts[0]));
    QTreeWidgetItem *root = Root(*dialog);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), QStringLiteral("Word"));
    EXPECT_EQ(root->data(0, Qt::UserRole).toInt(), -1);
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("Grid"));
    EXPECT_EQ(root->child(0)->childCount(), 2);
    EXPECT_EQ(root->child(0)->child(0)->childCount(), 1);
    grabToPng(dialog.get(), Png("word-parameters"));
}

// An empty parameter opens as the root alone and "确定" unchanged keeps it empty.
// One that does not read is said so and "确定" keeps it: taken for no blocks, the
// export would lose them all.
TEST_P(WordExportParamsTest, EmptyAndBrokenParametersOpenAsTheRootAlone)
{
    for (const QString &text : {QString(), QStringLiteral("<Word><GRID CTRL='联系人'>"), QStringLiteral("不是XML")}) {
        SCOPED_TRACE(qPrintable(text));
        boxes.clear();
        auto dialog = Opened(text);
        EXPECT_EQ(dialog->Tree->topLevelItemCount(), 1);
        EXPECT_EQ(Root(*dialog)->childCount(), 0);
        EXPECT_EQ(boxes.texts(), text.isEmpty() ? QStringList()
                                                : QStringList{QStringLiteral("导出参数无法读取,将保持原样,不能在此修改!")});
        // Nothing was read and nothing changed: what is stored stays.
        dialog->OkButton()->click();
        EXPECT_EQ(dialog->Parameter, text);
    }
    // Cancelled, the parameter stays as it was.
    auto dialog = Opened(QStringLiteral("不是XML"));
    dialog->CancelButton()->click();
    EXPECT_EQ(dialog->Parameter, QStringLiteral("不是XML"));
}

TEST_P(WordExportParamsTest, BlocksDeeperThanTheCapAreLeftOutWithAMessage)
{
    const auto nested = [](int levels) {
        QString text = QStringLiteral("<Word>");
        for (int i = 0; i < levels; ++i)
            text += QStringLiteral("<GRID CTRL=\"L%1\">").arg(i + 1);
        for (int i = 0; i < levels; ++i)
            text += QStringLiteral("</GRID>");
        return text + QStringLiteral("</Word>");
    };
    // Exactly as deep as the cap: all read, nothing said; no block is added
    // below the deepest, which would be left out when read again.
    EXPECT_EQ(Depth(Blocks(Rewritten(nested(kWordExportMaxDepth)))), kWordExportMaxDepth);
    EXPECT_EQ(boxes.count(), 0);
    {
        auto deepest = Opened(nested(kWordExportMaxDepth));
        QTreeWidgetItem *item = Root(*deepest);
        while (item->childCount() > 0)
            item = item->child(0);
        deepest->Tree->setCurrentItem(item);
        item->setSelected(true);
        deepest->OnAddChild();
        EXPECT_EQ(item->childCount(), 0);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("导出参数最多32层,不能再增加子节点")});
        item->parent()->setSelected(true);
        item->setSelected(false);
        deepest->OnAddChild();
        EXPECT_EQ(item->parent()->childCount(), 2);
        boxes.clear();
    }

    // Deeper: said; confirmed unchanged, the stored text keeps them.
    EXPECT_EQ(Rewritten(nested(kWordExportMaxDepth + 8)), nested(kWordExportMaxDepth + 8));
    boxes.clear();
    auto changed = Opened(nested(kWordExportMaxDepth + 8));
    changed->Tree->setCurrentItem(Root(*changed)->child(0));
    changed->FocusCheck->click();
    changed->OkButton()->click();
    const QString written = changed->Parameter;
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("导出参数的层次超过32层,更深的节点没有读入"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("提示"));
    const std::vector<WordExportTree> blocks = Blocks(written);
    EXPECT_EQ(Depth(blocks), kWordExportMaxDepth);
    const WordExportTree *deepest = &blocks[0];
    while (!deepest->Children.empty())
        deepest = &deepest->Children[0];
    EXPECT_EQ(deepest->Node.CTRL, QStringLiteral("L32"));
}

// Dragged with the mouse: a block released below the items goes under "Word",
// so "确定" writes it; "Word" itself is never dragged away.
TEST_P(WordExportParamsTest, DraggedBlocksStayUnderTheRoot)
{
    const QString parameter =
        QStringLiteral("<Word><GRID FIELD=\"\" CTRL=\"联系人\" DOT=\"\" Related=\"\" SPLIT=\"0\" FOCUS=\"0\">"
                       "<GRID FIELD=\"\" CTRL=\"客户面板\" DOT=\"\" Related=\"\" SPLIT=\"0\" FOCUS=\"0\"/></GRID></Word>");
    auto dialog = Opened(parameter);
    CTreeCtr *tree = dialog->Tree;
    tree->expandAll();
    QApplication::processEvents();
    const auto send = [&](QEvent::Type type, const QPoint &at, Qt::MouseButtons held) {
        QMouseEvent event(type, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &event);
    };
    const auto drag = [&](QTreeWidgetItem *from, const QPoint &to) {
        const QPoint start = tree->visualItemRect(from).center();
        send(QEvent::MouseButtonPress, start, Qt::LeftButton);
        QTest::qWait(80);
        send(QEvent::MouseMove, start + QPoint(0, 12), Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    };
    const QPoint below(tree->viewport()->width() / 2, tree->viewport()->height() - 4);
    const QPoint nearTheEdge(5, tree->viewport()->height() - 4);
    ASSERT_EQ(tree->itemAt(below), nullptr);

    // The nested block, released below the items and at the left edge.
    drag(Root(*dialog)->child(0)->child(0), below);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    ASSERT_EQ(Root(*dialog)->childCount(), 2);
    drag(Root(*dialog)->child(0), nearTheEdge);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    ASSERT_EQ(Root(*dialog)->childCount(), 2);
    // "Word" stays, whatever it is dragged onto.
    drag(Root(*dialog), tree->visualItemRect(Root(*dialog)->child(0)).center());
    drag(Root(*dialog), below);
    EXPECT_FALSE(tree->IsDragging());
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(Root(*dialog)->text(0), QStringLiteral("Word"));
    ASSERT_EQ(Root(*dialog)->childCount(), 2);

    dialog->OkButton()->click();
    const std::vector<WordExportTree> written = Blocks(dialog->Parameter);
    ASSERT_EQ(written.size(), 2u) << qPrintable(dialog->Parameter);
    EXPECT_EQ(written[0].Node.CTRL, QStringLiteral("客户面板"));
    EXPECT_EQ(written[1].Node.CTRL, QStringLiteral("联系人"));
    EXPECT_TRUE(written[0].Children.empty());
    EXPECT_TRUE(written[1].Children.empty());
}

TEST_P(WordExportParamsTest, TheMenuActsOnTheSelectedItemOnly)
{
    const QString parameter =
        QStringLiteral("<Word><GRID FIELD=\"\" CTRL=\"联系人\" DOT=\"\" Related=\"\" SPLIT=\"0\" FOCUS=\"0\">"
                       "<GRID FIELD=\"\" CTRL=\"客户面板\" DOT=\"\" Related=\"\" SPLIT=\"0\" FOCUS=\"0\"/></GRID></Word>");
    auto dialog = Opened(parameter);
    // Taking the keyboard focus, the tree makes the root current and selects nothing.
    ASSERT_TRUE(dialog->Tree->selectedItems().isEmpty());
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(dialog->Tree, &focusIn);
    ASSERT_EQ(dialog->Tree->currentItem(), Root(*dialog));
    dialog->OnDeleteNode();
    dialog->OnAddChild();
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("请选择要删除的节点"), QStringLiteral("请选择节点")}));
    ASSERT_EQ(dialog->Tree->topLevelItemCount(), 1);
    EXPECT_EQ(Root(*dialog)->childCount(), 1);
    dialog->OkButton()->click();
    EXPECT_EQ(Blocks(dialog->Parameter), Blocks(parameter));
}

TEST_P(WordExportParamsTest, ABlockIsEditedFromItsSourcesFields)
{
    auto *grid = dynamic_cast<CGridCtrl *>(Control(*view, QStringLiteral("联系人")));
    ASSERT_NE(grid, nullptr);
    grid->SQLText = QStringLiteral("select ID,客户名称,电话 from 客户 where 地区='?地区' and ID>?编号");

    auto dialog = Opened(QString());
    // The menu's commands without a selected item.
    dialog->Tree->setCurrentItem(nullptr);
    dialog->OnAddChild();
    dialog->OnDeleteNode();
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("请选择节点"), QStringLiteral("请选择要删除的节点")}));
    boxes.clear();

    // A block under the root; its source is the grid (typed with blanks around its
    // name, stored without), whose parameters are neutralised for the column query.
    dialog->Tree->setCurrentItem(Root(*dialog));
    dialog->OnAddChild();
    ASSERT_EQ(Root(*dialog)->childCount(), 1);
    QTreeWidgetItem *master = Root(*dialog)->child(0);
    dialog->Tree->setCurrentItem(master);
    Type(dialog->CtrlEdit, QStringLiteral("  联系人 "));
    EXPECT_EQ(Column(dialog->FieldList, 1), (QStringList{"ID", "客户名称", "电话"}));
    EXPECT_EQ(Column(dialog->FieldList, 0), (QStringList{"", "", ""}));

    SelectField(*dialog, QStringLiteral("客户名称"));
    dialog->FieldCheck->click();
    EXPECT_EQ(dialog->CurrentNode()->FIELD, QStringLiteral("客户名称"));
    Type(dialog->BookmarkEdit, QStringLiteral("名称"));
    EXPECT_EQ(dialog->CurrentNode()->FIELD, QStringLiteral("客户名称:名称"));
    // A bookmark typed and not yet left is stored when another field is selected.
    SelectField(*dialog, QStringLiteral("电话"));
    dialog->FieldCheck->click();
    KeyIn(dialog->BookmarkEdit, QStringLiteral("手机"));
    SelectField(*dialog, QStringLiteral("ID"));
    EXPECT_EQ(dialog->FieldNameEdit->text(), QStringLiteral("ID"));
    EXPECT_FALSE(dialog->FieldCheck->isChecked());
    EXPECT_EQ(dialog->CurrentNode()->FIELD, QStringLiteral("客户名称:名称;电话:手机"));
    Type(dialog->DotEdit, QStringLiteral("客户.dot"));
    Type(dialog->RelatedEdit, QStringLiteral("主键=ID"));
    dialog->FocusCheck->click();
    dialog->SplitRadio->click();
    EXPECT_EQ(dialog->CurrentNode()->FOCUS, 1);
    EXPECT_EQ(dialog->CurrentNode()->SPLIT, 1);

    // Two detail blocks: the panel's own statement, then an SQL statement.
    dialog->OnAddChild();
    dialog->OnAddChild();
    ASSERT_EQ(master->childCount(), 2);
    dialog->Tree->setCurrentItem(master->child(0));
    EXPECT_EQ(dialog->CtrlEdit->text(), QString());
    EXPECT_EQ(dialog->FieldList->RowCount(), 0);
    Type(dialog->CtrlEdit, QStringLiteral("客户面板"));
    EXPECT_EQ(Column(dialog->FieldList, 1),
              (QStringList{"ID", "客户名称", "电话", "客户类别", "地区", "建档日期", "备注", "余额"}));
    SelectField(*dialog, QStringLiteral("余额"));
    dialog->FieldCheck->click();
    dialog->Tree->setCurrentItem(master->child(1));
    Type(dialog->CtrlEdit, QStringLiteral("select 客户名称 as 名, 地区 from 客户"));
    EXPECT_EQ(Column(dialog->FieldList, 1), (QStringList{"名", "地区"}));
    // A grand-child under the second detail block, then that block deleted with it.
    dialog->OnAddChild();
    ASSERT_EQ(master->child(1)->childCount(), 1);
    dialog->OnDeleteNode();
    ASSERT_EQ(master->childCount(), 1);

    // Back on the master block: its choices show again.
    dialog->Tree->setCurrentItem(master);
    EXPECT_EQ(dialog->CtrlEdit->text(), QStringLiteral("联系人"));
    EXPECT_EQ(Column(dialog->FieldList, 0), (QStringList{"", "√", "√"}));
    EXPECT_EQ(Column(dialog->FieldList, 2), (QStringList{"", "名称", "手机"}));
    EXPECT_TRUE(dialog->FocusCheck->isChecked());
    EXPECT_TRUE(dialog->SplitRadio->isChecked());
    grabToPng(dialog.get(), Png("word-parameters-edited"));

    dialog->OkButton()->click();
    EXPECT_EQ(Blocks(dialog->Parameter),
              (std::vector<WordExportTree>{
                  {{QStringLiteral("联系人"), QStringLiteral("客户.dot"), QStringLiteral("客户名称:名称;电话:手机"),
                    QStringLiteral("主键=ID"), 1, 1, {}, {}},
                   {{{QStringLiteral("客户面板"), QString(), QStringLiteral("余额"), QString(), 0, 0, {}, {}}, {}}}}}));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_P(WordExportParamsTest, FieldsTheSourceNoLongerHasStayUntilTheBlocksFieldsChange)
{
    auto *grid = dynamic_cast<CGridCtrl *>(Control(*view, QStringLiteral("联系人")));
    ASSERT_NE(grid, nullptr);
    grid->SQLText = QStringLiteral("select 客户名称,电话 from 客户");
    auto dialog = Opened(QStringLiteral("<Word><GRID CTRL=\"联系人\" FIELD=\"旧字段:书签;客户名称;:冒号\"/>"
                                        "<GRID CTRL=\"没有的控件\" FIELD=\"甲;乙:丙\"/></Word>"));
    QTreeWidgetItem *known = Root(*dialog)->child(0);
    QTreeWidgetItem *unknown = Root(*dialog)->child(1);

    // A control that is not on the panel: no fields, its FIELD kept.
    dialog->Tree->setCurrentItem(unknown);
    EXPECT_EQ(dialog->FieldList->RowCount(), 0);
    dialog->FocusCheck->click();
    EXPECT_EQ(dialog->CurrentNode()->FIELD, QStringLiteral("甲;乙:丙"));

    dialog->Tree->setCurrentItem(known);
    EXPECT_EQ(Column(dialog->FieldList, 0), (QStringList{"√", ""}));
    EXPECT_EQ(dialog->CurrentNode()->FIELD, QStringLiteral("旧字段:书签;客户名称;:冒号"));
    // The first change of a mark rebuilds FIELD from the rows.
    SelectField(*dialog, QStringLiteral("电话"));
    dialog->FieldCheck->click();
    EXPECT_EQ(dialog->CurrentNode()->FIELD, QStringLiteral("客户名称;电话"));

    // A new source unmarks every row; FIELD keeps its text until a mark changes.
    grid->SQLText = QStringLiteral("select 电话,地区 from 客户");
    Type(dialog->CtrlEdit, QStringLiteral("select 电话,地区 from 客户"));
    EXPECT_EQ(Column(dialog->FieldList, 0), (QStringList{"", ""}));
    EXPECT_EQ(dialog->CurrentNode()->CTRL, QStringLiteral("select 电话,地区 from 客户"));
    EXPECT_EQ(dialog->CurrentNode()->FIELD, QStringLiteral("客户名称;电话"));
    SelectField(*dialog, QStringLiteral("地区"));
    dialog->FieldCheck->click();
    EXPECT_EQ(dialog->CurrentNode()->FIELD, QStringLiteral("地区"));
}

// What the export reads the editor reads: the focus switch in the spelling
// the export and the message hint give ("Focus"). What the editor does not
// show (other attributes, a "FieldSet") goes through a change untouched.
TEST_P(WordExportParamsTest, TheFocusSwitchAndWhatTheEditorDoesNotShowAreKept)
{
    const QString parameter = QStringLiteral(
        "<WORD><GRID FIELD='客户名称' CTRL='联系人' DOT='客户.dot' Focus='1' SPLIT='0' NOTE='a&amp;b'>"
        "<FieldSet><客户名称>?客户名称+'先生'</客户名称></FieldSet>"
        "<GRID FIELD='电话' CTRL='客户面板' Focus='0' SPLIT='1'/></GRID></WORD>");
    auto dialog = Opened(parameter);
    QTreeWidgetItem *master = Root(*dialog)->child(0);
    dialog->Tree->setCurrentItem(master);
    EXPECT_TRUE(dialog->FocusCheck->isChecked());
    dialog->OkButton()->click();
    EXPECT_EQ(dialog->Parameter, parameter);

    dialog = Opened(parameter);
    dialog->Tree->setCurrentItem(Root(*dialog)->child(0));
    Type(dialog->DotEdit, QStringLiteral("新.dot"));
    dialog->OkButton()->click();
    std::vector<WordExportTree> blocks = Blocks(dialog->Parameter);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].Node.DOT, QStringLiteral("新.dot"));
    EXPECT_EQ(blocks[0].Node.FOCUS, 1);
    ASSERT_EQ(blocks[0].Children.size(), 1u);
    EXPECT_EQ(blocks[0].Children[0].Node.CTRL, QStringLiteral("客户面板"));
    EXPECT_EQ(blocks[0].Children[0].Node.SPLIT, 1);
    // The export reads the written text as it read the stored one; the rest
    // is there as it was.
    CXmlDoc written(dialog->Parameter);
    ASSERT_TRUE(written.FindElement() && written.FindChildElement(QStringLiteral("GRID")))
        << qPrintable(dialog->Parameter);
    EXPECT_EQ(written.GetChildAttribute(QStringLiteral("FOCUS")), QStringLiteral("1"));
    EXPECT_EQ(written.GetChildAttribute(QStringLiteral("NOTE")), QStringLiteral("a&b"));
    written.EnterElement();
    ASSERT_TRUE(written.FindChildElement(QStringLiteral("FieldSet"))) << qPrintable(dialog->Parameter);
    written.EnterElement();
    ASSERT_TRUE(written.FindChildElement(QStringLiteral("客户名称")));
    EXPECT_EQ(written.GetChildText(), QStringLiteral("?客户名称+'先生'"));
    EXPECT_EQ(boxes.count(), 0);
}

} // namespace

VESK_DATABASE_TEST_SUITE(WordExportParamsTest);

} // namespace vesk::test

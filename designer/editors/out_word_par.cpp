/*
 * Edits a Word-export parameter, an XML text whose nested "GRID" elements form a tree of blocks.
 * ReadWordExportBlocks parses the text into WordExportTree values down to kWordExportMaxDepth
 * levels, keeping attributes and child elements the editor does not show. WriteWordExportBlocks
 * writes the blocks under a "Word" element and splices those kept elements back in. COutWordPar
 * shows each block as a tree item whose UserRole holds an index into nodes_, and the right-hand
 * fields edit the node of the current item. Typed edits are stored on focus-out, guarded by the
 * *Changed_ flags, and checks and radios are stored on click. OnOK rebuilds the blocks from the
 * items and rewrites Parameter only when they differ from what was read.
 */
#include "designer/editors/out_word_par.h"

#include "designer/design_columns.h"
#include "designer/dlg_view.h"
#include "designer/editors/designer_list.h"

#include "runtime/control_type_code.h"
#include "runtime/panel_grid.h"

#include "core/xml_doc.h"
#include "data/data_dialog.h"
#include "platform/control_id.h"
#include "platform/message_box.h"
#include "shell/tree_ctr.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Text of the mark cell for a field chosen for export.
const QString kMark = QStringLiteral("√");
// Column indices of FieldList: the mark, the field name and the bookmark.
enum FieldColumn : int { MarkColumn = 0, NameColumn = 1, BookmarkColumn = 2 };

// The attributes of a block the editor shows; "Focus" is the export's own
// spelling of "FOCUS".
const QStringList kShownAttributes{QStringLiteral("CTRL"),    QStringLiteral("FIELD"), QStringLiteral("DOT"),
                                   QStringLiteral("Related"), QStringLiteral("FOCUS"), QStringLiteral("Focus"),
                                   QStringLiteral("SPLIT")};

// The attributes of an element's start tag, in order, their values as they read.
QList<QPair<QString, QString>> StartTagAttributes(const CXmlDoc &doc, int pos)
{
    // Matches a blank, an attribute name, "=", and a value in double quotes (group 2) or single
    // quotes (group 3); an unquoted value is not matched.
    static const QRegularExpression attribute(QStringLiteral("\\s([^\\s=/>]+)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')"));
    const ElementEntry &entry = doc.GetEntry(pos);
    // Only the start tag's own text is searched, so attributes of child elements are never picked
    // up.
    const QString tag = doc.GetDocText().mid(entry.start, entry.startTagLength);
    QList<QPair<QString, QString>> attributes;
    for (auto it = attribute.globalMatch(tag); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString value = match.capturedStart(2) >= 0 ? match.captured(2) : match.captured(3);
        // Entities in the value are unescaped; WriteBlocks hands the plain text back to
        // SetChildAttribute.
        attributes.append({match.captured(1), CXmlDoc::UnescapeText(value)});
    }
    return attributes;
}

// What a block's element holds that the editor does not show: its other
// attributes and the markup of its child elements other than "GRID".
void ReadOtherContent(const CXmlDoc &doc, int pos, WordExportNode &node)
{
    for (const auto &[name, value] : StartTagAttributes(doc, pos))
        if (!kShownAttributes.contains(name))
            node.OtherAttributes.append({name, value});
    // Walks the element's children by their sibling links and stops at an index that is not above
    // 0.
    for (int child = doc.GetEntry(pos).firstChild; child > 0; child = doc.GetEntry(child).nextSibling) {
        const ElementEntry &entry = doc.GetEntry(child);
        // "GRID" children become blocks through ReadBlocks; every other child's markup is kept
        // verbatim, tags included.
        if (doc.TagNameAt(child) != u"GRID")
            node.OtherElements.append(doc.GetDocText().mid(entry.start, entry.length));
    }
}

// The "GRID" children of the document's current element, each with its own below
// it, down to `depth` levels.
void ReadBlocks(CXmlDoc &doc, int depth, std::vector<WordExportTree> &blocks, bool &truncated)
{
    // Loops over the "GRID" children found under the current element.
    while (doc.FindChildElement(QStringLiteral("GRID"))) {
        // Top blocks are at depth 0, so levels 0 to kWordExportMaxDepth - 1 are read. At the limit
        // this block and its remaining siblings are skipped, and the flag is raised.
        if (depth >= kWordExportMaxDepth) {
            truncated = true;
            return;
        }
        WordExportTree block;
        block.Node.CTRL = doc.GetChildAttribute(QStringLiteral("CTRL"));
        block.Node.FIELD = doc.GetChildAttribute(QStringLiteral("FIELD"));
        block.Node.DOT = doc.GetChildAttribute(QStringLiteral("DOT"));
        block.Node.Related = doc.GetChildAttribute(QStringLiteral("Related"));
        // The export reads "Focus" first (the spelling its hint gives), then "FOCUS".
        QString focus = doc.GetChildAttribute(QStringLiteral("Focus"));
        if (focus.isEmpty())
            focus = doc.GetChildAttribute(QStringLiteral("FOCUS"));
        // trimmed().toInt() turns a missing or non-numeric value into 0.
        block.Node.FOCUS = focus.trimmed().toInt();
        block.Node.SPLIT = doc.GetChildAttribute(QStringLiteral("SPLIT")).trimmed().toInt();
        // ChildPos is the position of the "GRID" child just found, so the unshown content is read
        // from that element.
        ReadOtherContent(doc, doc.ChildPos(), block.Node);
        // Entering the child and leaving it again brackets the recursion, so the loop goes on
        // among the siblings at this level.
        doc.EnterElement();
        ReadBlocks(doc, depth + 1, block.Children, truncated);
        doc.LeaveElement();
        blocks.push_back(std::move(block));
    }
}

// Writes the blocks; notes where each block that holds other elements stands.
void WriteBlocks(CXmlDoc &doc, const std::vector<WordExportTree> &blocks,
                 QList<QPair<int, const WordExportNode *>> &withElements)
{
    // Attributes are written in a fixed order. SPLIT and FOCUS are always written as integers, and
    // FOCUS uses the upper-case spelling even when the block was read from "Focus".
    for (const WordExportTree &block : blocks) {
        doc.AddChildElement(QStringLiteral("GRID"));
        doc.SetChildAttribute(QStringLiteral("FIELD"), block.Node.FIELD);
        doc.SetChildAttribute(QStringLiteral("CTRL"), block.Node.CTRL);
        doc.SetChildAttribute(QStringLiteral("DOT"), block.Node.DOT);
        doc.SetChildAttribute(QStringLiteral("Related"), block.Node.Related);
        doc.SetChildAttributeInt(QStringLiteral("SPLIT"), block.Node.SPLIT);
        doc.SetChildAttributeInt(QStringLiteral("FOCUS"), block.Node.FOCUS);
        for (const auto &[name, value] : block.Node.OtherAttributes)
            doc.SetChildAttribute(name, value);
        // Records the element's position and a pointer to the caller's node; both are used only
        // before WriteWordExportBlocks returns.
        if (!block.Node.OtherElements.isEmpty())
            withElements.append({doc.ChildPos(), &block.Node});
        // A block without children is not entered, so its element stays empty.
        if (!block.Children.empty()) {
            doc.EnterElement();
            WriteBlocks(doc, block.Children, withElements);
            doc.LeaveElement();
        }
    }
}

QLabel *Label(const QString &text, QWidget *parent)
{
    return new QLabel(text, parent);
}

} // namespace

// The output is cleared first. False when the text does not parse or holds no element; the root
// element's name is not checked. `truncated` may be null.
bool ReadWordExportBlocks(const QString &text, std::vector<WordExportTree> *blocks, bool *truncated)
{
    blocks->clear();
    bool deeper = false;
    CXmlDoc doc;
    if (!doc.SetDocText(text) || !doc.FindElement())
        return false;
    ReadBlocks(doc, 0, *blocks, deeper);
    if (truncated)
        *truncated = deeper;
    return true;
}

QString WriteWordExportBlocks(const std::vector<WordExportTree> &blocks)
{
    CXmlDoc doc;
    // The root element is always "Word"; the blocks are written as its children.
    doc.AddSiblingElement(QStringLiteral("Word"));
    QList<QPair<int, const WordExportNode *>> withElements;
    WriteBlocks(doc, blocks, withElements);
    // The other elements go in as they were read, first inside their block;
    // from the last block back, so that the places of those before stay.
    QString text = doc.GetDocText();
    for (auto it = withElements.crbegin(); it != withElements.crend(); ++it) {
        const ElementEntry &entry = doc.GetEntry(it->first);
        // The kept elements go in one per line, starting on a new line after the start tag.
        const QString inside = QStringLiteral("\r\n") + it->second->OtherElements.join(QStringLiteral("\r\n"));
        const int tagEnd = entry.start + entry.startTagLength;
        // An element without an end tag was written self-closed: its last two characters ("/>")
        // are replaced by ">", the kept elements and a closing "</GRID>". Otherwise they are
        // inserted right after the start tag.
        if (entry.endTagLength == 0)
            text.replace(tagEnd - 2, 2, QStringLiteral(">") + inside + QStringLiteral("\r\n</GRID>"));
        else
            text.insert(tagEnd, inside);
    }
    return text;
}

COutWordPar::COutWordPar(QWidget *parent)
    : CDesignerDialog(parent)
    , Tree(new CTreeCtr(this))
    , TreeMenu(new QMenu(this))
    , CtrlEdit(new QLineEdit(this))
    , DotEdit(new QLineEdit(this))
    , RelatedEdit(new QLineEdit(this))
    , FieldList(new CDesignerList(this))
    , FieldCheck(new QCheckBox(this))
    , FieldNameEdit(new QLineEdit(this))
    , BookmarkEdit(new QLineEdit(this))
    , FocusCheck(new QCheckBox(QStringLiteral("导出焦点行"), this))
    , FillRadio(new QRadioButton(QStringLiteral("填充"), this))
    , SplitRadio(new QRadioButton(QStringLiteral("拆分"), this))
{
    setWindowTitle(QStringLiteral("OutWord参数设置"));
    Tree->setMinimumWidth(170);
    Tree->Menu = TreeMenu;
    QAction *add = TreeMenu->addAction(QStringLiteral("增加子节点"));
    QAction *remove = TreeMenu->addAction(QStringLiteral("删除节点"));
    QAction *edit = TreeMenu->addAction(QStringLiteral("编辑节点"));
    add->setData(int(ID_ADD_CHILD));
    remove->setData(int(ID_DELETE_NODE));
    // The edit action has no handler connected; only adding and deleting act.
    edit->setData(int(ID_EDIT_NODE)); // nothing to do here
    connect(add, &QAction::triggered, this, [this] { OnAddChild(); });
    connect(remove, &QAction::triggered, this, [this] { OnDeleteNode(); });

    FieldList->SetColumns({{QStringLiteral("勾选"), 20}, {QStringLiteral("导出字段"), 130}, {QStringLiteral("书签"), 130}});
    FieldNameEdit->setReadOnly(true);

    auto *blockFields = new QGridLayout;
    blockFields->addWidget(Label(QStringLiteral("控件名称或SQL"), this), 0, 0);
    blockFields->addWidget(CtrlEdit, 0, 1);
    blockFields->addWidget(Label(QStringLiteral("Dot模板"), this), 1, 0);
    blockFields->addWidget(DotEdit, 1, 1);
    blockFields->addWidget(Label(QStringLiteral("主从关系"), this), 2, 0);
    blockFields->addWidget(RelatedEdit, 2, 1);

    auto *fieldRow = new QHBoxLayout;
    fieldRow->addWidget(FieldCheck);
    fieldRow->addWidget(FieldNameEdit, 1);
    fieldRow->addWidget(BookmarkEdit, 1);

    auto *how = new QGroupBox(QStringLiteral("导出方式"), this);
    auto *howRow = new QHBoxLayout(how);
    howRow->addWidget(FillRadio);
    howRow->addWidget(SplitRadio);
    auto *optionRow = new QHBoxLayout;
    optionRow->addWidget(FocusCheck);
    optionRow->addWidget(how, 1);

    auto *right = new QVBoxLayout;
    right->addLayout(blockFields);
    right->addWidget(FieldList, 1);
    right->addLayout(fieldRow);
    right->addLayout(optionRow);

    auto *body = new QHBoxLayout;
    body->addWidget(Tree);
    body->addLayout(right, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    AddOkCancel(layout);
    resize(620, 440);

    connect(Tree, &QTreeWidget::currentItemChanged, this, [this] { OnTreeSelChanged(); });
    Tree->DropParentWhenNone = [this] { return root_; };
    // textEdited fires only on user edits and not on setText, so each flag means the user typed
    // something since the node was shown.
    connect(CtrlEdit, &QLineEdit::textEdited, this, [this] { ctrlChanged_ = true; });
    connect(DotEdit, &QLineEdit::textEdited, this, [this] { dotChanged_ = true; });
    connect(RelatedEdit, &QLineEdit::textEdited, this, [this] { relatedChanged_ = true; });
    connect(BookmarkEdit, &QLineEdit::textEdited, this, [this] { bookmarkChanged_ = true; });
    // The filter delivers FocusOut from these four edits, which is when their text is stored into
    // the node.
    for (QLineEdit *edit : {CtrlEdit, DotEdit, RelatedEdit, BookmarkEdit})
        edit->installEventFilter(this);
    connect(FocusCheck, &QCheckBox::clicked, this, [this] { OnFocusClicked(); });
    connect(FillRadio, &QRadioButton::clicked, this, [this] { OnSplitClicked(0); });
    connect(SplitRadio, &QRadioButton::clicked, this, [this] { OnSplitClicked(1); });
    connect(FieldCheck, &QCheckBox::clicked, this, [this] { OnFieldCheckClicked(); });
    // A null current item, as when the list is cleared, is ignored.
    connect(FieldList, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (item)
            OnFieldRowSelected(FieldList->indexOfTopLevelItem(item));
    });
}

bool COutWordPar::eventFilter(QObject *watched, QEvent *event)
{
    // Focus-out of any of the four edits runs its store step; the event itself is passed on
    // unchanged.
    if (event->type() == QEvent::FocusOut) {
        if (watched == CtrlEdit)
            OnCtrlKillFocus();
        else if (watched == DotEdit)
            OnDotKillFocus();
        else if (watched == RelatedEdit)
            OnRelatedKillFocus();
        else if (watched == BookmarkEdit)
            OnBookmarkKillFocus();
    }
    return CDesignerDialog::eventFilter(watched, event);
}

void COutWordPar::OnInitDialog()
{
    // Blocked so that clearing the tree and adding the items does not run OnTreeSelChanged during
    // the build.
    const QSignalBlocker blockTree(Tree);
    FieldList->RemoveAllRows();
    Tree->clear();
    nodes_.clear();
    current_ = -1;
    root_ = new QTreeWidgetItem(Tree, {QStringLiteral("Word")});
    // -1 in UserRole makes CurrentNode null for the root, so its fields edit nothing.
    root_->setData(0, Qt::UserRole, -1);
    // Only what stands under "Word" is written: it stays where it is, and a
    // block dropped below the items goes under it.
    root_->setFlags(root_->flags() & ~Qt::ItemIsDragEnabled);
    read_.clear();
    bool truncated = false;
    // An empty parameter counts as read, with no blocks.
    parameterRead_ = Parameter.isEmpty() || ReadWordExportBlocks(Parameter, &read_, &truncated);
    if (!parameterRead_) {
        // Taken for no blocks, "确定" would write an empty export over it.
        Tree->setEnabled(false);
        platform::messageBox(this, QStringLiteral("导出参数无法读取,将保持原样,不能在此修改!"), QStringLiteral("警告"),
                             platform::MB_OK | platform::MB_ICONWARNING);
    } else if (!Parameter.isEmpty()) {
        // read_ keeps the blocks as they were read, for the comparison in OnOK.
        AddBlocks(root_, read_);
        if (truncated)
            ShowNotice(this, QStringLiteral("导出参数的层次超过%1层,更深的节点没有读入").arg(kWordExportMaxDepth));
    }
    Tree->expandAll();
}

QTreeWidgetItem *COutWordPar::AddBlockItem(QTreeWidgetItem *parent, const WordExportNode &node)
{
    // nodes_ only grows, since deleted items leave their nodes behind, so the index stored in each
    // item stays valid.
    nodes_.push_back(node);
    auto *item = new QTreeWidgetItem(parent, {QStringLiteral("Grid")});
    item->setData(0, Qt::UserRole, int(nodes_.size() - 1));
    return item;
}

void COutWordPar::AddBlocks(QTreeWidgetItem *parent, const std::vector<WordExportTree> &blocks)
{
    // Depth-first, so items keep the order of the blocks they came from.
    for (const WordExportTree &block : blocks)
        AddBlocks(AddBlockItem(parent, block.Node), block.Children);
}

// Rebuilds the blocks from the items as they stand now, so added, deleted and dragged items all
// count. Items whose index falls outside nodes_ are skipped, and a null item, such as a deleted
// root, gives no blocks.
std::vector<WordExportTree> COutWordPar::BlocksUnder(const QTreeWidgetItem *item) const
{
    std::vector<WordExportTree> blocks;
    for (int i = 0; item && i < item->childCount(); ++i) {
        const QTreeWidgetItem *child = item->child(i);
        const int index = child->data(0, Qt::UserRole).toInt();
        if (index < 0 || index >= int(nodes_.size()))
            continue;
        blocks.push_back({nodes_[size_t(index)], BlocksUnder(child)});
    }
    return blocks;
}

void COutWordPar::OnOK()
{
    // Unchanged, the parameter keeps its own text: its spelling, its layout
    // and blocks too deep to be read. One that could not be read is kept as it is.
    if (parameterRead_) {
        const std::vector<WordExportTree> blocks = BlocksUnder(root_);
        // Unchanged blocks leave the text as it was; after the root is deleted, the empty list
        // differs from any non-empty read.
        if (blocks != read_)
            Parameter = WriteWordExportBlocks(blocks);
    }
    accept();
}

WordExportNode *COutWordPar::CurrentNode()
{
    // Null for the root (-1), for no item, and for an index outside nodes_.
    return current_ >= 0 && current_ < int(nodes_.size()) ? &nodes_[size_t(current_)] : nullptr;
}

void COutWordPar::OnTreeSelChanged()
{
    QTreeWidgetItem *item = Tree->currentItem();
    current_ = item ? item->data(0, Qt::UserRole).toInt() : -1;
    // The flags belonged to the node shown before; the texts set below do not raise them again.
    ctrlChanged_ = dotChanged_ = relatedChanged_ = false;
    const WordExportNode *node = CurrentNode();
    // With no block selected, the fields show a default-constructed node.
    const WordExportNode none;
    const WordExportNode &shown = node ? *node : none;
    CtrlEdit->setText(shown.CTRL);
    DotEdit->setText(shown.DOT);
    RelatedEdit->setText(shown.Related);
    FocusCheck->setChecked(shown.FOCUS != 0);
    FillRadio->setChecked(shown.SPLIT == 0);
    SplitRadio->setChecked(shown.SPLIT != 0);
    // Rebuilding the list from this node's CTRL also clears the field row editors and the pending
    // bookmark flag.
    RebuildFieldList(shown.CTRL);
    ShowFieldMarks(shown.FIELD);
}

QTreeWidgetItem *COutWordPar::MarkedItem() const
{
    // Uses the selection rather than the current item; with several items selected, the first one
    // counts.
    const QList<QTreeWidgetItem *> selected = Tree->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

void COutWordPar::OnAddChild()
{
    QTreeWidgetItem *item = MarkedItem();
    if (!item) {
        ShowNotice(this, QStringLiteral("请选择节点"));
        return;
    }
    // A block deeper than the parameter is read to would be left out when it
    // is opened again.
    int level = 1;
    for (const QTreeWidgetItem *above = item; above->parent(); above = above->parent())
        ++level;
    if (level > kWordExportMaxDepth) {
        ShowNotice(this, QStringLiteral("导出参数最多%1层,不能再增加子节点").arg(kWordExportMaxDepth));
        return;
    }
    // The new block starts from a default node; it is not made current.
    AddBlockItem(item, WordExportNode());
    item->setExpanded(true);
}

void COutWordPar::OnDeleteNode()
{
    QTreeWidgetItem *item = MarkedItem();
    if (!item) {
        ShowNotice(this, QStringLiteral("请选择要删除的节点"));
        return;
    }
    // The blocks of the removed items stay in the array, but no item names them.
    if (item == root_)
        root_ = nullptr;
    delete item;
}

QString COutWordPar::StatementOf(const QString &ctrl) const
{
    // A blank after the first character: an SQL statement (a control's name has none).
    for (qsizetype i = 1; i < ctrl.size(); ++i)
        if (ctrl[i].isSpace())
            return ctrl;
    // The control is found by exact name. A panel gives the panel's SQL, and a grid gives its
    // query source's SQL; other kinds, or no match, give an empty statement.
    for (const KeyValueItem &item : CanvasControls(Canvas)) {
        if (!item.Value || item.Name != ctrl)
            continue;
        switch (GetControlTypeCode(item.Value.data())) {
        case CONTROL_PANEL:
            return Canvas->Panel ? Canvas->Panel->SQLText : QString();
        case CONTROL_GRID:
            if (const auto *grid = dynamic_cast<const PanelGrid *>(item.Value.data()))
                return grid->QuerySource().SQLText;
            return QString();
        default:
            return QString();
        }
    }
    return QString();
}

void COutWordPar::RebuildFieldList(const QString &ctrl)
{
    // Blocked so that removing and adding rows does not run OnFieldRowSelected.
    const QSignalBlocker blockList(FieldList);
    FieldList->RemoveAllRows();
    FieldCheck->setChecked(false);
    FieldNameEdit->clear();
    BookmarkEdit->clear();
    bookmarkChanged_ = false;
    const QString statement = StatementOf(ctrl.trimmed());
    if (statement.isEmpty())
        return;
    // Each column of the statement's query becomes an unmarked row with an empty bookmark.
    for (const DesignColumn &column : RequestQueryColumns(statement))
        FieldList->AppendRow({QString(), column.Name, QString()});
}

int COutWordPar::RowOfField(const QString &name) const
{
    // Returns the first row whose name matches exactly, or -1 when none does.
    for (int row = 0; row < FieldList->RowCount(); ++row)
        if (FieldList->Cell(row, NameColumn) == name)
            return row;
    return -1;
}

void COutWordPar::ShowFieldMarks(const QString &field)
{
    // FIELD reads "name:bookmark;name". For example, "Name:B1;Age" marks the Name row with
    // bookmark B1 and marks Age with an empty bookmark. Entries naming no row are not shown, and
    // the next RebuildFieldText, which rewrites FIELD from the rows alone, leaves them out.
    for (const QString &entry : field.split(u';')) {
        // A ":" as the first character belongs to the name.
        const qsizetype colon = entry.indexOf(u':', 1);
        const QString name = colon > 0 ? entry.left(colon) : entry;
        const int row = name.isEmpty() ? -1 : RowOfField(name);
        if (row < 0)
            continue;
        QStringList cells = FieldList->Row(row);
        cells[MarkColumn] = kMark;
        cells[BookmarkColumn] = colon > 0 ? entry.mid(colon + 1) : QString();
        FieldList->SetRow(row, cells);
    }
}

// The inverse of ShowFieldMarks: marked rows in list order, with ":bookmark" added only when the
// bookmark is not empty.
void COutWordPar::RebuildFieldText()
{
    WordExportNode *node = CurrentNode();
    if (!node)
        return;
    QStringList items;
    for (int row = 0; row < FieldList->RowCount(); ++row) {
        if (FieldList->Cell(row, MarkColumn) != kMark)
            continue;
        const QString bookmark = FieldList->Cell(row, BookmarkColumn);
        items.append(bookmark.isEmpty() ? FieldList->Cell(row, NameColumn)
                                        : FieldList->Cell(row, NameColumn) + u':' + bookmark);
    }
    node->FIELD = items.join(u';');
}

// Runs only when the user typed in CTRL since the node was shown.
void COutWordPar::OnCtrlKillFocus()
{
    if (!ctrlChanged_)
        return;
    ctrlChanged_ = false;
    WordExportNode *node = CurrentNode();
    if (!node)
        return;
    // Kept without blanks at its ends: the export takes a CTRL with a blank in it
    // for an SQL statement.
    node->CTRL = CtrlEdit->text().trimmed();
    // Every row comes unmarked; FIELD keeps its text until a mark or bookmark changes.
    RebuildFieldList(node->CTRL);
}

void COutWordPar::OnDotKillFocus()
{
    if (!dotChanged_)
        return;
    dotChanged_ = false;
    if (WordExportNode *node = CurrentNode())
        node->DOT = DotEdit->text();
}

void COutWordPar::OnRelatedKillFocus()
{
    if (!relatedChanged_)
        return;
    relatedChanged_ = false;
    if (WordExportNode *node = CurrentNode())
        node->Related = RelatedEdit->text();
}

void COutWordPar::OnFocusClicked()
{
    if (WordExportNode *node = CurrentNode())
        node->FOCUS = FocusCheck->isChecked() ? 1 : 0;
}

void COutWordPar::OnSplitClicked(int split)
{
    if (WordExportNode *node = CurrentNode())
        node->SPLIT = split;
}

// Stores a typed bookmark into the row named in FieldNameEdit and rebuilds FIELD. A bookmark on an
// unmarked row stays in the list only, because RebuildFieldText takes marked rows alone.
void COutWordPar::StorePendingBookmark()
{
    if (!bookmarkChanged_)
        return;
    bookmarkChanged_ = false;
    if (!CurrentNode())
        return;
    const int row = RowOfField(FieldNameEdit->text());
    // An empty name edit means no row has been shown since the list was rebuilt.
    if (row < 0 || FieldNameEdit->text().isEmpty())
        return;
    QStringList cells = FieldList->Row(row);
    cells[BookmarkColumn] = BookmarkEdit->text();
    FieldList->SetRow(row, cells);
    RebuildFieldText();
}

void COutWordPar::OnFieldRowSelected(int row)
{
    if (row < 0 || row >= FieldList->RowCount())
        return;
    const QStringList cells = FieldList->Row(row);
    // When another row is chosen, the previous row's pending bookmark is stored before the edits
    // are overwritten with the new row's cells.
    if (FieldNameEdit->text() != cells[NameColumn])
        StorePendingBookmark();
    bookmarkChanged_ = false;
    FieldCheck->setChecked(cells[MarkColumn] == kMark);
    FieldNameEdit->setText(cells[NameColumn]);
    BookmarkEdit->setText(cells[BookmarkColumn]);
}

void COutWordPar::OnFieldCheckClicked()
{
    // Acts on the list's marked row; without one, or without a current block, the click changes
    // nothing.
    const int row = FieldList->SelectionMark();
    if (row < 0 || !CurrentNode())
        return;
    QStringList cells = FieldList->Row(row);
    cells[MarkColumn] = FieldCheck->isChecked() ? kMark : QString();
    FieldList->SetRow(row, cells);
    RebuildFieldText();
}

// A bookmark edit is stored when the edit loses focus, as well as when another field row is
// chosen.
void COutWordPar::OnBookmarkKillFocus()
{
    StorePendingBookmark();
}

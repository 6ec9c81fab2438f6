#include "controls/tree_ctrl_ch.h"

#include "controls/control_builder.h"
#include "controls/right_commands.h"
#include "controls/tree_node_messages.h"
#include "runtime/control_command.h"
#include "runtime/control_type_code.h"
#include "runtime/design_slots.h"
#include "runtime/my_log.h"
#include "runtime/panel_host.h"

#include "core/decimal_text.h"
#include "core/get_data.h"
#include "core/named_values.h"
#include "core/node_name_id.h"
#include "core/request_command.h"
#include "core/request_submission.h"
#include "core/result_rows.h"
#include "core/row_column_reader.h"
#include "core/send_data.h"
#include "core/sql_literal.h"
#include "core/xml_doc.h"
#include "data/values_as_read.h"
#include "platform/db/ado_types.h"
#include "platform/message_box.h"

#include <QContextMenuEvent>
#include <QHash>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QSet>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// The two node pictures: a closed leaf and, for the selected item, an open one.
QPixmap NodePicture(bool selected)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0x8A, 0x6D, 0x1F));
    painter.setBrush(selected ? QColor(0xFF, 0xD8, 0x5A) : QColor(0xF2, 0xC9, 0x4C));
    painter.drawRoundedRect(QRectF(1.5, 4.5, 13, 9), 1.5, 1.5);
    painter.drawRect(QRectF(1.5, 2.5, 5, 2));
    if (selected) {
        painter.setBrush(QColor(0xFF, 0xF1, 0xB8));
        painter.drawRect(QRectF(3.5, 7.5, 11, 6));
    }
    return picture;
}

// An item of the tree: its picture, one pair shared by every item, and its
// node's key are answered from here rather than stored with each item, which
// trees of thousands of nodes would pay for in every fill.
class NodeItem : public QTreeWidgetItem {
public:
    NodeItem(const QString &text, const QString &key) : QTreeWidgetItem(QStringList{text}), key_(key) {}

    QVariant data(int column, int role) const override
    {
        if (column == 0 && role == Qt::DecorationRole && !iconSet_)
            return Picture();
        if (column == 0 && role == Qt::UserRole && !keySet_)
            return key_;
        return QTreeWidgetItem::data(column, role);
    }
    void setData(int column, int role, const QVariant &value) override
    {
        // Set from outside, the value is kept as any item keeps it.
        iconSet_ = iconSet_ || (column == 0 && role == Qt::DecorationRole);
        keySet_ = keySet_ || (column == 0 && role == Qt::UserRole);
        QTreeWidgetItem::setData(column, role, value);
    }

private:
    static const QIcon &Picture()
    {
        static const QIcon pair = [] {
            QIcon icon;
            icon.addPixmap(NodePicture(false), QIcon::Normal);
            icon.addPixmap(NodePicture(true), QIcon::Selected);
            return icon;
        }();
        return pair;
    }

    QString key_;
    bool iconSet_ = false;
    bool keySet_ = false;
};

// The texts of the root's children by element name; the first of a name counts.
bool ReadChildTexts(const QString &text, QHash<QString, QString> *children)
{
    CXmlDoc doc;
    if (!doc.SetDocText(text) || !doc.FindElement())
        return false;
    while (doc.FindChildElement()) {
        const QString name = ValueNameAt(doc, doc.ChildPos());
        if (!children->contains(name))
            children->insert(name, doc.GetChildText());
    }
    return true;
}

// A "CONTENTS" document of "ITEM" elements, each a column's value with the column
// as its "KEY".
class ItemDocument {
public:
    explicit ItemDocument(const QString &root) { doc_.AddSiblingElement(root); }
    void Add(const QString &key, const QString &text)
    {
        doc_.AddChildElement(QStringLiteral("ITEM"), text);
        doc_.SetChildAttribute(QStringLiteral("KEY"), key);
    }
    // An item with the value it was read with beside it.
    void Add(const QString &key, const QString &text, const QString &asRead)
    {
        Add(key, text);
        doc_.SetChildAttribute(QString::fromUtf16(kValueAsReadAttribute), asRead);
    }
    void AddNamed(const QString &name, const QString &text) { doc_.AddChildElement(name, text); }
    QString Text() const { return doc_.GetDocText(); }

private:
    CXmlDoc doc_;
};

// One row of the table to delete with a node, as a detail list of the delete
// request: the panel's node (whose rights apply), the control whose list rules
// run, the table and the row's key.
QString DetailDeleteList(int panelNode, const QString &control, const QString &table, const QString &keyField,
                         const QString &key)
{
    CXmlDoc list;
    list.AddSiblingElement(QStringLiteral("LIST"));
    list.AddChildElement(QStringLiteral("ID"), QString::number(panelNode));
    list.AddChildElement(QStringLiteral("CTRLNAME"), control);
    list.AddChildElement(QStringLiteral("DATALIST"), table);
    list.AddChildElement(QStringLiteral("FIELDITEM"));
    list.EnterElement();
    list.AddChildElement(QStringLiteral("ITEM"), key);
    list.SetChildAttribute(QStringLiteral("KEY"), keyField);
    list.LeaveElement();
    return list.GetDocText();
}

} // namespace

CTreeCtrlCh::CTreeCtrlCh(QWidget *parent) : QTreeWidget(parent), RuntimeControl(this, CONTROL_TREE)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    setIconSize(QSize(16, 16));
    setFrameShape(QFrame::Box);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current, QTreeWidgetItem *previous) { OnSelectionChanged(current, previous); });
}

CTreeCtrlCh::~CTreeCtrlCh() = default;

void CTreeCtrlCh::ReadDesign(const CDlgFile &record)
{
    SetControlName(DesignS(record, 0));
    setObjectName(ControlName());
    QString *const fields[] = {&DataCommand,  &DataListName,  &RootNodeName,          &AutoIDField,
                               &ParentIDField, &NodeNameField, &MessageParameterField, &AddDlgName,
                               &EditDlgName,   &MessageQueue,  &AutoField,             &AutoFieldRegulation};
    for (int i = 0; i < int(std::size(fields)); ++i)
        *fields[i] = DesignS(record, i + 1);
}

void CTreeCtrlCh::OnCreated()
{
    LoadTree(QString());
}

QTreeWidgetItem *CTreeCtrlCh::NewItem(const QString &text, const QString &key) const
{
    return new NodeItem(text, key);
}

bool CTreeCtrlCh::IsTopKey(const QString &key)
{
    // A number column's keys are compared as KeyText gives them: 0 is "0".
    // Most keys have no blank around them and are not trimmed.
    const QStringView whole(key);
    const QStringView trimmed =
        !whole.isEmpty() && (whole.front().isSpace() || whole.back().isSpace()) ? whole.trimmed() : whole;
    return trimmed.isEmpty() || (trimmed.size() == 1 && trimmed.front() == u'0');
}

QString CTreeCtrlCh::KeyText(QString value, int columnType)
{
    if (!platform::db::ado::IsNumberType(columnType))
        return value;
    // Most keys are plain integers already: kept as they are, without a copy.
    const QStringView digits(value);
    bool canonical = !digits.isEmpty() && (digits.size() == 1 || digits.front() != u'0');
    for (qsizetype i = 0; canonical && i < digits.size(); ++i)
        canonical = digits[i] >= u'0' && digits[i] <= u'9';
    if (canonical)
        return value;
    QString number = value.trimmed();
    if (!IsPlainNumber(number) || number.contains(u'e', Qt::CaseInsensitive))
        return value;
    // "7.00", "+7" and "007" are the row 7.
    const bool negative = number.startsWith(u'-');
    if (negative || number.startsWith(u'+'))
        number.remove(0, 1);
    if (number.contains(u'.')) {
        while (number.endsWith(u'0'))
            number.chop(1);
        if (number.endsWith(u'.'))
            number.chop(1);
    }
    while (number.size() > 1 && number.startsWith(u'0') && number.at(1) != u'.')
        number.remove(0, 1);
    if (number.isEmpty() || number.startsWith(u'.'))
        number.prepend(u'0');
    return negative && number != u"0" ? u'-' + number : number;
}

void CTreeCtrlCh::LoadTree(const QString &rootQuery)
{
    clear();
    if (!rootQuery.isEmpty()) {
        CSendData request;
        request.Command = RequestCommand::Query;
        request.SqlText = rootQuery;
        // Filled by its sender with the login's words (a message's statement).
        request.IdentityFilled = true;
        CGetData reply;
        QStringList columns;
        QList<ResultRow> rows;
        if (SubmitRequest(reply, request) == 1 && reply.Status == 1 && ReadResultColumns(reply.ResultXml, &columns)
            && ReadResultRows(reply.ResultXml, &rows) && !columns.isEmpty() && !rows.isEmpty()) {
            const QString first = rows.first().value(columns.first());
            if (!first.isEmpty())
                TreeRootKey = first;
        }
    }
    SubmitOwnQuery(ReplyNodes, DataCommand);
}

void CTreeCtrlCh::OnOwnReply(int kind, const CGetData &reply)
{
    if (kind != ReplyNodes || reply.Status != 1)
        return;
    CXmlDoc doc;
    if (doc.SetDocText(reply.ResultXml) && doc.FindElement()) {
        Nodes.clear();
        const QString keyName = AutoIDField.toUpper();
        const QString parentName = ParentIDField.toUpper();
        if (doc.FindChildElement(QStringLiteral("FIELD"))) {
            Columns.clear();
            KeyType = 0;
            ParentKeyType = 0;
            doc.EnterElement();
            while (doc.FindChildElement(QStringLiteral("COL"))) {
                Columns.append(doc.GetChildText());
                if (Columns.last() == keyName)
                    KeyType = DecimalTextValue(doc.GetChildAttribute(QStringLiteral("TYPE")));
                if (Columns.last() == parentName)
                    ParentKeyType = DecimalTextValue(doc.GetChildAttribute(QStringLiteral("TYPE")));
            }
            doc.LeaveElement();
        }
        // Only the four columns are read, in place: a tree of thousands of nodes
        // would otherwise copy every name and value of every row.
        RowColumnReader rows(doc, {keyName, parentName, NodeNameField.toUpper(), MessageParameterField.toUpper()});
        Nodes.reserve(rows.RowCount());
        for (qsizetype row = 0; row < rows.RowCount(); ++row) {
            QString values[4];
            rows.Read(row, values);
            Nodes.append({KeyText(std::move(values[0]), KeyType), KeyText(std::move(values[1]), ParentKeyType),
                          std::move(values[2]), std::move(values[3])});
        }
    }
    BuildItems();
}

void CTreeCtrlCh::BuildItems()
{
    clear();
    QTreeWidgetItem *root = NewItem(RootNodeName, QStringLiteral("0"));
    if (!Nodes.isEmpty()) {
        // The children of every key in list order, found once instead of a pass
        // over the whole list for every node placed: the first child of each key
        // and the next sibling of each node, the top nodes under the null key.
        // The keys are looked at where the nodes hold them: the node list stays
        // as it is while the items are built.
        const auto parentOf = [](const QString &key) { return IsTopKey(key) ? QStringView() : QStringView(key); };
        const int count = int(Nodes.size());
        // Node numbers from 1; 0 is none.
        QHash<QStringView, int> firstChild;
        firstChild.reserve(count);
        std::vector<int> nextSibling(static_cast<size_t>(count));
        for (int i = count - 1; i >= 0; --i) {
            int &first = firstChild[parentOf(Nodes[i].ParentKey)];
            nextSibling[size_t(i)] = first;
            first = i + 1;
        }
        std::vector<char> placed(static_cast<size_t>(count), 0);

        // An item still to fill and the key its children hang under.
        struct Pending {
            QTreeWidgetItem *item;
            QStringView key;
        };
        std::vector<Pending> stack;
        const QString rootKey = KeyText(TreeRootKey, KeyType);
        if (!IsTopKey(rootKey)) {
            const int first = NodeIndex(rootKey);
            if (first >= 0) {
                QTreeWidgetItem *item = NewItem(Nodes[first].Text, Nodes[first].Key);
                root->addChild(item);
                placed[size_t(first)] = 1;
                stack.push_back({item, parentOf(Nodes[first].Key)});
            }
        } else {
            stack.push_back({root, QStringView()});
        }
        // Depth first, children in list order: each pending item gets all its
        // children at once, and the children are expanded in order after it.
        while (!stack.empty()) {
            const Pending next = stack.back();
            stack.pop_back();
            const auto found = firstChild.constFind(next.key);
            if (found == firstChild.constEnd())
                continue;
            const size_t below = stack.size();
            for (int i = *found - 1; i >= 0; i = nextSibling[size_t(i)] - 1) {
                if (placed[size_t(i)])
                    continue; // a row that is its own ancestor is placed once
                placed[size_t(i)] = 1;
                QTreeWidgetItem *item = NewItem(Nodes[i].Text, Nodes[i].Key);
                next.item->addChild(item);
                stack.push_back({item, parentOf(Nodes[i].Key)});
            }
            std::reverse(stack.begin() + qsizetype(below), stack.end());
        }
    }
    // The whole tree goes into the view at once.
    addTopLevelItem(root);
}

int CTreeCtrlCh::NodeIndex(const QString &key) const
{
    for (int i = 0; i < Nodes.size(); ++i) {
        if (Nodes[i].Key == key)
            return i;
    }
    return -1;
}

QTreeWidgetItem *CTreeCtrlCh::ItemOfKey(const QString &key) const
{
    for (QTreeWidgetItemIterator it(const_cast<CTreeCtrlCh *>(this)); *it; ++it) {
        if ((*it)->parent() && (*it)->data(0, Qt::UserRole).toString() == key)
            return *it;
    }
    return nullptr;
}

const TreeNodeRecord *CTreeCtrlCh::SelectedNode() const
{
    const QTreeWidgetItem *item = currentItem();
    if (!item || !item->parent())
        return nullptr;
    const int index = NodeIndex(item->data(0, Qt::UserRole).toString());
    return index >= 0 ? &Nodes[index] : nullptr;
}

QStringList CTreeCtrlCh::SubtreeKeys(const QString &key) const
{
    const auto parentOf = [](const QString &key) { return IsTopKey(key) ? QString() : key; };
    QHash<QString, QStringList> children;
    for (const TreeNodeRecord &node : Nodes)
        children[parentOf(node.ParentKey)].append(node.Key);
    QStringList keys;
    QSet<QString> seen;
    QStringList stack{key};
    while (!stack.isEmpty()) {
        const QString next = stack.takeLast();
        if (seen.contains(next))
            continue;
        seen.insert(next);
        keys.append(next);
        const QStringList below = children.value(parentOf(next));
        for (auto it = below.crbegin(); it != below.crend(); ++it) {
            if (!seen.contains(*it))
                stack.append(*it);
        }
    }
    return keys;
}

LRESULT CTreeCtrlCh::OnDataChange(int code, ControlCommandRecord &record)
{
    if (TakeRightCommand(code, ReadOnly, NoAdd, NoDelete))
        return 1;
    switch (code) {
    case CMD_REBUILD_TREE:
        LoadTree(record.value);
        return 0;
    default:
        return 0;
    }
}

QMenu *CTreeCtrlCh::CreateContextMenu()
{
    if (NoAdd && NoDelete && ReadOnly)
        return nullptr;
    auto *menu = new QMenu(this);
    const struct {
        int id;
        const char16_t *text;
        bool forbidden;
        void (CTreeCtrlCh::*run)();
    } entries[] = {{CmdAddChild, u"增加子节点", NoAdd != 0, &CTreeCtrlCh::OnAddChild},
                   {CmdDeleteNode, u"删除节点", NoDelete != 0, &CTreeCtrlCh::OnDeleteNode},
                   {CmdEditNode, u"编辑节点", ReadOnly != 0, &CTreeCtrlCh::OnEditNode}};
    for (const auto &entry : entries) {
        QAction *action = menu->addAction(QString::fromUtf16(entry.text));
        action->setData(entry.id);
        action->setEnabled(!entry.forbidden);
        const auto run = entry.run;
        connect(action, &QAction::triggered, this, [this, run] { (this->*run)(); });
    }
    return menu;
}

void CTreeCtrlCh::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = CreateContextMenu();
    if (!menu)
        return;
    menu->exec(event->globalPos());
    delete menu;
}

bool CTreeCtrlCh::MayChange(int forbidden, const QString &refusal, bool writesTable) const
{
    auto *self = const_cast<CTreeCtrlCh *>(this);
    if (forbidden) {
        platform::messageBox(self, refusal, QStringLiteral("提示"));
        return false;
    }
    if (!writesTable || (!DataListName.isEmpty() && !AutoIDField.isEmpty()))
        return true;
    platform::messageBox(self, QStringLiteral("树结构的数据源或主键字段不能为空"), QStringLiteral("提示"));
    return false;
}

void CTreeCtrlCh::TellFailure(const QString &what, const CGetData &reply) const
{
    // A failure with the database's words has been shown by the request itself.
    if (!reply.Message.isEmpty())
        return;
    platform::messageBox(const_cast<CTreeCtrlCh *>(this), what, QStringLiteral("警告"),
                         platform::MB_OK | platform::MB_ICONWARNING);
}

QString CTreeCtrlCh::KeyLiteral(const QString &key) const
{
    // A key column of text takes its keys quoted, digits too: '07' is not 7.
    return SqlKeyLiteral(key, KeyType);
}

CSendData CTreeCtrlCh::WriteRequest(int command) const
{
    CSendData request;
    request.Command = command;
    request.TableName = DataListName;
    request.KeyField = AutoIDField;
    request.FileName = ControlName();
    request.Number1 = PanelNodeId;
    return request;
}

bool CTreeCtrlCh::SubmitWrite(CSendData &request, CGetData &reply, const QString &failure) const
{
    if (SubmitRequest(reply, request) == 1 && reply.Status == 1)
        return true;
    TellFailure(failure, reply);
    return false;
}

bool CTreeCtrlCh::RunPanel(int node, const QString &document, QString *values)
{
    CMyLog panel(this);
    panel.SetNodeID(node);
    panel.ValuesDocument = document;
    if (panel.DoModal() != platform::IDOK)
        return false;
    *values = panel.ValuesDocument;
    return true;
}

void CTreeCtrlCh::OnAddChild()
{
    if (!MayChange(NoAdd, QStringLiteral("您没有增加节点的权限！"), true))
        return;
    QTreeWidgetItem *parentItem = currentItem();
    if (!parentItem)
        return;
    const QString parentKey = parentItem->data(0, Qt::UserRole).toString();
    const bool underRoot = !parentItem->parent();

    QString initial;
    if (parentItem->parent()) {
        const int index = NodeIndex(parentKey);
        if (index >= 0) {
            const TreeNodeRecord &parent = Nodes[index];
            ItemDocument values(QStringLiteral("Contents"));
            values.Add(AutoIDField, parent.Key);
            values.Add(ParentIDField, parent.ParentKey);
            values.Add(NodeNameField, parent.Text);
            values.Add(MessageParameterField, parent.Extra);
            initial = values.Text();
        }
    }
    QString returned;
    if (!RunPanel(NodeIdAfterLastDashOrWhole(AddDlgName), initial, &returned))
        return;

    QHash<QString, QString> entered;
    ReadChildTexts(returned, &entered);
    ItemDocument insert(QStringLiteral("CONTENTS"));
    insert.Add(ParentIDField, parentKey);
    const QString keyName = AutoIDField.toUpper();
    const QString parentName = ParentIDField.toUpper();
    // The key the user typed for the new node goes with it (the window starts
    // with the parent's key, which is no key of a new node); without one the
    // database numbers the node, or refuses it naming the key.
    QString typedKey;
    for (auto value = entered.cbegin(); value != entered.cend() && typedKey.isEmpty(); ++value) {
        if (value.key().compare(AutoIDField, Qt::CaseInsensitive) == 0)
            typedKey = value->trimmed();
    }
    if (!typedKey.isEmpty() && (underRoot || typedKey != parentKey))
        insert.Add(AutoIDField, typedKey);
    for (const QString &column : std::as_const(Columns)) {
        if (column == keyName || column == parentName)
            continue;
        const auto value = entered.constFind(column);
        if (value != entered.constEnd())
            insert.Add(column, *value);
    }
    TreeNodeRecord added;
    added.ParentKey = parentKey;
    added.Text = entered.value(NodeNameField.toUpper());
    added.Extra = entered.value(MessageParameterField.toUpper());

    CSendData request = WriteRequest(RequestCommand::InsertRow);
    request.XmlData = insert.Text();
    request.Text9 = AutoField;
    request.Text10 = AutoFieldRegulation;
    request.Number3 = 0;
    CGetData reply;
    if (!SubmitWrite(request, reply, QStringLiteral("增加节点失败")))
        return;
    added.Key = KeyText(reply.NewKey, KeyType);
    if (!reply.Text6.isEmpty())
        added.Extra = reply.Text6;
    Nodes.append(added);
    // The parent's item as the tree holds it now: a reload while the panel was
    // open replaced the items.
    if (QTreeWidgetItem *under = underRoot ? topLevelItem(0) : ItemOfKey(parentKey))
        under->addChild(NewItem(added.Text, added.Key));
}

void CTreeCtrlCh::OnDeleteNode()
{
    if (!MayChange(NoDelete, QStringLiteral("您没有删除节点的权限！"), false))
        return;
    // The root item is the tree's caption, not a row: deleting it would take rows
    // the tree does not even show.
    QTreeWidgetItem *item = currentItem();
    if (!item || !item->parent())
        return;
    // The node the question is about, found again by its key after it: a reload
    // while the question is open replaces the items.
    const QString key = item->data(0, Qt::UserRole).toString();
    if (platform::messageBox(this, QStringLiteral("您确实要删除当前节点吗?"), QStringLiteral("提示"),
                             platform::MB_YESNO)
        != platform::IDYES)
        return;
    item = ItemOfKey(key);
    if (!item) {
        platform::messageBox(this, QStringLiteral("要删除的节点已不存在"), QStringLiteral("提示"));
        return;
    }

    // The node and every node below it go in one request, in one transaction: the
    // node by its key, the rows below it as the request's detail lists, each by its
    // key, with the same rights and list rules as the node itself. Either all go
    // or none.
    ItemDocument lists(QStringLiteral("Contents"));
    const QStringList keys = SubtreeKeys(key);
    for (qsizetype i = 1; i < keys.size(); ++i)
        lists.AddNamed(QStringLiteral("ITEM"), DetailDeleteList(PanelNodeId, ControlName(), DataListName,
                                                                AutoIDField, keys[i]));
    CSendData request = WriteRequest(RequestCommand::DeleteRow);
    request.KeyValue = KeyLiteral(key);
    if (keys.size() > 1) {
        request.Number2 = 0;
        request.Text17 = lists.Text();
    }
    CGetData reply;
    if (!SubmitWrite(request, reply, QStringLiteral("删除节点失败,节点及其下级节点均未删除")))
        return;
    delete item;
}

void CTreeCtrlCh::OnEditNode()
{
    if (!MayChange(ReadOnly, QStringLiteral("您没有修改节点的权限！"), true))
        return;
    QTreeWidgetItem *item = currentItem();
    if (!item)
        return;
    const QString key = item->data(0, Qt::UserRole).toString();

    CSendData query;
    query.Command = RequestCommand::Query;
    query.SqlText = QStringLiteral("select * from %1 where %2=%3").arg(DataListName, AutoIDField, KeyLiteral(key));
    CGetData rowReply;
    QList<ResultRow> rows;
    if (SubmitRequest(rowReply, query) != 1 || rowReply.Status != 1 || !ReadResultRows(rowReply.ResultXml, &rows)
        || rows.isEmpty()) {
        TellFailure(QStringLiteral("读取节点失败"), rowReply);
        return;
    }
    // The row as read and the columns as known when the panel opens: a reload
    // while it is open replaces the tree's items and lists.
    const ResultRow read = rows.first();
    const QStringList columns = Columns;
    CXmlDoc shown;
    shown.AddSiblingElement(QStringLiteral("Contents"));
    shown.AddChildElement(QStringLiteral("LIST"), DataListName);
    shown.AddChildElement(QStringLiteral("KEY"), AutoIDField);
    shown.AddChildElement(QStringLiteral("VALUE"), key);
    for (const QString &column : columns) {
        const auto value = read.constFind(column);
        if (value == read.constEnd())
            continue;
        shown.AddChildElement(QStringLiteral("ITEM"), *value);
        shown.SetChildAttribute(QStringLiteral("KEY"), column);
    }
    // A column the panel does not give back keeps the node's caption and code
    // as read: the write leaves it, and so does the item.
    QString text, extra;
    if (const int index = NodeIndex(key); index >= 0) {
        text = Nodes[index].Text;
        extra = Nodes[index].Extra;
    }
    for (const QString &column : columns) {
        const auto asRead = read.constFind(column);
        if (asRead == read.constEnd())
            continue;
        if (column.compare(NodeNameField, Qt::CaseInsensitive) == 0)
            text = *asRead;
        if (column.compare(MessageParameterField, Qt::CaseInsensitive) == 0)
            extra = *asRead;
    }
    QString returned;
    if (!RunPanel(NodeIdAfterLastDashOrWhole(EditDlgName), shown.GetDocText(), &returned))
        return;

    QHash<QString, QString> entered;
    ReadChildTexts(returned, &entered);
    // Every value goes beside the value it was read with: the executor writes
    // only what the user changed, keeps what another user saved in the fields
    // left alone and refuses a change to a field another user changed.
    ItemDocument update(QStringLiteral("CONTENTS"));
    for (const QString &column : columns) {
        const auto value = entered.constFind(column);
        if (value == entered.constEnd())
            continue;
        const auto asRead = read.constFind(column);
        if (asRead != read.constEnd())
            update.Add(column, *value, *asRead);
        else
            update.Add(column, *value);
        if (column.compare(NodeNameField, Qt::CaseInsensitive) == 0)
            text = *value;
        if (column.compare(MessageParameterField, Qt::CaseInsensitive) == 0)
            extra = *value;
    }
    CSendData request = WriteRequest(RequestCommand::UpdateRow);
    request.XmlData = update.Text();
    request.KeyValue = KeyLiteral(key);
    CGetData reply;
    if (!SubmitWrite(request, reply, QStringLiteral("修改节点失败")))
        return;
    // The key the stored row holds now: the panel may have changed it.
    const QString stored = reply.NewKey.isEmpty() ? key : KeyText(reply.NewKey, KeyType);
    if (QTreeWidgetItem *edited = ItemOfKey(key)) {
        edited->setText(0, text);
        if (stored != key)
            edited->setData(0, Qt::UserRole, stored);
    }
    const int index = NodeIndex(key);
    if (index >= 0) {
        Nodes[index].Key = stored;
        Nodes[index].Text = text;
        Nodes[index].Extra = extra;
    }
}

void CTreeCtrlCh::OnSelectionChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous)
{
    // One branch open at a time: the selected item opens, the one left closes
    // unless the new one lies below it.
    if (previous && current) {
        bool ancestor = false;
        for (const QTreeWidgetItem *up = current->parent(); up && !ancestor; up = up->parent())
            ancestor = up == previous;
        if (!ancestor)
            previous->setExpanded(false);
    }
    if (current)
        current->setExpanded(true);
    SendSelectionMessages(current);
}

void CTreeCtrlCh::SendSelectionMessages(QTreeWidgetItem *item)
{
    if (!item)
        return;
    // The node as selected, kept: a message may load the tree again (code 62 to
    // the tree itself, a window opened) and the node list with it.
    std::optional<TreeNodeRecord> selected;
    if (const TreeNodeRecord *node = item->parent() ? SelectedNode() : nullptr)
        selected = *node;
    const TreeMessageColumns columns{AutoIDField, ParentIDField, NodeNameField, MessageParameterField};
    for (const TreeMessage &message : ReadTreeMessages(MessageQueue)) {
        ControlCommandRecord record;
        record.target = message.Target;
        if (!FillTreeMessageRecord(message.Parameter, message.Code, columns, selected ? &*selected : nullptr, record))
            continue;
        SendParentToWnd(message.Code, record);
        // A refused write ends the list: what follows would drop what it left.
        if (!ListGoesOn(record))
            break;
    }
}

QWidget *BuildTreeCtrl(const CDlgFile &record, const ControlSite &site)
{
    auto *tree = new CTreeCtrlCh(site.Parent);
    tree->ReadDesign(record);
    tree->PanelNodeId = site.Host.NodeID;
    tree->ReadOnly = site.Host.ROnly;
    tree->NoAdd = site.Host.NoAdd;
    tree->NoDelete = site.Host.NoDelete;
    tree->CreateRuntimeWindow(site.Rect, site.Parent, NextControlId(site));
    return tree;
}

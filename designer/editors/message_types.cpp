/*
 * Builds the two message vocabularies from static tables. Each TypeRow gives a command code, a
 * parameter mode and a hint, and TypeOf adds the shown name from ControlCommandName. Control()
 * takes the control rows and receiver offer lists as they are. Button() starts from the control
 * rows, replaces those the button table redefines, drops CMD_UNCHECK_CHILDREN, appends the rows
 * that only the button table has, and swaps the offer lists of four receiver kinds. Each
 * vocabulary is built once, on its first call, into a function-local static that is returned by
 * reference. Lookups are linear scans that return the first match.
 */
#include "designer/editors/message_types.h"

#include "runtime/control_command.h"
#include "runtime/control_command_names.h"
#include "runtime/control_type_code.h"

#include <algorithm>

namespace {

// Short aliases that keep the tables below readable.
constexpr auto None = ParamMode::None;
constexpr auto Optional = ParamMode::Optional;
constexpr auto Required = ParamMode::Required;

// Hints shared by many rows.
const QString kNoParameter = QStringLiteral("此消息不需要参数");
const QString kAssignments = QStringLiteral("可以带参数:赋值控件名称1=?取值控件名称1;赋值控件名称2=?取值控件名称2");
const QString kReportId = QStringLiteral("此消息可以有一个报表ID作为参数。无参数时系统将列出报表菜单。如:17。代表点此按钮时,"
                                         "直接打开ID为17的报表。ID为Model表中的ID字段值");

// One table row: the command code, what choosing it does to the parameter box, and the hint shown.
struct TypeRow {
    int code;
    ParamMode mode;
    QString hint;
};

// The types of the control message editor, in code order.
QList<TypeRow> ControlTypeRows()
{
    // The order of this list becomes the order of types_, and ByCode and ByName return the first
    // row they find.
    return {
        {CMD_ADD, Optional, kAssignments},
        {CMD_DELETE, None, kNoParameter},
        {CMD_EDIT, Optional, kAssignments},
        {CMD_SAVE, None, kNoParameter},
        {CMD_OK, None, kNoParameter},
        {CMD_CANCEL, None, kNoParameter},
        {CMD_PRINT, Optional, kReportId},
        {CMD_PRINT_PREVIEW, Optional, kReportId},
        {CMD_OPEN_WINDOW, Required,
         QStringLiteral("需参数如:16@新窗口参数1=?当前控件名1;新窗口参数2=?当前控件名2,当前控件如为表格:16@新窗口参数1=?"
                        "表名:字段名1;新窗口参数2=?表名:字段名2.上面的16为要打开窗口的ID")},
        {CMD_RELOAD, None, kNoParameter},
        {CMD_SHOW, None, kNoParameter},
        {CMD_HIDE, None, kNoParameter},
        {CMD_ENABLE, None, kNoParameter},
        {CMD_DISABLE, None, kNoParameter},
        {CMD_APPEND_TEXT, Optional, QStringLiteral("此消息需要字符作为参数,如:v,代表给控件值后面加一个v。")},
        {CMD_UPDATE_TEXT, Required,
         QStringLiteral("此消息需要一个字符串作为参数,如:NiHao,系统将把这个单词更新到目的控件里")},
        {CMD_BACKSPACE, None, QStringLiteral("退格相当于键盘的BackSpace键")},
        {CMD_CALC_BY_NAME, Required, QStringLiteral("此消息需要一个保存结果控件名称作为参数,如:Static0")},
        {CMD_CALC_BY_PARAM, Required, QStringLiteral("此消息需要一个提供值的控件名称作为参数,如:Static0")},
        {CMD_FUZZY_FILTER, Optional,
         QStringLiteral("此消息需要一个以控件名为参数的过滤规则来筛选,如:人员姓名 like '?Edit0%'")},
        {CMD_ADVANCED_FILTER, Required, QStringLiteral("此消息需要一个窗口节点ID作为参数")},
        {CMD_GOTO_PAGE, Required,
         QStringLiteral("此消息需要一个提供页码的控件名称作为参数,如:ListBox0,系统将会自动到此控件中取值,然后加1后,"
                        "按新页码查询数据")},
        {CMD_SET_VALUE, Required, QStringLiteral("此消息需要给定的值作为参数,如:12,或:?Grid0:人员姓名")},
        {CMD_PREVIOUS_PAGE, None, kNoParameter},
        {CMD_NEXT_PAGE, None, kNoParameter},
        {CMD_FIRST_PAGE, None, kNoParameter},
        {CMD_LAST_PAGE, None, kNoParameter},
        {CMD_INPUT_ASSIST, None, kNoParameter},
        {CMD_REFRESH_OPTIONS, None, QStringLiteral("是按下拉框的数据源重新查询，然后分配到此控件的下拉框里")},
        {CMD_IMPORT_EXCEL, None,
         QStringLiteral("此消息不需要参数,谨慎导入,因为导入不会参与相应对话框中的计算。在导入前，系统会根据数据库表"
                        "结构与当前数据进行检查,不符合数据库结构的将会提示并退出")},
        {CMD_EXPORT_EXCEL, None, kNoParameter},
        {CMD_UNCHECK_CHILDREN, Optional, QStringLiteral("此消息可以增加一个发消息控件名称作为参数")},
        {CMD_REBUILD_TREE, Optional, QStringLiteral("此消息可以输入一个查询ID的SQL语句作为参数")},
        {CMD_CHECK_ALL, None, kNoParameter},
        {CMD_CHECK_NONE, None, kNoParameter},
        {CMD_TAKE_FOCUS, None, kNoParameter},
        {CMD_MAP_LINE, Optional,
         QStringLiteral("需要一组SQL查询参数,如:车号=鲁P0001&&日期=2012-01-01,参数之间以&&连接")},
        {CMD_MAP_MARKER, Optional, QStringLiteral("需要参数,如:Title=?标题&&Content=?内容&&XY=?经纬度")},
        {CMD_MAP_CLEAR_LINES, None, kNoParameter},
        {CMD_MAP_CLEAR_MARKERS, None, kNoParameter},
        {CMD_SEND_SMS, Optional, QStringLiteral("需要参数,如:?手机号&&已收费<?收费金额>元。")},
        {CMD_MAP_SQL_MARKERS, Optional, QStringLiteral("需要参数,如:?车牌号码")},
        {CMD_REBUILD_ICONS, None, kNoParameter},
        {CMD_BULK_SMS, Optional,
         QStringLiteral("需要参数:短信字段@<?短信内容>,短信内容参数可以由短信群发窗口提供,如不提供,则须为字段名,"
                        "由字段提供.短信字段不用带?号")},
        {CMD_RUN_HTML_FUNCTION, Optional, QStringLiteral("需要参数:函数名称:函数参数")},
        {CMD_UPDATE_URL, Optional,
         QStringLiteral("需要参数:新的html文件名称,以当前安装目录为主目录.如:Assist\\Html\\11.html")},
    };
}

// What the button message editor has otherwise or more.
QList<TypeRow> ButtonTypeRows()
{
    // A row here whose code is also a control row replaces that row in place; the others are
    // appended after the control rows, in this order. The two Unchanged rows have empty hints, so
    // choosing them leaves the hint and the parameter box as they are.
    return {
        {CMD_BACKSPACE, None, QStringLiteral("退格相当于键盘的BackSpace键.")},
        {CMD_ADVANCED_FILTER, None, kNoParameter},
        {CMD_SAVE_ALL, None,
         QStringLiteral("是将数据暂存在前台表格控件中,然后保存时一起保存到数据库中,如果其中一条数据保存失败,"
                        "则全部保存失败")},
        {CMD_MASTER_DETAIL_SAVE, Optional,
         QStringLiteral("此消息针对对话框控件,是用于一起保存主表及所有从表的数据。需要列出从表名称,分号分隔。"
                        "如:Grid1;Grid2")},
        {CMD_SUM_COLUMNS, Optional, QStringLiteral("此消息需要以数值列名称为参数,如:赋值控件名@列名")},
        {CMD_SET_SELFLIST_ROW, Optional,
         QStringLiteral("此消息需要一个存值的控件名与一个此表列名作参数,如控件名@列名")},
        {CMD_MAP_LINE, Optional,
         QStringLiteral("需要一组查询参数,如:车号=鲁P0001&&日期=2012-01-01,参数之间以&&连接")},
        {CMD_SEND_SMS, Optional, QStringLiteral("需要参数,如:?手机号&&已收费<?收费金额>元")},
        {CMD_BULK_SMS, Optional,
         QStringLiteral("需要参数:短信字段@<?短信内容>,短信内容参数可以由短信群发窗口提供,如不提供,则须为字段名,"
                        "由字段提供。短信字段不用带?号")},
        {CMD_EXPORT_WORD, Optional,
         QStringLiteral("需要参数:<WORD><GRID FIELD='导出字段:书签;' CTRL='控件名称或SQL' DOT='模板名称' "
                        "Focus='是否焦点' SPLIT='0'><FieldSet><字段1>JS语句,以字段名作参数</字段1></FieldSet><GRID "
                        "FIELD='导出字段:书签' CTRL='控件名称或SQL' SPLIT='1'></GRID></GRID></WORD>。导出字段须是"
                        "字段名:书签名,字段名与书签名相同的,则只写字段名。SPLIT:0代表填写,1代表拆分单元格")},
        {CMD_ENCIPHERED_EXPORT, ParamMode::Unchanged, QString()},
        {CMD_ENCIPHERED_IMPORT, ParamMode::Unchanged, QString()},
    };
}

using KindList = QPair<QList<int>, QList<int>>;

// Each entry pairs a list of receiver kinds with the codes offered to them, in the order the type
// list shows them. BuildTypes looks every code up with ByCode, so a number must equal the Code of
// a type row to appear; other numbers are skipped. Offered returns the first entry that contains a
// kind, so each kind belongs in one entry only.
QList<KindList> ControlOffers()
{
    // The common codes for kinds that are only shown, hidden, enabled or disabled.
    const QList<int> common{CMD_SHOW, CMD_HIDE, CMD_ENABLE, CMD_DISABLE};
    return {
        {{CONTROL_PANEL}, {0, 1, 3, 4, 5, 6, 7, 8, 9, 17, 18, 19, 70}},
        {{CONTROL_STATIC}, {9, 10, 11, 12, 13, 22}},
        {{CONTROL_GROUPBOX}, {10, 11, 12, 13, 22, 58}},
        {{CONTROL_EDIT}, {10, 11, 12, 13, 14, 15, 16, 22, 32, 65}},
        {{CONTROL_RICHEDIT}, {10, 11, 12, 13, 14, 15, 16, 22}},
        {{CONTROL_CHECKBOX, CONTROL_DATETIME, CONTROL_RADIO}, common + QList<int>{22}},
        {{CONTROL_DROPDOWN}, {10, 11, 12, 13, 14, 15, 16, 9}},
        {{CONTROL_GRID}, {0, 1, 2, 9, 10, 11, 12, 13, 19, 20, 21, 23, 24, 25, 26, 37, 38, 73}},
        {{CONTROL_PICTURE, CONTROL_ATTACHMENT, CONTROL_BUTTON, CONTROL_TABCTRL}, common},
        {{CONTROL_CHART}, {10, 11, 12, 13, 9, 21, 23, 24, 25, 26}},
        {{CONTROL_CHECKLIST}, {10, 11, 12, 13, 22, 9, 63, 64}},
        {{CONTROL_TREE}, {10, 11, 12, 13, 62}},
        {{CONTROL_SELFLIST}, {0, 1, 10, 11, 12, 13, 22}},
        {{CONTROL_MAP}, {10, 11, 12, 13, 66, 67, 71, 68, 69}},
        {{CONTROL_ICONBOARD}, {9, 10, 11, 12, 13, 19, 20, 72}},
        {{CONTROL_HTML}, {10, 11, 12, 13, 74, 75}},
    };
}

// The button editor's lists where they differ from the control editor's.
QList<KindList> ButtonOffers()
{
    // Begins as a copy of the control lists; kinds not named in `changed` keep the control codes.
    QList<KindList> offers = ControlOffers();
    const QList<KindList> changed{
        {{CONTROL_PANEL}, {0, 1, 3, 4, 5, 6, 7, 8, 9, 17, 18, 19, 53, 70, 77, 79, 80}},
        {{CONTROL_GROUPBOX}, {10, 11, 12, 13, 22}},
        {{CONTROL_GRID}, {0, 1, 2, 9, 10, 11, 12, 13, 19, 20, 21, 23, 24, 25, 26, 37, 38, 52, 55, 73}},
        {{CONTROL_SELFLIST}, {0, 1, 10, 11, 12, 13, 22, 56}},
    };
    // A change applies only when its kind list equals the entry's whole kind list, compared as
    // QLists; a kind that is one of several in an entry would not match.
    for (KindList &offer : offers)
        for (const KindList &change : changed)
            if (offer.first == change.first)
                offer.second = change.second;
    return offers;
}

// The name comes from ControlCommandName, and it is the key ByName later maps back to the code.
MessageType TypeOf(const TypeRow &row)
{
    return MessageType{row.code, ControlCommandName(row.code), row.mode, row.hint};
}

} // namespace

const MessageVocabulary &MessageVocabulary::Control()
{
    // Initialised once by the lambda on the first call; the static lives until the program ends,
    // which vocabulary_ references in the editors rely on.
    static const MessageVocabulary vocabulary = [] {
        MessageVocabulary v;
        for (const TypeRow &row : ControlTypeRows())
            v.types_.append(TypeOf(row));
        v.offered_ = ControlOffers();
        v.sendConditions_ = {QStringLiteral("无条件发送"), QStringLiteral("结果为真发送"), QStringLiteral("结果为假发送")};
        return v;
    }();
    return vocabulary;
}

const MessageVocabulary &MessageVocabulary::Button()
{
    static const MessageVocabulary vocabulary = [] {
        MessageVocabulary v;
        // Copied once so that each control row can be checked against the button rows.
        const QList<TypeRow> own = ButtonTypeRows();
        for (const TypeRow &row : ControlTypeRows()) {
            if (row.code == CMD_UNCHECK_CHILDREN)
                continue; // the button editor has no name for it
            // The button's version of a row, when it has one, replaces the control row at the same
            // position.
            const auto changed = std::find_if(own.begin(), own.end(), [&](const TypeRow &o) { return o.code == row.code; });
            v.types_.append(TypeOf(changed != own.end() ? *changed : row));
        }
        // Only codes that were not already placed as replacements are appended here; ByCode runs
        // on the vocabulary while it is still being built.
        for (const TypeRow &row : own)
            if (!v.ByCode(row.code))
                v.types_.append(TypeOf(row));
        v.offered_ = ButtonOffers();
        // The position in this list is the stored send condition code: 0, 1 or 2. These are the
        // values CheckFields tests for 1 and 2.
        v.sendConditions_ = {QStringLiteral("无条件发送"), QStringLiteral("执行成功发送"), QStringLiteral("执行失败发送")};
        return v;
    }();
    return vocabulary;
}

// The returned pointer points into types_, which is not changed after construction.
const MessageType *MessageVocabulary::ByCode(int code) const
{
    for (const MessageType &type : types_)
        if (type.Code == code)
            return &type;
    return nullptr;
}

const MessageType *MessageVocabulary::ByName(const QString &name) const
{
    for (const MessageType &type : types_)
        if (type.Name == name)
            return &type;
    return nullptr;
}

// Kinds that appear in no entry get an empty list, and BuildTypes then leaves the type list empty.
QList<int> MessageVocabulary::Offered(int receiverKind) const
{
    for (const auto &offer : offered_)
        if (offer.first.contains(receiverKind))
            return offer.second;
    return {};
}

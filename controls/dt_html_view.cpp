#include "controls/dt_html_view.h"

#include "runtime/control_command.h"
#include "runtime/control_type_code.h"
#include "runtime/design_slots.h"
#include "runtime/my_log.h"

#include "core/get_data.h"
#include "core/named_values.h"
#include "core/node_name_id.h"
#include "core/param_substitution.h"
#include "core/result_rows.h"
#include "core/settings_file.h"
#include "core/split_head.h"
#include "core/xml_doc.h"
#include "platform/message_box.h"
#include "platform/program_folder.h"

#include <QFileInfo>
#include <QUrl>

CDTHtmlView::CDTHtmlView(QWidget *parent) : platform::BrowserHost(parent), RuntimeControl(this, CONTROL_MAP) {}

void CDTHtmlView::ReadDesign(const CDlgFile &record)
{
    SetControlName(DesignS(record, 0));
    setObjectName(ControlName());
    ParamPanel = DesignS(record, 1);
    LineSql = DesignS(record, 2);
    MarkSql = DesignS(record, 3);
}

void CDTHtmlView::OnCreated()
{
    Navigate(QUrl::fromLocalFile(platform::programPath(QString::fromUtf16(kMapPage))));
    // Waits for the page, as every call made while it loads.
    RunFunction(QStringLiteral("UseTileFolder"), TileUrlTemplate());
}

QString CDTHtmlView::TileUrlTemplate()
{
    QString folder = ReadIniString(QStringLiteral("BaseSet"), QStringLiteral("MapTileFolder"));
    if (folder.trimmed().isEmpty())
        folder = QString::fromUtf16(kDefaultTileFolder);
    const QFileInfo info(platform::programPath(folder.trimmed()));
    if (!info.isDir())
        return QString();
    // The page fills "{z}", "{x}" and "{y}" per tile.
    return QUrl::fromLocalFile(info.absoluteFilePath() + u'/').toString(QUrl::FullyEncoded)
           + QStringLiteral("{z}/{x}/{y}.png");
}

QString CDTHtmlView::MarkerText(const QString &title, const QString &content, const QString &xy)
{
    // One pass over the template: a value never meets another value's word.
    return QStringLiteral("{title:\"%1\",content:\"%2\",point:\"%3\",isOpen:0,icon:{w:23,h:25,l:46,t:21,x:9,lb:12}}")
        .arg(ScriptEscaped(title), ScriptEscaped(content), ScriptEscaped(xy));
}

QString CDTHtmlView::LineText(const QStringList &points)
{
    QStringList quoted;
    for (const QString &point : points)
        quoted << u'"' + ScriptEscaped(point) + u'"';
    return QStringLiteral("[{style:\"solid\",weight:4,color:\"#f00\",opacity:0.6,points:[%1]}]").arg(quoted.join(u','));
}

QList<QPair<QString, QString>> CDTHtmlView::ParseParameters(const QString &text)
{
    QList<QPair<QString, QString>> parameters;
    if (text.isEmpty())
        return parameters;
    // A value a configured message filled in stands whole: its "&" or "=" split nothing.
    QString list = text;
    do {
        QString entry = SplitListHead(list, QStringLiteral("&"));
        const QString name = ListPieceText(SplitListHead(entry, QStringLiteral("=")));
        parameters.append({name, ListPieceText(entry)});
    } while (!list.isEmpty());
    return parameters;
}

bool CDTHtmlView::FillQuery(QString &sql, const QList<QPair<QString, QString>> &parameters, const ParamLookup &more)
{
    const ParamLookup valueOf = [&](const QString &name) -> std::optional<HeldValue> {
        for (const auto &[key, value] : parameters)
            if (key == name)
                return value;
        return more ? more(name) : std::nullopt;
    };
    return FillParams(sql, ParamTarget::Sql, valueOf, {.identity = true}).complete;
}

LRESULT CDTHtmlView::DrawLine(const QString &parameters)
{
    if (LineSql.isEmpty())
        return 1;
    const auto entries = ParseParameters(parameters);
    QString sql = LineSql;
    bool complete = FillQuery(sql, entries);
    if (!complete && !ParamPanel.isEmpty()) {
        // The panel's values fill what the command's entries left, in one pass over
        // the designed query.
        CMyLog panel;
        panel.SetNodeID(NodeIdAfterLastDash(ParamPanel));
        if (panel.DoModal() == platform::IDOK) {
            CXmlDoc values;
            const bool parsed = values.SetDocText(panel.ValuesDocument) && values.FindElement();
            sql = LineSql;
            complete = FillQuery(sql, entries, [&](const QString &name) -> std::optional<QString> {
                if (parsed && FindNamedValue(values, name))
                    return values.GetChildText();
                return std::nullopt;
            });
        }
    }
    if (!complete)
        return 1;
    SubmitOwnQuery(ReplyLine, sql, true, true);
    return 1;
}

LRESULT CDTHtmlView::DrawMarker(const QString &parameters)
{
    // The first entry of a name fills its word; a word no entry fills leaves the
    // marker undrawn.
    const auto entries = ParseParameters(parameters);
    const auto valueOf = [&](const QString &name, bool *found) {
        for (const auto &[key, value] : entries) {
            if (key == name) {
                *found = true;
                return value;
            }
        }
        *found = false;
        return QString();
    };
    bool title = false;
    bool content = false;
    bool xy = false;
    const QString text = MarkerText(valueOf(QStringLiteral("Title"), &title), valueOf(QStringLiteral("Content"), &content),
                                    valueOf(QStringLiteral("XY"), &xy));
    if (!title || !content || !xy)
        return 0;
    RunFunction(QStringLiteral("CreateSingleMarker"), text);
    return 1;
}

LRESULT CDTHtmlView::QueryMarker(const QString &parameters)
{
    if (MarkSql.isEmpty())
        return 0;
    QString sql = MarkSql;
    if (!FillQuery(sql, ParseParameters(parameters)))
        return 0;
    SubmitOwnQuery(ReplyMarker, sql, true, true);
    return 1;
}

LRESULT CDTHtmlView::OnDataChange(int code, ControlCommandRecord &record)
{
    switch (code) {
    case CMD_MAP_LINE:
        return DrawLine(record.value);
    case CMD_MAP_MARKER:
        return DrawMarker(record.value);
    case CMD_MAP_CLEAR_LINES:
        // A line still asked for belongs to the map as it was before.
        DropOwnReplies(ReplyLine);
        RunFunction(QStringLiteral("RemovePolyline"), QString());
        return 1;
    case CMD_MAP_CLEAR_MARKERS:
        DropOwnReplies(ReplyMarker);
        RunFunction(QStringLiteral("RemoveMarker"), QString());
        return 1;
    case CMD_MAP_SQL_MARKERS:
        return QueryMarker(record.value);
    default:
        return 0;
    }
}

void CDTHtmlView::OnOwnReply(int kind, const CGetData &reply)
{
    if (reply.Status != 1)
        return;
    if (kind == ReplyLine) {
        QStringList values;
        ReadFirstColumnValues(reply.ResultXml, &values);
        values.removeAll(QString());
        if (!values.isEmpty())
            RunFunction(QStringLiteral("addPolyline"), LineText(values));
    } else if (kind == ReplyMarker) {
        // The first three columns by position: two of them may share a name.
        QStringList columns;
        QList<QStringList> rows;
        if (!ReadResultTexts(reply.ResultXml, &columns, &rows) || columns.size() < 3 || rows.isEmpty())
            return;
        const QStringList &row = rows.first();
        RunFunction(QStringLiteral("CreateSingleMarker"), MarkerText(row[0], row[1], row[2]));
    }
}

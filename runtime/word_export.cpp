#include "runtime/word_export.h"

#include "runtime/control_command.h"
#include "runtime/panel_grid.h"
#include "runtime/panel_host.h"
#include "runtime/panel_steps.h"
#include "runtime/word_export_description.h"

#include "core/awaited_request.h"
#include "core/file_helpers.h"
#include "core/get_data.h"
#include "core/param_substitution.h"
#include "core/request_command.h"
#include "core/request_environment.h"
#include "core/request_submission.h"
#include "core/send_data.h"
#include "core/split_head.h"
#include "core/word_substitution.h"
#include "core/xml_doc.h"
#include "core/xml_names.h"
#include "data/debug_message_sink.h"
#include "platform/docx_document.h"
#include "platform/message_box.h"
#include "platform/program_folder.h"
#include "platform/shell_open.h"
#include "platform/window_registry.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QPair>

#include <exception>
#include <optional>
#include <vector>

namespace {

void Warn(QWidget *owner, const QString &text)
{
    platform::messageBox(owner, text, QStringLiteral("警告"), platform::MB_OK);
}

// "Column:Bookmark" split at its first ":" when that is not the first character;
// a single name is both. Empty items are passed over.
QList<QPair<QString, QString>> FieldItems(const QString &fieldList)
{
    QList<QPair<QString, QString>> items;
    for (const QString &item : fieldList.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype colon = item.indexOf(u':');
        if (colon > 0)
            items.append({item.left(colon), item.mid(colon + 1)});
        else
            items.append({item, item});
    }
    return items;
}

// The values of a "ROW": the text of the first child of each name inside its
// "COL", looked up by name so that a row of many fields is read once, not once
// per field.
class RowValues {
public:
    // Reads the current "ROW" (entered).
    explicit RowValues(CXmlDoc &data)
        : data_(data)
    {
        data.ResetChildPos();
        if (!data.FindChildElement(QStringLiteral("COL")))
            return;
        hasCol_ = true;
        for (int child = data.GetEntry(data.ChildPos()).firstChild; child != 0;
             child = data.GetEntry(child).nextSibling) {
            const QString name = ColumnNameOfElement(data.GetTagNameAt(child));
            if (!children_.contains(name))
                children_.insert(name, child);
        }
    }

    // None when the row has no "COL"; empty when its "COL" has no such child.
    std::optional<QString> value(const QString &column) const
    {
        if (!hasCol_)
            return std::nullopt;
        const auto found = children_.constFind(column);
        return found == children_.cend() ? QString() : data_.GetTextAt(*found);
    }

private:
    const CXmlDoc &data_;
    bool hasCol_ = false;
    QHash<QString, int> children_;
};

// Runs FillWordGrids on the "CTRL" of the current "ROW" (entered), when it has one.
void FillRowGrids(CXmlDoc &data, platform::DocxDocument &document)
{
    data.ResetChildPos();
    if (data.FindChildElement(QStringLiteral("CTRL")))
        FillWordGrids(data, document);
}

bool ClimbsOut(const QString &diskPath)
{
    return diskPath.split(u'/').contains(QStringLiteral(".."));
}

// A name of its own for a filled document under "Temporary".
QString OutputPath(const QString &templatePath)
{
    const QString folder = platform::programFolder() + QStringLiteral("/Temporary");
    QDir().mkpath(folder);
    QString stem = QFileInfo(templatePath).completeBaseName();
    if (stem.isEmpty())
        stem = QStringLiteral("Word");
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
    QString path = QStringLiteral("%1/%2_%3.docx").arg(folder, stem, stamp);
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QStringLiteral("%1/%2_%3_%4.docx").arg(folder, stem, stamp, QString::number(n));
    return path;
}

} // namespace

QString WordTemplateName(const QString &dot)
{
    if (dot.endsWith(QLatin1String(".doc"), Qt::CaseInsensitive)
        || dot.endsWith(QLatin1String(".dot"), Qt::CaseInsensitive))
        return dot + u'x';
    return dot;
}

QString WordTemplatePath(const QString &dot)
{
    const QString relative = platform::toDiskPath(WordTemplateName(dot));
    const bool absolute = relative.startsWith(u'/') || (relative.size() >= 2 && relative[1] == u':');
    if (relative.trimmed().isEmpty() || absolute || ClimbsOut(relative))
        return QString();
    return platform::programFolder() + u'/' + relative;
}

void ExportToWord(const QString &fieldList, const QString &templatePath, CXmlDoc &data, bool visible,
                  platform::DocxDocument *outer)
{
    // A document made from the template, or the outer one filled directly.
    std::optional<platform::DocxDocument> model;
    std::optional<platform::DocxDocument> own;
    platform::DocxDocument *document = outer;
    if (!templatePath.isEmpty()) {
        if (!FileExists(templatePath))
            throw platform::DocxError(QString::asprintf("模板文件:%ls 不存在!", qUtf16Printable(templatePath)));
        model = platform::DocxDocument::load(templatePath);
        own = model->clone();
        document = &*own;
    }
    if (!document)
        return;
    const bool subDocument = own && outer;
    const int rowsWanted = data.GetChildAttribute(QStringLiteral("RCNT")).toInt();
    const QString split = data.GetChildAttribute(QStringLiteral("SPLIT"));
    const QList<QPair<QString, QString>> items = FieldItems(fieldList);
    data.EnterElement();

    if (split == QLatin1String("1")) {
        // Table mode: each field's bookmarked cell becomes as many rows as the block
        // needs, and the rows' values go down its column.
        std::vector<RowValues> rows;
        data.ResetChildPos();
        while (data.FindChildElement(QStringLiteral("ROW"))) {
            data.EnterElement();
            rows.emplace_back(data);
            data.LeaveElement();
        }
        for (const auto &[column, bookmark] : items) {
            const platform::DocxCell cell = document->bookmarkCell(bookmark);
            if (rowsWanted > 1)
                document->splitCell(cell, rowsWanted);
            int row = cell.row;
            for (const RowValues &values : rows) {
                if (const std::optional<QString> value = values.value(column))
                    document->setCellText(cell.table, row++, cell.column, *value);
            }
        }
        // The nested blocks of each row, once.
        data.ResetChildPos();
        while (data.FindChildElement(QStringLiteral("ROW"))) {
            data.EnterElement();
            FillRowGrids(data, *document);
            data.LeaveElement();
        }
        if (subDocument)
            outer->appendDocument(*document);
    } else if (split == QLatin1String("0")) {
        // Bookmark mode: each row fills the bookmarks; a sub-document is appended to
        // the outer one per row and made anew for the next.
        data.ResetChildPos();
        while (data.FindChildElement(QStringLiteral("ROW"))) {
            data.EnterElement();
            const RowValues values(data);
            for (const auto &[column, bookmark] : items)
                document->setBookmarkText(bookmark, values.value(column).value_or(QString()));
            FillRowGrids(data, *document);
            data.LeaveElement();
            if (subDocument) {
                outer->appendDocument(*document);
                *own = model->clone();
            }
            if (visible)
                break;
        }
    }
    data.LeaveElement();
}

void FillWordGrids(CXmlDoc &data, platform::DocxDocument &document)
{
    data.EnterElement();
    data.ResetChildPos();
    while (data.FindChildElement(QStringLiteral("GRID"))) {
        const QString dot = data.GetChildAttribute(QStringLiteral("DOT"));
        QString path;
        if (!dot.isEmpty()) {
            path = WordTemplatePath(dot);
            if (path.isEmpty() || !FileExists(path))
                throw platform::DocxError(QString::asprintf("模板文件:%ls 不存在!", qUtf16Printable(dot)));
        }
        ExportToWord(data.GetChildAttribute(QStringLiteral("FIELD")), path, data, false, &document);
    }
    data.LeaveElement();
}

QStringList ExportWordFiles(const QString &replyDocument, QWidget *owner)
{
    QStringList written;
    CXmlDoc files;
    if (!files.SetDocText(replyDocument))
        return written;
    while (files.FindChildElement(QStringLiteral("GRID"))) {
        const QString dot = files.GetChildAttribute(QStringLiteral("DOT"));
        if (dot.isEmpty())
            continue;
        const QString path = WordTemplatePath(dot);
        if (path.isEmpty() || !FileExists(path)) {
            Warn(owner, QString::asprintf("模板文件:%ls 不存在!", qUtf16Printable(dot)));
            continue;
        }
        // Whatever goes wrong stays here: the user is told and the panel goes on.
        QString output;
        try {
            // The document made from the template is the one filled, shown and kept.
            platform::DocxDocument document = platform::DocxDocument::load(path);
            ExportToWord(files.GetChildAttribute(QStringLiteral("FIELD")), QString(), files, true, &document);
            output = OutputPath(path);
            document.save(output);
        } catch (const platform::DocxError &error) {
            Warn(owner, QStringLiteral("导出Word失败:") + error.text());
            continue;
        } catch (const std::exception &error) {
            Warn(owner, QStringLiteral("导出Word失败:") + QString::fromLocal8Bit(error.what()));
            continue;
        } catch (...) {
            Warn(owner, QStringLiteral("导出Word失败"));
            continue;
        }
        written.append(output);
        if (!platform::shellOpen(output))
            Warn(owner, QStringLiteral("Word文档已保存到%1,但无法打开").arg(QDir::toNativeSeparators(output)));
    }
    return written;
}

LRESULT PanelHost::StartWordExport(const ControlCommandRecord &record)
{
    // The description's words filled once, from the description as designed, with
    // the sender's values and then the panel's: each data-source statement's as
    // literals of that statement. One left unfilled there (an empty value, or one
    // that cannot stand where its word is) stops the export: left in the text, a
    // parameter inside quotes would be compared as the text "?Name" and the export
    // would fill the document with other rows than the user's.
    const ParamLookup panelValue = [this](const QString &name) -> std::optional<HeldValue> {
        if (GetControlValue(name).isEmpty())
            return std::nullopt;
        return HeldControlValue(name);
    };
    const ReceivedValues values = ValuesForReceiver(record, panelValue);
    QString description = record.value;
    const WordExportFill filled = FillWordExportDescription(description, values.lookup, values.rules);
    if (!filled.statements.complete) {
        SendDebugMessage(QStringLiteral("参数不全:") + description);
        Warn(window_, QStringLiteral("参数不全,不能访问数据源.请检查参数设置"));
        return 0;
    }
    CXmlDoc document;
    if (!document.SetDocText(description) || !PrepareWordExport(document))
        return 0;
    CSendData request;
    request.Command = RequestCommand::WordOutputData;
    request.TableName = document.GetDocText();
    // Answered in any case: a failed exchange is said as a refused one is.
    SubmitAwaitedRequest(REPLY_WORD_FILES, platform::hwndOf(window_), request, QStringLiteral("导出Word失败"));
    return 1;
}

bool PanelHost::EnsureWordTemplate(const QString &dot)
{
    const QString path = WordTemplatePath(dot);
    if (!path.isEmpty() && FileExists(path))
        return true;
    if (path.isEmpty() || NetworkMode() != 1) {
        Warn(window_, QString::asprintf("模板文件:%ls 不存在!", qUtf16Printable(dot)));
        return false;
    }
    // From the server's folder of the same name into the same place here.
    const QString stored = WordTemplateName(dot);
    const qsizetype slash = stored.lastIndexOf(u'\\');
    CSendData request;
    request.Command = RequestCommand::DownloadFile;
    request.FileName = slash < 0 ? stored : stored.mid(slash + 1);
    request.KeyField = slash < 0 ? QString() : stored.left(slash);
    request.KeyValue = path;
    QDir().mkpath(QFileInfo(path).absolutePath());
    CGetData reply;
    if (!SubmitRequest(reply, request) || reply.Status == 0 || !FileExists(path)) {
        // A piece of a file would pass for the template next time.
        QFile::remove(path);
        Warn(window_, QString::asprintf("下载模板文件:%ls 失败!", qUtf16Printable(dot)));
        return false;
    }
    return true;
}

bool PanelHost::PrepareWordExport(CXmlDoc &document)
{
    while (document.FindChildElement(QStringLiteral("GRID"))) {
        const QString ctrl = document.GetChildAttribute(QStringLiteral("CTRL"));
        // The designer stores the focus switch as "FOCUS".
        QString focus = document.GetChildAttribute(QStringLiteral("Focus"));
        if (focus.isEmpty())
            focus = document.GetChildAttribute(QStringLiteral("FOCUS"));
        const QString dot = document.GetChildAttribute(QStringLiteral("DOT"));
        if (!dot.isEmpty() && !EnsureWordTemplate(dot))
            return false;
        // A CTRL with a blank is a statement, filled already.
        if (!ctrl.contains(u' ')) {
            ControlCommandRecord query;
            query.target = ctrl;
            query.part = focus;
            SendToWnd(window_, CMD_DATA_SOURCE, &query);
            document.SetChildAttribute(QStringLiteral("CTRL"), query.target);
            if (query.delivered == 1) {
                document.SetChildAttribute(QStringLiteral("Key"), query.part);
                document.SetChildAttribute(QStringLiteral("Val"), query.value);
                continue;
            }
            if (query.delivered == 2)
                document.SetChildAttribute(QStringLiteral("Related"), query.value);
            // A grid's rows are those it shows: its query with the filter and
            // the master's values its load sent beside it.
            const auto &positions = RegistryPositions(ctrl.section(u':', 0, 0));
            const QWidget *control = positions.isEmpty() ? nullptr : Controls[positions.first()].Value.data();
            if (const auto *grid = dynamic_cast<const PanelGrid *>(control)) {
                const GridQuerySource source = grid->QuerySource();
                if (!source.ShownFilter.isEmpty())
                    document.SetChildAttribute(QStringLiteral("Filter"), source.ShownFilter);
                if (!source.ShownValues.isEmpty())
                    document.SetChildAttribute(QStringLiteral("Values"), source.ShownValues);
            }
        }
    }
    return true;
}

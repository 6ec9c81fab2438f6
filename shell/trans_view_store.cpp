/*
 * Reads and writes the design of a navigation panel. Loading fetches a stored object tree, either
 * from the server (LoadRemote) or from the local database (LoadLocal), and passes it through
 * LoadStoredTree and LoadTree to BuildWidgets, which makes one canvas widget per child record.
 * Saving goes the other way: BuildRecords turns each widget into a CDlgFile child, the tree is
 * encoded to Base64, and OnSave sends it in a "Contents" XML document as an insert or update of
 * table Navigate. PanelKey, PanelName and CurrentPage tie a load to the next save; a negative
 * PanelKey marks a panel not yet stored.
 */
#include "shell/trans_view.h"

#include "shell/admin_right.h"
#include "shell/icon_button.h"
#include "shell/main_frame.h"
#include "shell/navigate_dlg.h"
#include "shell/navigate_set.h"
#include "shell/shell_requests.h"
#include "shell/static_ch.h"
#include "shell/transparent_static.h"

#include "core/dlg_file.h"
#include "core/get_data.h"
#include "core/icon_file.h"
#include "core/object_encoding.h"
#include "core/request_command.h"
#include "core/request_environment.h"
#include "core/request_submission.h"
#include "core/send_data.h"
#include "core/show_message.h"
#include "core/sql_literal.h"
#include "core/xml_doc.h"
#include "platform/message_box.h"
#include "data/ado_recordset.h"
#include "core/designed_rect.h"

#include <QDateTime>

#include <memory>

namespace {

// The control id given to every icon button rebuilt from a record.
constexpr int kPageButtonId = 12;

QString PanelQuery(int key)
{
    return QStringLiteral("select AutoID,NavigateName,Navigate from Navigate where AutoID=%1").arg(key);
}

// The name the server's panel of that key bears; false when the server has no
// such row or could not be asked.
bool ServerPanelName(int key, QString *name)
{
    QList<ResultRow> rows;
    if (!QueryRows(QStringLiteral("select AutoID,NavigateName from Navigate where AutoID=%1").arg(key), &rows)
        || rows.isEmpty())
        return false;
    *name = rows.first().value(QStringLiteral("NAVIGATENAME"));
    return true;
}

void StoreFont(const CLogFont &font, CDlgFile &record)
{
    record.Font.SetLogFont(font.LogFont);
    record.Font.TextColor = font.TextColor;
}

} // namespace

// The canvas is made before the query, so it exists on every path. When the query fails and the
// key is negative, loading goes on with an empty canvas instead of refusing.
bool CTransView::LoadRemote(int key)
{
    CreateCanvas();
    QList<ResultRow> rows;
    std::unique_ptr<CObject> tree;
    bool stored = false;
    const bool read = QueryRows(PanelQuery(key), &rows, true);
    if (!read && key >= 0)
        return RefuseUnread();
    if (read && !rows.isEmpty()) {
        const ResultRow &row = rows.first();
        qint64 storedKey = 0;
        // PanelKey keeps its previous value when the row's key cannot be read.
        if (ReadRowKey(row, QStringLiteral("AUTOID"), &storedKey))
            PanelKey = int(storedKey);
        PanelName = row.value(QStringLiteral("NAVIGATENAME"));
        const QString text = row.value(QStringLiteral("NAVIGATE"));
        // Empty design text counts as no stored design, and an empty canvas opens. Non-empty text
        // that does not decode to a CDlgFile is refused later, in LoadStoredTree.
        stored = !text.isEmpty();
        if (stored)
            tree = Base64ToObject(text);
    }
    // dynamic_cast gives null when the decoded object is not a CDlgFile, which together with
    // stored refuses the panel.
    return LoadStoredTree(stored, dynamic_cast<CDlgFile *>(tree.get()));
}

bool CTransView::LoadLocal(int key)
{
    // A network client lists the server's panels by the server's keys, while its
    // own copy keeps each panel under a key of its own table and under the
    // server's name. The cached panel is found by that name; a panel not cached
    // once, or not told apart there, is read from the server. Another panel's
    // design must never be saved over the chosen one.
    const bool network = NetworkMode() == 1;
    QString serverName;
    // Without the server's name, the cached copy cannot be matched, so the server copy is read
    // instead.
    if (network && !ServerPanelName(key, &serverName))
        return LoadRemote(key);
    CreateCanvas();
    CMainFrame *frame = MainFrame();
    // Without a main frame, an empty canvas opens and the call still reports success.
    if (!frame)
        return true;
    std::unique_ptr<CObject> tree;
    bool stored = false;
    CADORecordset rs(frame->DbHolder().Connection());
    const QString sql =
        network ? QStringLiteral("select AutoID,NavigateName,Navigate from Navigate where NavigateName='%1'")
                      .arg(SqlEscaped(serverName))
                : PanelQuery(key);
    if (!rs.OpenQuery(sql))
        return RefuseUnread();
    const bool found = rs.IsOpen() && !rs.IsEof();
    // No row, or more than one row, of that name means the cached copy cannot be told apart, so
    // the server is asked instead.
    if (network && (!found || rs.GetRecordCount() != 1))
        return LoadRemote(key);
    if (found) {
        rs.MoveFirst();
        stored = !rs.IsFieldNull(QStringLiteral("Navigate"));
        tree = rs.GetFieldObject(QStringLiteral("Navigate"));
        // PanelKey is the caller's key; in network mode that is the server's key, so a later save
        // updates the server's row.
        PanelKey = key;
        if (network)
            PanelName = serverName;
        else
            rs.GetFieldString(QStringLiteral("NavigateName"), PanelName);
    }
    return LoadStoredTree(stored, dynamic_cast<CDlgFile *>(tree.get()));
}

bool CTransView::RefuseUnread()
{
    // An empty canvas would be saved as a new panel beside the one not read, or
    // taken for it: nothing opens.
    platform::messageBox(this, QStringLiteral("导航面板的设计数据读取失败,无法打开!"), QStringLiteral("警告"),
                         platform::MB_OK | platform::MB_ICONWARNING);
    return false;
}

// Three outcomes: a stored design that did not decode is refused; no stored design opens an empty
// canvas (LoadTree returns false, but true is returned here); otherwise the widgets are built.
bool CTransView::LoadStoredTree(bool stored, const CDlgFile *root)
{
    if (stored && !root) {
        // Saving the empty canvas would overwrite the stored panel: nothing opens.
        platform::messageBox(this, QStringLiteral("导航面板的设计数据已损坏,无法打开!"), QStringLiteral("警告"),
                             platform::MB_OK | platform::MB_ICONWARNING);
        return false;
    }
    LoadTree(root);
    return true;
}

bool CTransView::LoadTree(const CDlgFile *root)
{
    if (!root)
        return false;
    // The canvas takes the root's designed size, and the scroll area adds 50 pixels each way. For
    // example, 800×600 becomes 850×650.
    const QSize size = DesignedRect(*root).size();
    canvas_->setGeometry(0, 0, size.width(), size.height());
    // CurrentPage is set before the widgets exist and applied only after BuildWidgets, so
    // ApplyPage sees every widget.
    CurrentPage = root->Page;
    SetScrollSizes(size + QSize(50, 50));
    BuildWidgets(*root);
    ApplyPage();
    return true;
}

void CTransView::BuildWidgets(const CDlgFile &root)
{
    // Null children and unknown ControlKind values are skipped, so they add nothing to widgets_
    // and are lost at the next save.
    for (qsizetype i = 0; i < root.Children.GetSize(); ++i) {
        const CDlgFile *record = root.Child(i);
        if (!record)
            continue;
        const QRect rect = DesignedRect(*record);
        QWidget *created = nullptr;
        if (record->ControlKind == 1) {
            auto *label = new shell::CStaticCh;
            label->Page = record->Page;
            label->PageName = record->Caption;
            label->CreateRuntimeWindow(rect, canvas_);
            label->setText(record->Name);
            label->SetFontAndColor(record->Font, record->Font.TextColor);
            label->show();
            created = label;
        } else if (record->ControlKind == 9) {
            auto *picture = new CTransparentStatic;
            picture->Font.SetLogFont(record->Font.LogFont);
            picture->Font.TextColor = record->Font.TextColor;
            picture->Page = record->Page;
            picture->TargetNodeText = record->Caption;
            picture->PageName = record->Str3;
            picture->Picture = record->Data1;
            picture->setWindowTitle(record->Name);
            picture->CreateRuntimeWindow(rect, canvas_);
            picture->SetTooltipText(record->Str4, true);
            created = picture;
        } else if (record->ControlKind == 12) {
            auto *button = new CIconButton;
            button->Create(record->Name, rect, canvas_, kPageButtonId);
            button->Font.SetLogFont(record->Font.LogFont);
            button->SetFontAndColor(record->Font, record->Font.TextColor);
            button->SetTooltipText(record->Caption, true);
            button->RefreshParam = record->Page;
            button->Flat = record->Int6;
            // Align is taken only in the range 0 to 2; any other stored value leaves the button's
            // own setting.
            if (record->Int7 >= 0 && record->Int7 <= 2)
                button->Align = record->Int7;
            if (!record->Data1.isEmpty())
                button->SetIcon(LoadIconFile(record->Data1));
            button->show();
            // HighestPageIndex only grows, over every button's page value.
            HighestPageIndex = qMax(HighestPageIndex, button->RefreshParam);
            created = button;
        } else {
            continue;
        }
        widgets_.append(created);
    }
}

// Writes each widget back with the same field mapping that BuildWidgets reads. For a label,
// Caption holds PageName. For a picture, Str3 holds PageName, Str4 the tooltip and Data1 the
// picture. For a button, Int6 holds Flat, Int7 Align, Caption the tooltip and Data1 the icon
// bytes. Geometry is relative to the canvas. Destroyed widgets and other widget types write no
// record.
void CTransView::BuildRecords(CDlgFile &root) const
{
    for (const QPointer<QWidget> &widget : widgets_) {
        if (!widget)
            continue;
        auto record = std::make_unique<CDlgFile>();
        record->ControlKind = GetNavigateControlTypeCode(widget);
        const QRect rect = widget->geometry();
        record->Left = rect.left();
        record->Top = rect.top();
        record->Width = rect.width();
        record->Height = rect.height();
        if (auto *label = dynamic_cast<shell::CStaticCh *>(widget.data())) {
            StoreFont(label->Font, *record);
            record->Page = label->Page;
            record->Name = label->text();
            record->Caption = label->PageName;
        } else if (auto *picture = dynamic_cast<CTransparentStatic *>(widget.data())) {
            StoreFont(picture->Font, *record);
            record->Page = picture->Page;
            record->Name = picture->windowTitle();
            record->Caption = picture->TargetNodeText;
            record->Str3 = picture->PageName;
            record->Str4 = picture->Tooltip;
            record->Data1 = picture->Picture;
        } else if (auto *button = dynamic_cast<CIconButton *>(widget.data())) {
            StoreFont(button->Font, *record);
            record->Page = button->RefreshParam;
            record->Int6 = button->Flat;
            record->Int7 = button->Align;
            record->Name = button->text();
            record->Caption = button->Tooltip;
            // A null icon leaves Data1 empty, which BuildWidgets reads as no icon.
            if (!button->Icon().isNull())
                record->Data1 = IconToIcoBytes(button->Icon());
        } else {
            continue;
        }
        root.AddChild(std::move(record));
    }
}

bool CTransView::OnSave()
{
    // Only a panel not yet stored asks for a name. Cancelling the dialog keeps the current
    // PanelName, and that name is still checked and used.
    if (PanelKey < 0) {
        CNavigateNameSet dialog(this);
        dialog.m_Name = PanelName;
        if (dialog.exec() == QDialog::Accepted)
            PanelName = dialog.m_Name;
        // Groups, the clients' copies and the server's design files know a panel
        // by its name: a second panel of a name is not made.
        QList<ResultRow> named;
        // A failed name check aborts the save, so a duplicate can never slip through unchecked.
        if (!QueryRows(QStringLiteral("select AutoID from Navigate where NavigateName='%1'").arg(SqlEscaped(PanelName)),
                       &named)) {
            ShowMessage(0, QStringLiteral("保存新数据失败"));
            return false;
        }
        if (!named.isEmpty()) {
            platform::messageBox(this, QStringLiteral("已有同名面板,请为新面板更改一个名称!"), QStringLiteral("提示"),
                                 platform::MB_OK);
            return false;
        }
    }
    QString text;
    {
        // The tree is scoped so that it and its child records are freed once the text is encoded.
        CDlgFile root;
        if (canvas_) {
            root.Width = canvas_->width();
            // Without a canvas, the root is saved with its default size.
            root.Height = canvas_->height();
        }
        root.Page = CurrentPage;
        BuildRecords(root);
        text = ObjectToBase64(&root);
    }
    CXmlDoc doc;
    doc.AddSiblingElement(QStringLiteral("Contents"));
    const QList<QPair<QString, QString>> items = {
        {QStringLiteral("NAVIGATENAME"), PanelName},
        {QStringLiteral("NAVIGATE"), text},
        {QStringLiteral("ModifyTime"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
    };
    for (const auto &[key, value] : items) {
        doc.AddChildElement(QStringLiteral("ITEM"), value);
        doc.SetChildAttribute(QStringLiteral("KEY"), key);
    }
    CSendData request;
    // A new panel is inserted; a stored one updates the row whose AUTOID is PanelKey.
    request.Command = PanelKey < 0 ? RequestCommand::InsertRow : RequestCommand::UpdateRow;
    if (PanelKey >= 0)
        request.KeyValue = QString::number(PanelKey);
    request.TableName = QStringLiteral("Navigate");
    request.KeyField = QStringLiteral("AUTOID");
    request.XmlData = doc.GetDocText();
    CGetData reply;
    // A failed submission and a reply with Status 0 are both reported as a failed save.
    if (!SubmitRequest(reply, request) || reply.Status == 0) {
        ShowMessage(0, QStringLiteral("保存新数据失败"));
        return false;
    }
    // A new panel keeps the key it was given, so the next save updates that row.
    bool ok = false;
    // A key that cannot be parsed or is negative leaves PanelKey negative, so the next save takes
    // the new-panel path and its name check again.
    const int newKey = reply.NewKey.trimmed().toInt(&ok);
    if (PanelKey < 0 && ok && newKey >= 0)
        PanelKey = newKey;
    ShowMessage(0, QStringLiteral("保存成功!"));
    return true;
}

// The board's arrangement mode: its menus, dragging icons, saving and clearing
// their places, and replacing the background picture.
#include "controls/icon_view.h"

#include "controls/command_menu.h"
#include "controls/img_button.h"

#include "core/awaited_request.h"
#include "core/get_data.h"
#include "core/reply_status.h"
#include "core/request_command.h"
#include "core/request_submission.h"
#include "core/send_data.h"
#include "core/sql_literal.h"
#include "core/xml_doc.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "rights/session_info.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include "platform/whole_file.h"
#include <QSet>

// Builds the right-click menu by mode. With design disabled there is none. While arranging, it
// holds the four arrangement commands. Otherwise it holds only the entry command, and only when a
// position column is set and the session may design. A null result makes OnRButtonDown show
// nothing.
std::unique_ptr<QMenu> CIconView::ArrangementMenu()
{
    // Both menus share this lambda, which hands each chosen item's id to OnArrangementCommand.
    const auto run = [this](int id) { OnArrangementCommand(id); };
    if (!DesignEnabled)
        return nullptr;
    if (arranging_)
        return BuildCommandMenu(this, QStringLiteral("方案设计"),
                                {{ID_SAVE_ARRANGEMENT, u"保存方案"},
                                 {ID_CLEAR_ARRANGEMENT, u"清空方案"},
                                 {ID_CHANGE_BACKGROUND, u"更换背景"},
                                 {ID_LEAVE_ARRANGEMENT, u"退出设计"}},
                                run);
    if (!PositionColumn.isEmpty() && CurrentSession().MayDesign)
        return BuildCommandMenu(this, QStringLiteral("设计方案"), {{ID_ENTER_ARRANGEMENT, u"设计排列方案"}}, run);
    return nullptr;
}

// Sends a menu id to its action; any id other than the five is ignored.
void CIconView::OnArrangementCommand(int id)
{
    switch (id) {
    case ID_ENTER_ARRANGEMENT:
        EnterArrangement();
        break;
    case ID_LEAVE_ARRANGEMENT:
        LeaveArrangement();
        break;
    case ID_SAVE_ARRANGEMENT:
        SaveArrangement();
        break;
    case ID_CLEAR_ARRANGEMENT:
        ClearArrangement();
        break;
    case ID_CHANGE_BACKGROUND:
        ChangeBackground();
        break;
    default:
        break;
    }
}

// Entering needs a position column to write places into. Setting each icon's Arrange flag makes
// the icon's own mouse handlers drag it instead of running its click messages.
void CIconView::EnterArrangement()
{
    if (PositionColumn.isEmpty())
        return;
    for (CImgButton *button : std::as_const(icons_))
        button->Arrange = 1;
    arranging_ = true;
}

// Clears every icon's flag, so clicks run their messages again. Icons that were moved keep their
// geometry, and nothing is written here.
void CIconView::LeaveArrangement()
{
    for (CImgButton *button : std::as_const(icons_))
        button->Arrange = 0;
    arranging_ = false;
}

// Looks up the column's type in Columns, where the last match wins and an absent column gives type
// 0. SqlKeyLiteral then quotes the key by that type.
QString CIconView::KeyLiteral(const QString &key, const QString &column) const
{
    int type = 0;
    for (const auto &[name, columnType] : Columns)
        if (name == column)
            type = columnType;
    return SqlKeyLiteral(key, type);
}

// Returns false only when the describe request cannot be submitted, or when the engine refuses it
// with a message. Otherwise *column holds the column that identifies rows, with KeyColumn as the
// default.
bool CIconView::ArrangementKeyColumn(QString *column) const
{
    *column = KeyColumn;
    // The board's rows are the position table's own rows only where the engine
    // says a column of them is that table's primary key: then that column tells
    // them apart. A joined table's key (a device's id beside its place) is no
    // key of the position table, and the designer's key column stays.
    if (WorkingSql.isEmpty())
        return true;
    // Asks the engine to describe WorkingSql; the reply's FIELD element lists COL entries carrying
    // KEY and TABLE attributes.
    CSendData request;
    request.Command = RequestCommand::DescribeQuery;
    request.SqlText = WorkingSql;
    request.IdentityFilled = true;
    CGetData reply;
    if (!SubmitRequest(reply, request))
        return false;
    // A query that cannot be described was told; a peer that does not describe
    // says nothing: the key column.
    if (reply.Status != ReplyStatus::Succeeded)
        return reply.Message.isEmpty();
    // A COL "ID" with KEY="1" and a TABLE equal to PositionTable (in any case) counts as a key.
    // Two such columns leave KeyColumn in place, and so does a key name that appears twice among
    // the COLs.
    CXmlDoc described;
    QStringList names;
    QStringList keys;
    if (described.SetDocText(reply.ResultXml) && described.FindChildElement(QStringLiteral("FIELD"))) {
        described.EnterElement();
        while (described.FindChildElement(QStringLiteral("COL"))) {
            names << described.GetChildText();
            if (described.GetChildAttribute(QStringLiteral("KEY")) == QStringLiteral("1")
                && described.GetChildAttribute(QStringLiteral("TABLE")).compare(PositionTable, Qt::CaseInsensitive) == 0)
                keys << names.last();
        }
    }
    // A name the rows hold twice does not say which of them is meant.
    if (keys.size() == 1 && names.count(keys.first()) == 1) {
        // Takes the spelling from Columns because GetFieldValue compares names exactly; if Columns
        // lacks the name, KeyColumn stays.
        for (const auto &[name, type] : Columns)
            if (name.compare(keys.first(), Qt::CaseInsensitive) == 0)
                *column = name;
    }
    return true;
}

// Builds the SaveForm payload: one CONTENTS/ITEM naming PositionTable and the control, then one
// ROW per icon with STATUS 1, the key column and its literal. Each ROW has a child ITEM setting
// PositionColumn to "x|y", so an icon at (40, 120) stores "40|120", which
// CImgButton::CreateRuntimeWindow reads back when icons are built.
QString CIconView::ArrangementDocument(const QString &keyColumn) const
{
    CXmlDoc document;
    document.AddSiblingElement(QStringLiteral("CONTENTS"));
    document.AddChildElement(QStringLiteral("ITEM"));
    document.SetChildAttribute(QStringLiteral("LIST"), PositionTable);
    document.SetChildAttributeInt(QStringLiteral("ID"), 0);
    document.SetChildAttribute(QStringLiteral("CTRLNAME"), ControlName());
    document.SetChildAttribute(QStringLiteral("SELFAUTOFIELD"), QString());
    document.SetChildAttribute(QStringLiteral("AUTOFIELDREGULATION"), QString());
    document.EnterElement();
    for (const CImgButton *button : icons_) {
        // The key is chosen exactly as in SaveArrangement's duplicate check, so the keys checked
        // there are the keys written here.
        const QString key = keyColumn == KeyColumn ? button->KeyValue : button->GetFieldValue(keyColumn);
        document.AddChildElement(QStringLiteral("ROW"));
        document.SetChildAttribute(QStringLiteral("STATUS"), QStringLiteral("1"));
        document.SetChildAttribute(QStringLiteral("KEYFIELD"), keyColumn);
        document.SetChildAttribute(QStringLiteral("KEYVAL"), KeyLiteral(key, keyColumn));
        document.EnterElement();
        document.AddChildElement(QStringLiteral("ITEM"), QString::asprintf("%d|%d", button->x(), button->y()));
        document.SetChildAttribute(QStringLiteral("KEY"), PositionColumn);
        document.LeaveElement();
    }
    document.LeaveElement();
    return document.GetDocText();
}

// Picks the key column, refuses duplicate keys, then submits under ReplyArrangement, whose failure
// ReportArrangementWrite reports.
void CIconView::SaveArrangement()
{
    if (PositionColumn.isEmpty())
        return;
    // Each icon goes to its own row: icons whose rows the column cannot tell
    // apart would all land in one of them, so nothing is written.
    QString keyColumn;
    // A failed describe sends nothing and stays in arrangement mode.
    if (!ArrangementKeyColumn(&keyColumn))
        return;
    QSet<QString> seen;
    for (const CImgButton *button : std::as_const(icons_)) {
        const QString key = keyColumn == KeyColumn ? button->KeyValue : button->GetFieldValue(keyColumn);
        // Two icons with the same key, for example both with an empty one, stop the save before
        // anything is sent. The warning names the key column, or a general word when that column
        // is empty.
        if (seen.contains(key)) {
            platform::messageBox(this,
                                 QStringLiteral("排列方案无法保存:有图标的%1相同,无法各自写入自己的行")
                                     .arg(keyColumn.isEmpty() ? QStringLiteral("键值") : keyColumn),
                                 QStringLiteral("警告"));
            return;
        }
        seen.insert(key);
    }
    CSendData request;
    request.Command = RequestCommand::SaveForm;
    request.Number1 = HostNodeId;
    request.FileName = ControlName();
    request.XmlData = ArrangementDocument(keyColumn);
    SubmitAwaitedRequest(ReplyArrangement, hwnd(), request, QStringLiteral("排列方案保存失败"));
    // The mode ends right after submission, whatever the reply turns out to be.
    LeaveArrangement();
}

// Clears the places with one UPDATE that has no WHERE clause, so every row of PositionTable loses
// its place. The icons on screen keep their geometry.
void CIconView::ClearArrangement()
{
    CSendData request;
    request.Command = RequestCommand::Query;
    request.SqlText = QString::asprintf("Update %ls set %ls=''", qUtf16Printable(PositionTable),
                                        qUtf16Printable(PositionColumn));
    SubmitAwaitedRequest(ReplyArrangementCleared, hwnd(), request, QStringLiteral("排列方案清空失败"));
    LeaveArrangement();
}

// Silent on success. Otherwise it shows the failure text for the kind, with the reply's message on
// a new line when there is one; any kind other than ReplyArrangement reads as a clear failure.
void CIconView::ReportArrangementWrite(int kind, const CGetData &reply)
{
    if (reply.Status == ReplyStatus::Succeeded)
        return;
    QString text = kind == ReplyArrangement ? QStringLiteral("排列方案保存失败") : QStringLiteral("排列方案清空失败");
    if (!reply.Message.isEmpty())
        text += QStringLiteral("\r\n") + reply.Message;
    platform::messageBox(this, text, QStringLiteral("警告"));
}

void CIconView::ChangeBackground()
{
    // The filter lists description and pattern pairs separated by "|" and ending in "||": jpg,
    // bmp, then all files.
    const QString chosen =
        ChooseLocalFile(this, QStringLiteral("jpg Files (*.jpg)|*.jpg|BMP Files (*.bmp)|*.bmp|All Files (*.*)|*.*||"),
                        platform::pictureFolder());
    if (chosen.isEmpty())
        return;
    // The copy replaces the old file only once it is whole: a failed copy leaves it.
    const QString target = ResFilePath(BackgroundImage);
    // A cancelled choice, a missing resource path or a failed copy all return before the loaded
    // picture is touched.
    if (target.isEmpty() || !platform::copyWholeFile(chosen, target))
        return;
    // The old picture data is freed before the new file is loaded into the same object.
    background_.FreePictureData();
    if (!background_.LoadPictureFile(target))
        return;
    widget()->update();
    // The icons show the board through them: they take the new picture behind
    // them as they take new colours.
    for (CImgButton *button : std::as_const(icons_)) {
        // sendEvent delivers the event synchronously, so each icon has handled it before update()
        // queues its repaint.
        QEvent changed(QEvent::PaletteChange);
        QCoreApplication::sendEvent(button, &changed);
        button->update();
    }
}

void CIconView::OnRButtonDown(const QPoint &)
{
    // The menu lives only for the synchronous exec and is destroyed on return.
    if (const std::unique_ptr<QMenu> menu = ArrangementMenu())
        menu->exec(QCursor::pos());
}

// Records the press in any mode. In arrangement mode, the first icon whose geometry contains the
// point becomes the dragged one, and its rectangle seeds the tracker; a press on empty board
// starts no drag.
void CIconView::OnLButtonDown(const QPoint &point)
{
    mouseDown_ = 1;
    if (!arranging_)
        return;
    for (CImgButton *button : std::as_const(icons_)) {
        if (button->geometry().contains(point)) {
            dragged_ = button;
            dragStart_ = button->geometry();
            tracker_.m_rect = dragStart_;
            pressPoint_ = point;
            widget()->update();
            return;
        }
    }
}

void CIconView::OnMouseMove(const QPoint &point)
{
    if (!mouseDown_ || !arranging_ || !dragged_)
        return;
    // Each move is recomputed from the rectangle and point of the press, not from the previous
    // move.
    tracker_.m_rect = CRectTracker::TrackTo(dragStart_, CRectTracker::hitMiddle, pressPoint_, point);
    widget()->update();
}

// On release the dragged icon takes the tracker's rectangle; that place exists only on screen
// until SaveArrangement writes it. mouseDown_ and pressPoint_ are reset in any mode.
void CIconView::OnLButtonUp(const QPoint &)
{
    mouseDown_ = 0;
    if (arranging_ && dragged_) {
        dragged_->setGeometry(tracker_.m_rect);
        dragged_->update();
        tracker_.m_rect = QRect();
        dragged_ = nullptr;
        widget()->update();
    }
    pressPoint_ = QPoint();
}

void CIconView::DrawTracker(QPainter &painter) const
{
    // Only a drag shows the tracker.
    if (dragged_ && !tracker_.m_rect.isEmpty())
        tracker_.Draw(painter);
}

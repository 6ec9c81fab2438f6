#include "controls/icon_view.h"

#include "controls/advanced_filter_door.h"
#include "controls/img_button.h"
#include "runtime/control_command.h"
#include "runtime/control_factory.h"
#include "runtime/control_type_code.h"
#include "runtime/design_slots.h"
#include "runtime/fuzzy_condition.h"
#include "runtime/my_log.h"
#include "runtime/panel_host.h"

#include "core/get_data.h"
#include "core/named_values.h"
#include "core/node_name_id.h"
#include "core/param_document.h"
#include "core/param_substitution.h"
#include "core/registered_messages.h"
#include "core/word_substitution.h"
#include "core/xml_doc.h"
#include "data/debug_message_sink.h"
#include "platform/control_id.h"
#include "platform/message_box.h"
#include "platform/program_folder.h"
#include "platform/window_message.h"

#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <limits>

namespace {

// The board's face where it has no background picture: red 239, green 216, blue 219.
const QColor kBoardColour(239, 216, 219);

// The field behind the icons: the background picture over the board's client
// area, or the board's colour. The icons are its children. The mouse on the field
// is the board's.
class IconBoardCanvas : public QWidget {
public:
    IconBoardCanvas(CIconView *board) : QWidget(nullptr), board_(board) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (board_->Background().HasPicture()) {
            // The board's client rectangle at the top of the field; it scrolls with the icons.
            board_->Background().RenderPicture(&painter, QRect(QPoint(0, 0), board_->viewport()->size()));
        } else {
            painter.fillRect(rect(), kBoardColour);
        }
        board_->DrawTracker(painter);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        const QPoint point = event->position().toPoint();
        if (event->button() == Qt::RightButton)
            board_->OnRButtonDown(point);
        else if (event->button() == Qt::LeftButton)
            board_->OnLButtonDown(point);
        QWidget::mousePressEvent(event);
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        board_->OnMouseMove(event->position().toPoint());
        QWidget::mouseMoveEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            board_->OnLButtonUp(event->position().toPoint());
        QWidget::mouseReleaseEvent(event);
    }

private:
    CIconView *board_;
};

QString ParamMissingText()
{
    return QStringLiteral("参数查找不全,初始化退出");
}

} // namespace

CIconView::CIconView(QWidget *parent)
    : QScrollArea(parent)
    , RuntimeControl(this, CONTROL_ICONBOARD)
{
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    setWidget(new IconBoardCanvas(this));
    // The field paints everything, also below the last row.
    viewport()->setAutoFillBackground(true);
    QPalette face = viewport()->palette();
    face.setColor(QPalette::Window, kBoardColour);
    viewport()->setPalette(face);
}

CIconView::~CIconView()
{
    ClearIcons();
    background_.FreePictureData();
}

void CIconView::ReadDesign(const CDlgFile &record)
{
    RefreshSeconds = DesignI(record, 4);
    CellWidth = DesignI(record, 5);
    CellHeight = DesignI(record, 6);
    SpaceX = DesignI(record, 7);
    SpaceY = DesignI(record, 8);
    SetControlName(DesignS(record, 0));
    SourceSql = DesignS(record, 1);
    ImageTemplate = DesignS(record, 2);
    ClickMessages = DesignS(record, 3);
    MenuMessages = DesignS(record, 4);
    BackgroundImage = DesignS(record, 5);
    TipTemplate = DesignS(record, 6);
    CaptionColumn = DesignS(record, 7);
    IconSize = DesignS(record, 8);
    PositionColumn = DesignS(record, 9);
    PositionTable = DesignS(record, 10);
    KeyColumn = DesignS(record, 11);
    ParamPanel = DesignS(record, 12);
    ParamList = DesignS(record, 13);
    DesignEnabled = DesignE(record, 0);
}

QString CIconView::ResFilePath(const QString &name)
{
    // Names come from the design and from the rows' values: only a plain file name
    // of the "Res" folder, never a path that leads out of it.
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'/') || name.contains(u'\\')
        || name.contains(QChar(0)))
        return QString();
    return platform::programPath(QStringLiteral("Res\\") + name);
}

int CIconView::IconSide(const QString &iconSize)
{
    if (iconSize == u"32*32")
        return 32;
    if (iconSize == u"48*48")
        return 48;
    if (iconSize == u"128*128")
        return 128;
    return 16;
}

void CIconView::ClearIcons()
{
    // A button's own click message may rebuild the board: the buttons go when the
    // event that runs it is over, out of sight at once.
    for (CImgButton *button : std::exchange(icons_, {})) {
        button->hide();
        button->deleteLater();
    }
    iconCache_.clear();
}

void CIconView::LoadBackground()
{
    if (BackgroundImage.isEmpty())
        return;
    background_.FreePictureData();
    const QString path = ResFilePath(BackgroundImage);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return;
    if (background_.LoadPictureData(bytes))
        background_.UpdatePictureSize(this);
    widget()->update();
}

bool CIconView::FillParameters(bool *complete)
{
    *complete = false;
    if (!ParamDocument.isEmpty()) {
        // "ITEM"s keyed by name become one element per value, named by the key.
        CXmlDoc items;
        CXmlDoc values;
        values.AddElement(QStringLiteral("Contents"), QString(), 0);
        if (items.SetDocText(ParamDocument) && items.FindElement())
            while (items.FindChildElement(QStringLiteral("ITEM")))
                AddNamedValue(values, items.GetChildAttribute(QStringLiteral("KEY")), items.GetChildText());
        BuildParamDocument(WorkingSql, values.GetDocText(), complete);
        return true;
    }
    if (!ParamPanel.isEmpty()) {
        CMyLog panel;
        panel.SetNodeID(NodeIdAfterLastDash(ParamPanel));
        if (panel.DoModal() != platform::IDOK) {
            platform::PostMessage(MessageParent(), WM_DATACHANGE, CMD_CLOSE, 0);
            return false;
        }
        BuildParamDocument(WorkingSql, panel.ValuesDocument, complete);
        return true;
    }
    if (!ParamList.isEmpty()) {
        // Fixed values of the design, put in as designed; the first entry of a name.
        const QStringList entries = ParamList.split(u'&');
        const ParamLookup designed = [&entries](const QString &name) -> std::optional<QString> {
            for (const QString &entry : entries) {
                const qsizetype equals = entry.indexOf(u'=');
                if ((equals < 0 ? entry : entry.left(equals)) == name)
                    return equals < 0 ? QString() : entry.mid(equals + 1);
            }
            return std::nullopt;
        };
        *complete = FillParams(WorkingSql, ParamTarget::Text, designed, {.identity = true}).complete;
    }
    return true;
}

void CIconView::InitAndRequest()
{
    ClearIcons();
    // Icons a build or refresh still out would bring are of the board as it was:
    // its filter or parameters may have changed since.
    DropOwnReplies(ReplyNewIcons);
    DropOwnReplies(ReplyRefresh);
    LoadBackground();
    KillTimer(RefreshTimerId);
    // A stored period past what a timer takes is the longest one, not a product
    // wrapped into a short one that would query without pause.
    if (RefreshSeconds > 0)
        SetTimer(RefreshTimerId, int(qMin(qint64(RefreshSeconds) * 1000, qint64(std::numeric_limits<int>::max()))));
    if (SourceSql.isEmpty())
        return;
    WorkingSql = SourceSql;
    WorkingSqlFilled = !HoldsParamWord(WorkingSql);
    // The login's words go in with the values (FillParameters), or alone into a
    // text without parameters: never into a value's own text.
    if (WorkingSqlFilled)
        ReplaceIdentityWords(WorkingSql);
    else if (!FillParameters(&WorkingSqlFilled))
        return;
    if (!WorkingSqlFilled) {
        platform::messageBox(this, ParamMissingText(), QStringLiteral("警告"));
        return;
    }
    const QString sql = ReplaceFilterMacro(WorkingSql, FilterCondition);
    FilterCondition.clear();
    SubmitOwnQuery(ReplyNewIcons, sql, true);
}

void CIconView::RefreshRequest()
{
    if (WorkingSql.isEmpty())
        return;
    if (!WorkingSqlFilled) {
        platform::messageBox(this, ParamMissingText(), QStringLiteral("警告"));
        return;
    }
    SubmitOwnQuery(ReplyRefresh, WorkingSql, true);
}

LRESULT CIconView::FuzzyFilter(const ControlCommandRecord &record)
{
    QString filled;
    const FuzzyCondition outcome = FillFuzzyCondition(
        record, [this](const QString &name) { return AskPanelValue(name); }, {}, &filled);
    if (outcome == FuzzyCondition::Empty) {
        platform::messageBox(this, QStringLiteral("模糊查询不能为空"), QStringLiteral("警告"));
        return 0;
    }
    // A value that cannot stand where its word is, like one no control gave, would
    // leave its word in the query; a "?" inside a value is the user's own.
    if (outcome == FuzzyCondition::Unfilled) {
        platform::messageBox(this, ParamMissingText(), QStringLiteral("警告"));
        return 0;
    }
    FilterCondition = filled;
    InitAndRequest();
    return 1;
}

LRESULT CIconView::AdvancedFilter()
{
    CXmlDoc fields;
    fields.AddElement(QStringLiteral("Contents"), QString(), 0);
    for (qsizetype i = 1; i < Columns.size(); ++i) {
        fields.AddChildElement(QStringLiteral("ITEM"), Columns[i].first);
        fields.SetChildAttributeInt(QStringLiteral("TYPE"), Columns[i].second);
    }
    QString condition;
    if (!RunAdvancedFilter(this, fields.GetDocText(), &condition))
        return 0;
    FilterCondition = condition;
    InitAndRequest();
    return 1;
}

LRESULT CIconView::SendToParentWindow(int code, ControlCommandRecord &record) const
{
    return SendMessageToReceiver(code, record);
}

LRESULT CIconView::OnDataChange(int code, ControlCommandRecord &record)
{
    switch (code) {
    case CMD_RELOAD:
        RefreshRequest();
        return 0;
    case CMD_FUZZY_FILTER:
        return FuzzyFilter(record);
    case CMD_ADVANCED_FILTER:
        return AdvancedFilter();
    case CMD_REBUILD_ICONS:
        InitAndRequest();
        return 0;
    default:
        return 0;
    }
}

void CIconView::OnTimer(int id)
{
    if (id == RefreshTimerId)
        RefreshRequest();
    RuntimeControl::OnTimer(id);
}

void CIconView::OnOwnReply(int kind, const CGetData &reply)
{
    if (kind == ReplyArrangement || kind == ReplyArrangementCleared) {
        ReportArrangementWrite(kind, reply);
        return;
    }
    if (reply.Status != 1)
        return;
    if (kind == ReplyNewIcons)
        BuildIcons(reply);
    else if (kind == ReplyRefresh)
        RefreshIcons(reply);
}

void CIconView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    SetCanvasSize(widget()->height());
}

void CIconView::SetCanvasSize(int height)
{
    // No horizontal scrolling: the field is as wide as the board shows.
    widget()->resize(viewport()->width(), qMax(height, viewport()->height()));
}

CIconView *CreateIconView(const QRect &rect, QWidget *parent)
{
    auto *view = new CIconView(parent);
    view->CreateRuntimeWindow(rect, parent, 0);
    view->widget()->resize(rect.size());
    return view;
}

QWidget *BuildIconView(const CDlgFile &record, const ControlSite &site)
{
    CIconView *view = CreateIconView(site.Rect, site.Parent);
    view->ReadDesign(record);
    view->HostNodeId = site.Host.NodeID;
    view->InitAndRequest();
    return view;
}

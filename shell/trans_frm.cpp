/*
 * Builds the panel designer's window: a CTransView in the centre and two top toolbars made from
 * the kWidgetBar and kLayoutBar tables. Every button's action carries its command id and, when
 * triggered, hands that id to the view's OnCommand, where the command is carried out.
 * CommandAction finds an action again by the same id.
 */
#include "shell/trans_frm.h"

#include "shell/navigate_icons.h"
#include "shell/trans_view.h"

#include "platform/control_id.h"

#include <QAction>
#include <QToolBar>

namespace {

// One toolbar entry. An entry with id 0 becomes a separator, and its tip is never read.
struct BarButton {
    int Id; // 0: a separator
    const char16_t *Tip;
};

const BarButton kWidgetBar[] = {
    {ID_NAV_LABEL, u"静态文本控件"}, {ID_NAV_PICTURE, u"图片控件"},  {ID_NAV_PAGE_BUTTON, u"导航控件"},
    {0, nullptr},                    {ID_NAV_PROPERTIES, u"属性设置"}, {0, nullptr},
    {ID_NAV_DELETE_CURRENT, u"删除当前"}, {ID_NAV_DELETE_ALL, u"删除全部"}, {0, nullptr},
    {ID_NAV_SAVE, u"保存"},
};

const BarButton kLayoutBar[] = {
    {ID_NAV_ALIGN_LEFT, u"左对齐"},       {ID_NAV_ALIGN_RIGHT, u"右对齐"},      {ID_NAV_ALIGN_TOP, u"上对齐"},
    {ID_NAV_ALIGN_BOTTOM, u"下对齐"},     {ID_NAV_SPACE_ACROSS, u"横向间隔均匀"}, {ID_NAV_SPACE_DOWN, u"纵向间隔均匀"},
    {ID_NAV_SAME_WIDTH, u"宽度相等"},     {ID_NAV_SAME_HEIGHT, u"高度相等"},    {ID_NAV_SAME_SIZE, u"大小相等"},
};

} // namespace

CTransFrm::CTransFrm(QWidget *parent)
    : QMainWindow(parent)
    , view_(new CTransView(this))
{
    // The window deletes itself when closed, so its owner must not delete it as well.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("CTransFrm"));
    setCentralWidget(view_);
    OnCreate();
    // Focus goes to the view so that its key handlers see Ctrl.
    view_->setFocus();
}

bool CTransFrm::OnCreate()
{
    // Generic over the table, so both arrays, of different lengths, go through the same loop. The
    // bar's object name includes its resource id, which gives each bar a distinct name.
    const auto make = [this](int resourceId, const QString &name, const auto &buttons) {
        auto *bar = new QToolBar(name, this);
        bar->setObjectName(QStringLiteral("Toolbar%1").arg(resourceId));
        bar->setIconSize(QSize(32, 32));
        bar->setAllowedAreas(Qt::AllToolBarAreas);
        for (const BarButton &button : buttons) {
            if (button.Id == 0) {
                bar->addSeparator();
                continue;
            }
            const QString tip = QString::fromUtf16(button.Tip);
            QAction *action = bar->addAction(LoadNavigateIcon(button.Id), tip);
            // The id is stored on the action so that a lookup by id can find the button later.
            action->setData(button.Id);
            action->setToolTip(tip);
            action->setStatusTip(tip);
            // Copied out of the loop entry, so the slot keeps the id by value after the loop ends.
            const int id = button.Id;
            connect(action, &QAction::triggered, this, [this, id] { view_->OnCommand(id); });
        }
        addToolBar(Qt::TopToolBarArea, bar);
        return bar;
    };
    widgetBar_ = make(IDR_NAVIGATE_TOOLBAR, QStringLiteral("控件"), kWidgetBar);
    layoutBar_ = make(IDR_NAVIGATE_LAYOUT_TOOLBAR, QStringLiteral("布局"), kLayoutBar);
    return widgetBar_ && layoutBar_;
}

QAction *CTransFrm::CommandAction(int id) const
{
    // Searches the widget bar's actions first, then the layout bar's. Both bars exist once the
    // constructor has called OnCreate.
    return platform::actionById(widgetBar_->actions() + layoutBar_->actions(), id);
}

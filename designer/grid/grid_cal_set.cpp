#include "designer/grid/grid_cal_set.h"

#include "designer/dlg_view.h"
#include "designer/editors/item_list_editor.h"
#include "designer/editors/sql_cal_dlg.h"
#include "designer/editors/trigger_dlg.h"

#include "runtime/control_type_code.h"
#include "runtime/panel_host.h"

#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QGroupBox *Framed(const QString &title, QWidget *list, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addWidget(list);
    return box;
}

} // namespace

CGridCalSet::CGridCalSet()
{
    auto *layout = new QVBoxLayout(this);
    Verifications = NewVerificationList(this);
    layout->addWidget(Framed(QStringLiteral("操作前验证"), Verifications, this));
}

void CGridCalSet::OnInitPage()
{
    const int nodeId = Canvas ? Canvas->NodeId : -1;
    const QString name = Grid ? Grid->ControlName : QString();
    Triggers = new CTriggerList(QString::number(nodeId), name, this);
    Calculations = new CSqlCalList(Canvas, nodeId, name, [this] { return ResultCandidates(); }, this);
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    layout->addWidget(Framed(QStringLiteral("触发器"), Triggers, this));
    layout->addWidget(Framed(QStringLiteral("保存后SQL计算"), Calculations, this));
    auto *note = new QLabel(QStringLiteral("注:保存后SQL计算是一种特殊的触发器,其计算结果直接在后台更新相应数据,"
                                           "并将结果返回到客户端并显示。"),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);

    if (Grid)
        Verifications->Load(Grid->SqlVerify);
    Calculations->Load();
    Triggers->Load();
}

QString CGridCalSet::ResultCandidates() const
{
    QStringList names;
    for (const KeyValueItem &item : CanvasControls(Canvas)) {
        const QObject *control = item.Value.data();
        if (!control)
            continue;
        const int kind = GetControlTypeCode(control);
        if (kind == CONTROL_PANEL) {
            if (const auto *panel = dynamic_cast<const PanelHost *>(control); panel && !panel->SQLText.isEmpty())
                names.append(item.Name);
        } else if (const auto *grid = dynamic_cast<const CGridCtrl *>(control); grid && kind == CONTROL_GRID) {
            if (grid->GridType == 0 || (grid == Grid && grid->GridType == 1))
                names.append(item.Name);
        }
    }
    return names.join(u';');
}

void CGridCalSet::WriteToGrid()
{
    if (Grid)
        Grid->SqlVerify = Verifications->StoredText();
}

/*
 * Builds the grid's calculation page. The constructor creates the verification list; OnInitPage
 * adds a trigger list and an SQL calculation list once the canvas and grid are known. Only the
 * verifications go back to the grid, through WriteToGrid; the trigger and calculation lists are
 * loaded from the owner they were given.
 */
#include "designer/grid/grid_cal_set.h"

#include "designer/dlg_view.h"
#include "designer/editors/item_list_editor.h"
#include "designer/editors/sql_cal_dlg.h"
#include "designer/editors/trigger_dlg.h"

#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

CGridCalSet::CGridCalSet()
{
    auto *layout = new QVBoxLayout(this);
    Verifications = NewVerificationList(this);
    layout->addWidget(FramedWidget(QStringLiteral("操作前验证"), Verifications, this));
}

void CGridCalSet::OnInitPage()
{
    const int nodeId = Canvas ? Canvas->NodeId : -1;
    // The rules stand under the name the grid was stored with until the design
    // is saved again.
    const RulesOwner owner =
        Grid ? RulesOwnerOn(Canvas, Grid, Grid->ControlName) : RulesOwner{QString::number(nodeId), QString(), std::nullopt};
    // Created here rather than in the constructor because their owner needs Canvas and Grid, which
    // the constructor does not receive.
    Triggers = new CTriggerList(owner, this);
    // The callback lets the list fetch ResultCandidates whenever it needs them, instead of holding
    // a fixed copy.
    Calculations = new CSqlCalList(Canvas, owner, [this] { return ResultCandidates(); }, this);
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    layout->addWidget(FramedWidget(QStringLiteral("触发器"), Triggers, this));
    layout->addWidget(FramedWidget(QStringLiteral("保存后SQL计算"), Calculations, this));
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
    return MasterCandidates(Canvas, Grid).join(u';');
}

void CGridCalSet::WriteToGrid()
{
    if (Grid)
        Grid->SqlVerify = Verifications->StoredText();
}

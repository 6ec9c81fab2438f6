/*
 * Keeps the fixed list of kinds that picked controls can be converted to, and the dialog that
 * picks one. The combo lists the names in that order, so a combo index is also an index into
 * ConvertTargets, and OnOK turns it into the kind.
 */
#include "designer/editors/convert_ctrl.h"

#include "runtime/control_type_code.h"

#include "platform/message_box.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

const QList<ConvertTarget> &ConvertTargets()
{
    // The tab control, its pages and the later kinds are no targets.
    static const QList<ConvertTarget> targets = {
        {QStringLiteral("Static"), CONTROL_STATIC},
        {QStringLiteral("Group"), CONTROL_GROUPBOX},
        {QStringLiteral("Edit"), CONTROL_EDIT},
        {QStringLiteral("RichEdit"), CONTROL_RICHEDIT},
        {QStringLiteral("CheckButton"), CONTROL_CHECKBOX},
        {QStringLiteral("ListBox"), CONTROL_DROPDOWN},
        {QStringLiteral("DateTimeCtrl"), CONTROL_DATETIME},
        {QStringLiteral("Grid"), CONTROL_GRID},
        {QStringLiteral("Picture"), CONTROL_PICTURE},
        {QStringLiteral("OleCtrl"), CONTROL_ATTACHMENT},
        {QStringLiteral("RadioButton"), CONTROL_RADIO},
        {QStringLiteral("Button"), CONTROL_BUTTON},
        {QStringLiteral("Chart"), CONTROL_CHART},
    };
    // The list is built once, on the first call, and the same object is returned each time; its
    // order is the combo's order.
    return targets;
}

CConvertCtrl::CConvertCtrl(QWidget *parent)
    : CDesignerDialog(parent)
    , Kinds(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("控件类型更改"));
    for (const ConvertTarget &target : ConvertTargets())
        Kinds->addItem(target.Name);
    // No entry is preselected, so the user has to choose one.
    Kinds->setCurrentIndex(-1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("主选择要转成的控件类型:"), this));
    layout->addWidget(Kinds);
    AddOkCancel(layout);
    resize(260, 110);
}

void CConvertCtrl::OnOK()
{
    const int index = Kinds->currentIndex();
    // Index -1 means nothing was chosen; the bounds check also covers any index past the list.
    if (index < 0 || index >= ConvertTargets().size()) {
        platform::messageBox(this, QStringLiteral("请选择要更改成的控件类型"), QStringLiteral("警告"),
                             platform::MB_OK | platform::MB_ICONWARNING);
        Kind = -1;
    } else {
        Kind = ConvertTargets()[index].Kind;
    }
    // accept() runs on both paths, so a caller must check Kind and not only the dialog's result.
    accept();
}

#include "runtime/panel_host.h"

#include "runtime/control_factory.h"
#include "runtime/control_type_code.h"
#include "runtime/design_slots.h"

#include "core/dlg_file.h"

#include <QVariant>
#include <QWidget>

void PanelHost::CreateControls(const CObArray &children, QWidget *parent, KeyValueArray &list, const PanelScale &scale)
{
    for (qsizetype i = 0; i < children.GetSize(); ++i) {
        const auto *record = dynamic_cast<const CDlgFile *>(children.GetAt(i));
        if (!record)
            continue;
        const int kind = record->ControlKind;
        const ControlBuilder build = FindControlKind(kind);
        if (!build)
            continue; // kinds that are never created here, and unknown kinds

        QRect rect = ControlRect(*record, scale);
        if (kind == CONTROL_DROPDOWN)
            rect = DropDownRect(rect);
        QWidget *control = build(*record, ControlSite{*this, parent, rect, scale});
        if (!control)
            continue;
        // The button's key, I7, is both the hot key and the key it stands for; -1 is none.
        if (kind == CONTROL_BUTTON && DesignI(*record, 7) >= 0)
            RegisterHotKey(control, DesignI(*record, 7));
        // What the engine itself reads of a control: the place of a value control in
        // the Enter and Tab order, the item list of a drop-down or check list.
        if (kind == CONTROL_EDIT || kind == CONTROL_RICHEDIT || kind == CONTROL_DROPDOWN || kind == CONTROL_DATETIME)
            control->setProperty(TabIndexProperty, DesignI(*record, 4));
        if (kind == CONTROL_DROPDOWN || kind == CONTROL_CHECKLIST)
            control->setProperty(ItemListProperty, DesignS(*record, 1));
        if (kind == CONTROL_STATIC || kind == CONTROL_CHECKBOX)
            control->setProperty(ValueFlagProperty, DesignI(*record, 6));
        else if (kind == CONTROL_GROUPBOX)
            control->setProperty(ValueFlagProperty, DesignI(*record, 4));

        const KeyValueItem item{DesignS(*record, 0), control, QString()};
        Controls.Add(item);
        list.Add(item);
        indexedControls_ = -1;
    }
}

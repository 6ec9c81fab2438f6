#include "designer/dlg_view.h"

#include "grid/grid_ctrl.h"

#include "core/dlg_file.h"

#include <QSet>

#include <array>

void CDlgView::FollowControlName(const QString &from, const QString &to)
{
    if (from.isEmpty() || from == to)
        return;
    if (Panel && !Panel->ChildTable.isEmpty()) {
        QStringList bound = Panel->ChildTable.split(u';', Qt::SkipEmptyParts);
        bool changed = false;
        for (qsizetype i = bound.size() - 1; i >= 0; --i) {
            if (bound[i] != from)
                continue;
            changed = true;
            if (to.isEmpty() || bound.contains(to))
                bound.removeAt(i);
            else
                bound[i] = to;
        }
        // An untouched list keeps its bytes.
        if (changed)
            Panel->ChildTable = bound.join(u';');
    }
    // The grid's member and the string of its design record (what the save writes).
    struct Named {
        QString CGridCtrl::*Member;
        int Slot;
    };
    static constexpr std::array<Named, 4> kNamed = {{{&CGridCtrl::RecordCountName, 12},
                                                     {&CGridCtrl::RecordPageName, 13},
                                                     {&CGridCtrl::CurPageName, 14},
                                                     {&CGridCtrl::MastDataName, 15}}};
    for (const KeyValueItem &item : Controls) {
        auto *grid = dynamic_cast<CGridCtrl *>(item.Value.data());
        if (!grid)
            continue;
        CDlgFile *record = Designs.RecordOf(grid);
        for (const Named &named : kNamed) {
            if (grid->*named.Member == from)
                grid->*named.Member = to;
            if (record && record->String(named.Slot) == from)
                record->String(named.Slot) = to;
        }
    }
}

QStringList CDlgView::ListedNames() const
{
    QStringList names;
    for (const KeyValueItem &item : Controls)
        names << item.Name;
    return names;
}

void CDlgView::DropReferencesOfGone(const QStringList &before)
{
    QSet<QString> borne;
    for (const KeyValueItem &item : Controls)
        if (item.Value)
            borne.insert(item.Name);
    QSet<QString> dropped;
    for (const QString &name : before)
        if (!name.isEmpty() && !borne.contains(name) && !dropped.contains(name)) {
            dropped.insert(name);
            FollowControlName(name, QString());
        }
}

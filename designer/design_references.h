#pragma once

#include "core/control_references.h"
#include "core/reference_slots.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class CDlgView;
class CDlgFile;

// While a design is open, every name of a control in its texts (the slots
// ReferenceSlotsOf lists: bound grids, masters, messages, calculations,
// statements' words...) is held by the control itself, not by the name. A text
// is read when the design opens, and again whenever a property dialog or a
// placing tool has written it, with the names the controls bore while it was
// written; after every change of names (a rename, a trade of names, a
// deletion, a conversion) and before the design is saved, every text is
// written with the names the controls bear then. A name of a control that is
// gone leaves the text where the text allows it (a list's item, a message or
// a calculation for it); where it does not (a statement's word), it stays,
// pointing at nothing, and is named when the deletion is asked for. No control
// placed later takes a name so kept, and none inherits what a gone control
// held.
class DesignReferences {
public:
    using Resolve = std::function<QWidget *(const QString &name)>;

    // The design as opened: every text read, each name of a control held by it.
    void Hold(CDlgView &view);
    // Texts written since they were last written here read anew, a name
    // standing for the control `resolve` gives (none: the text's own).
    void ReadChanged(CDlgView &view, const Resolve &resolve);
    // The same with the names the canvas's lists hold now.
    void ReadChanged(CDlgView &view);
    // Every text written with the names the controls bear now (a text written
    // since it was last read here is read first, with those names).
    void Write(CDlgView &view);
    // A converted control is the one the references held.
    void Replace(const QWidget *old, QWidget *made);
    // What deleting the controls (and what lies inside them) would leave
    // pointing at nothing: one line per text, "owner: names", and one per
    // other panel whose openings hand values to them by their stored names.
    QStringList LeftEmptyBy(CDlgView &view, const QList<QWidget *> &gone) const;
    // The names the references of gone controls go on bearing.
    const QSet<QString> &NamesOfGone() const { return namesOfGone_; }

private:
    struct Identity {
        QPointer<QWidget> Control;
        QString LastName;
    };
    struct HeldText {
        QPointer<QWidget> Owner;
        int Slot = 0;
        ReferenceForm Form = ReferenceForm::Name;
        QString Original;          // the text as read
        QHash<QString, int> Ids;   // each name of a control in it: the control's identity
        QString Written;           // the text as last written or read
    };
    int IdOf(QWidget *control);
    void Read(HeldText &held, const QString &text, ReferenceForm form, qint64 node, const Resolve &resolve);
    FollowName Follow(CDlgView &view, const HeldText &held, const QSet<const QWidget *> *gone) const;

    QList<Identity> identities_;
    QList<HeldText> texts_;
    QSet<QString> namesOfGone_;
};

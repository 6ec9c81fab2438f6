#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The names of a panel's controls (and of the panel itself) inside the texts of
// its design: which parts of a text name a control, in each form a design text
// takes, and that text written again with those names followed. Only a name the
// follower knows is touched; everything else of the text stays as it is, byte
// for byte, and a text in which nothing changes comes back unchanged.

// How a design text names controls.
enum class ReferenceForm {
    // The whole text is one name (a grid's master, record-count and page
    // controls, a chart's grid). A gone control leaves it empty.
    Name,
    // Names separated by ";" (a panel's bound detail grids, a master grid's
    // reloaded controls, message 53's detail grids). A gone name leaves the list.
    NameList,
    // "column-control" items separated by ";" (a grid's sums and averages, each
    // handed into the control after the first "-"). A gone control's item goes.
    ColumnTargets,
    // "control=column" items separated by ";" (an edit's lookup, each column
    // handed into the control before the first "="). A gone control's item goes.
    TargetColumns,
    // A statement or script whose parameter words ("?name", "?name:part") the
    // panel's controls answer. A word of a gone control stays: it is reported.
    Words,
    // Checks ("Contents" of "ITEM"s, the statement as the item's text) whose
    // words the panel's controls answer.
    Tips,
    // Field calculations: each ITEM's "RESULT" receives the value, its text is
    // the formula (words). A calculation into a gone control goes.
    Calculations,
    // A control's message list: each ITEM's "ACCEPT" receives it, "MESSAGEPAR"
    // is its parameter (which may name controls by its "MESSAGETYPE"), its
    // text the condition; the words of both are the panel's controls. A
    // message to a gone control goes, as does one that exists only to hand a
    // gone control something (messages 17, 18, 21, 55, 56).
    Messages,
    // The same list run by a control that fills the words from its own rows
    // (a tree's node, an icon board's icon, an HTML page): receivers and the
    // parameters that name controls follow, the words are the rows' own.
    RowMessages,
    // A button's message list: "ACCEPT", "MESSAGETYPE", the parameter as the
    // item's text; the words are the panel's controls.
    ButtonMessages,
    // The same in a grid operation, whose words are the grid row's columns.
    RowButtonMessages,
    // A grid's operation list: each ITEM's "MESSAGE" child holds a
    // RowButtonMessages list.
    GridOperations,
};

// What a name of a text stands for when it is followed.
struct NameFollow {
    enum Kind {
        NoControl, // no control bears it: the text's own
        Same,      // a control's, which bears it still
        Renamed,   // a control's, which bears `name` now
        Gone,      // a control's that is gone; where nothing can be dropped the
                   // text goes on bearing `name`, and it is reported
    };
    Kind kind = NoControl;
    QString name;

    static NameFollow none() { return {}; }
    static NameFollow same() { return {Same, QString()}; }
    static NameFollow renamed(const QString &to) { return {Renamed, to}; }
    static NameFollow gone(const QString &left) { return {Gone, left}; }
};
using FollowName = std::function<NameFollow(const QString &name)>;

struct FollowedReferences {
    QString text;
    bool changed = false;
    // The names of gone controls the text goes on bearing ("?Edit0" in a
    // statement, a Word block's control): references left empty.
    QStringList kept;
};

// The text with every name of a control in it followed as `follow` says. The
// follower is asked for every word and name the form may hold, so that a
// recording follower lists a text's references. A message of the text that
// opens its own panel (`ownNode`, message 8 "node@key=value") names that
// panel's controls by its keys too.
FollowedReferences FollowReferences(const QString &text, ReferenceForm form, const FollowName &follow,
                                    qint64 ownNode = 0);

// Another panel's text: only the keys of its messages that open the panel
// `openedNode` (message 8, "node@key=value;...", each key the opened panel's
// control that takes the value) are followed; a gone control's item goes.
// Everything else names the text's own panel and stays as it is.
FollowedReferences FollowOpenedPanelKeys(const QString &text, ReferenceForm form, qint64 openedNode,
                                         const FollowName &follow);

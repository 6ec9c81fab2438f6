#include "core/control_references.h"

#include "core/node_name_id.h"
#include "core/param_substitution.h"
#include "core/xml_attribute_scanner.h"
#include "core/xml_doc.h"

#include <QHash>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The message types whose parameter names controls, as their receivers read it.
enum : int {
    kRefOpenWindow = 8,        // "node@key=value;...": a value that names a control is its value
    kRefCalcByName = 17,       // the control that receives the calculation
    kRefCalcByParam = 18,      // the control the calculations take
    kRefGotoPage = 21,         // the control that gives the page number
    kRefMasterDetailSave = 53, // the detail grids, ";" between them
    kRefSumColumns = 55,       // "control@column": the control that takes the total
    kRefSelfListRow = 56,      // "control@column": the control that gives the value
    kRefUncheckChildren = 58,  // the control that stays ticked
    kRefExportWord = 77,       // the Word description: each block's "CTRL"
};

// Follows the names of one text and notes the gone ones it keeps. The names
// of the text's own panel go to `follow` (none: they stay as they are); the
// keys of a message that opens the panel `keysNode` (message 8) name that
// panel's controls and go to `keys`.
class RefFollower {
public:
    RefFollower(const FollowName *follow, const FollowName *keys, qint64 keysNode)
        : follow_(follow), keys_(keys), keysNode_(keysNode)
    {
    }

    NameFollow operator()(const QString &name) const
    {
        return name.isEmpty() || !follow_ ? NameFollow::none() : (*follow_)(name);
    }
    // Whether the keys of a message opening `node` are followed.
    bool FollowsKeysOf(qint64 node) const { return keys_ && node > 0 && node == keysNode_; }
    NameFollow Key(const QString &name) const { return name.isEmpty() ? NameFollow::none() : (*keys_)(name); }
    void Keep(const QString &name)
    {
        if (!kept.contains(name))
            kept << name;
    }
    QStringList kept;

private:
    const FollowName *follow_;
    const FollowName *keys_;
    qint64 keysNode_;
};

// "?name" and "?name:part" words, found as the fill of the words finds them
// (the whole word, else its longest start a control bears where a name may
// end). In a document's raw text a new name goes in escaped.
QString FollowWordsOf(const QString &text, RefFollower &follow, bool xml)
{
    if (!text.contains(u'?'))
        return text;
    QString out = text;
    FillParams(out, ParamTarget::Text, [&](const QString &word) -> std::optional<QString> {
        const qsizetype colon = word.indexOf(u':');
        const QString name = colon > 0 ? word.left(colon) : word;
        const QString part = colon > 0 ? word.mid(colon) : QString();
        const NameFollow to = follow(name);
        switch (to.kind) {
        case NameFollow::NoControl:
            return std::nullopt;
        case NameFollow::Same:
            return u'?' + word;
        case NameFollow::Gone:
            follow.Keep(to.name);
            break;
        case NameFollow::Renamed:
            break;
        }
        const QString written = u'?' + to.name + part;
        return xml ? CXmlDoc::EscapeText(written, true) : written;
    });
    return out;
}

// A text that is one name; *gone when its control is gone (the text then empty).
QString FollowWholeName(const QString &text, RefFollower &follow, bool *gone)
{
    const NameFollow to = follow(text);
    if (to.kind == NameFollow::Gone) {
        *gone = true;
        return QString();
    }
    return to.kind == NameFollow::Renamed ? to.name : text;
}

// Where an item of a ";" list holds its name: [first, first + length); length
// 0 for an item that holds none.
using RefNameSpan = std::pair<qsizetype, qsizetype> (*)(QStringView item);

std::pair<qsizetype, qsizetype> WholeItem(QStringView item)
{
    return {0, item.size()};
}

std::pair<qsizetype, qsizetype> AfterFirstDash(QStringView item)
{
    const qsizetype dash = item.indexOf(u'-');
    return dash > 0 ? std::pair<qsizetype, qsizetype>{dash + 1, item.size() - dash - 1} : std::pair<qsizetype, qsizetype>{0, 0};
}

std::pair<qsizetype, qsizetype> BeforeFirstEquals(QStringView item)
{
    const qsizetype equals = item.indexOf(u'=');
    return equals > 0 ? std::pair<qsizetype, qsizetype>{0, equals} : std::pair<qsizetype, qsizetype>{0, 0};
}

// A ";" list: an item whose control is gone leaves it; the separators of the
// others stay as they were.
QString FollowListItems(const QString &text, RefFollower &follow, RefNameSpan span)
{
    if (text.isEmpty())
        return text;
    const QStringList items = text.split(u';');
    QStringList out;
    bool changed = false;
    for (const QString &item : items) {
        const auto [first, length] = span(item);
        const NameFollow to = length > 0 ? follow(item.mid(first, length)) : NameFollow::none();
        if (to.kind == NameFollow::Gone) {
            changed = true;
            continue;
        }
        if (to.kind == NameFollow::Renamed) {
            out << item.left(first) + to.name + item.mid(first + length);
            changed = true;
            continue;
        }
        out << item;
    }
    return changed ? out.join(u';') : text;
}

// "node@key=value;...": the values that name a control of this panel (the
// receiver takes such a bare name for the control's value), and, when the
// message opens a panel whose keys are followed, the keys, each the control of
// the opened panel that takes its value; a gone control's item goes.
QString FollowOpenWindowValues(const QString &text, RefFollower &follow)
{
    const qsizetype at = text.indexOf(u'@');
    if (at <= 0)
        return text;
    const QString node = text.left(at).trimmed();
    const bool keys = !node.startsWith(u'?') && follow.FollowsKeysOf(LeadingNodeId(node));
    const QStringList items = text.mid(at + 1).split(u';');
    QStringList out;
    bool changed = false;
    for (QString item : items) {
        const qsizetype equals = item.indexOf(u'=');
        if (equals < 0) {
            out << item;
            continue;
        }
        const QString key = item.left(equals);
        const NameFollow keyTo = keys && !key.startsWith(u'?') ? follow.Key(key) : NameFollow::none();
        if (keyTo.kind == NameFollow::Gone) {
            changed = true;
            continue;
        }
        if (keyTo.kind == NameFollow::Renamed) {
            item = keyTo.name + item.mid(equals);
            changed = true;
        }
        const qsizetype valueAt = item.indexOf(u'=') + 1;
        const QString value = item.mid(valueAt);
        const NameFollow to = value.startsWith(u'?') ? NameFollow::none() : follow(value);
        if (to.kind == NameFollow::Gone)
            follow.Keep(to.name);
        else if (to.kind == NameFollow::Renamed) {
            item = item.left(valueAt) + to.name;
            changed = true;
        }
        out << item;
    }
    return changed ? text.left(at + 1) + out.join(u';') : text;
}

// Splices of a document's raw text, made last to first.
class RefEdits {
public:
    void Replace(qsizetype first, qsizetype end, const QString &with) { edits_.push_back({first, end, with}); }
    QString Apply(QString text)
    {
        std::sort(edits_.begin(), edits_.end(), [](const Edit &a, const Edit &b) { return a.first > b.first; });
        for (const Edit &edit : edits_)
            text.replace(edit.first, edit.end - edit.first, edit.with);
        return text;
    }
    bool IsEmpty() const { return edits_.empty(); }
    void Take(RefEdits &&other)
    {
        edits_.insert(edits_.end(), other.edits_.begin(), other.edits_.end());
        other.edits_.clear();
    }

private:
    struct Edit {
        qsizetype first;
        qsizetype end;
        QString with;
    };
    std::vector<Edit> edits_;
};

// One element of a parsed document, with its attributes' and its text's places
// in the raw text.
class RefElement {
public:
    RefElement(const CXmlDoc &doc, int pos) : doc_(doc), entry_(doc.GetEntry(pos))
    {
        XmlAttributeScanner scan(doc.GetDocText(), entry_);
        XmlAttributeScanner::Attribute a;
        while (scan.Next(a))
            if (a.hasValue)
                attributes_.insert(a.Name().toString(), {a.valueStart, a.valueEnd});
    }

    bool Has(const QString &name) const { return attributes_.contains(name); }
    QString Attribute(const QString &name) const
    {
        const auto found = attributes_.constFind(name);
        if (found == attributes_.cend())
            return QString();
        return CXmlDoc::UnescapeText(QStringView(doc_.GetDocText()).mid(found->first, found->second - found->first));
    }
    // Writes the attribute's new value where it stands.
    void SetAttribute(RefEdits &edits, const QString &name, const QString &value) const
    {
        const auto found = attributes_.constFind(name);
        if (found != attributes_.cend())
            edits.Replace(found->first, found->second, CXmlDoc::EscapeText(value, true));
    }
    // The element's own text: between its tags, when no element stands inside.
    bool HasText() const { return entry_.endTagLength > 0 && entry_.firstChild == 0; }
    QString Text() const
    {
        return HasText() ? CXmlDoc::UnescapeText(QStringView(doc_.GetDocText()).mid(TextStart(), TextEnd() - TextStart()))
                         : QString();
    }
    void SetText(RefEdits &edits, const QString &text) const
    {
        if (HasText())
            edits.Replace(TextStart(), TextEnd(), CXmlDoc::EscapeText(text, false));
    }
    // Takes the element out, with the blanks and line break after it.
    void Remove(RefEdits &edits) const
    {
        const QString &raw = doc_.GetDocText();
        qsizetype end = entry_.start + entry_.length;
        while (end < raw.size() && raw.at(end).isSpace())
            ++end;
        edits.Replace(entry_.start, end, QString());
    }

private:
    qsizetype TextStart() const { return entry_.start + entry_.startTagLength; }
    qsizetype TextEnd() const { return entry_.start + entry_.length - entry_.endTagLength; }

    const CXmlDoc &doc_;
    const ElementEntry &entry_;
    QHash<QString, std::pair<int, int>> attributes_;
};

// The parameter of a message of type `code`, followed; *gone when the message
// exists only to reach a control that is gone.
QString FollowMessageParameter(int code, const QString &parameter, RefFollower &follow, bool panelWords, bool *gone);

// The Word description of message 77: each block whose "CTRL" names a control
// (a statement holds a blank) follows it; a gone one stays and is reported.
QString FollowWordDescription(const QString &text, RefFollower &follow)
{
    CXmlDoc doc;
    if (!doc.SetDocText(text) || !doc.IsWellFormed())
        return text;
    RefEdits edits;
    for (int pos = 1; pos <= doc.ElementCount(); ++pos) {
        if (doc.TagNameAt(pos) != u"GRID")
            continue;
        const RefElement grid(doc, pos);
        const QString control = grid.Attribute(QStringLiteral("CTRL"));
        if (control.contains(u' '))
            continue;
        const NameFollow to = follow(control);
        if (to.kind == NameFollow::Gone)
            follow.Keep(to.name);
        else if (to.kind == NameFollow::Renamed)
            grid.SetAttribute(edits, QStringLiteral("CTRL"), to.name);
    }
    return edits.IsEmpty() ? text : edits.Apply(text);
}

QString FollowMessageParameter(int code, const QString &parameter, RefFollower &follow, bool panelWords, bool *gone)
{
    QString text = parameter;
    switch (code) {
    case kRefCalcByName:
    case kRefCalcByParam:
    case kRefGotoPage:
        text = FollowWholeName(text, follow, gone);
        break;
    case kRefUncheckChildren: {
        bool left = false;
        text = FollowWholeName(text, follow, &left);
        break;
    }
    case kRefMasterDetailSave:
        text = FollowListItems(text, follow, &WholeItem);
        break;
    case kRefSumColumns:
    case kRefSelfListRow: {
        const qsizetype at = text.indexOf(u'@');
        if (at > 0) {
            const NameFollow to = follow(text.left(at));
            if (to.kind == NameFollow::Gone)
                *gone = true;
            else if (to.kind == NameFollow::Renamed)
                text = to.name + text.mid(at);
        }
        break;
    }
    case kRefOpenWindow:
        text = FollowOpenWindowValues(text, follow);
        break;
    case kRefExportWord:
        text = FollowWordDescription(text, follow);
        break;
    default:
        break;
    }
    return panelWords ? FollowWordsOf(text, follow, code == kRefExportWord && IsXmlDocumentText(text)) : text;
}

// The top-level items of a list document; `each` follows one item's parts
// into its own splices and answers whether the item goes. A list whose every
// item went is the empty text, as an empty list is stored.
template <typename Each>
QString FollowItems(const QString &text, Each each)
{
    CXmlDoc doc;
    if (text.isEmpty() || !doc.SetDocText(text) || !doc.IsWellFormed())
        return text;
    RefEdits edits;
    int items = 0;
    int removed = 0;
    for (int pos = 1; pos <= doc.ElementCount(); ++pos) {
        if (doc.GetEntry(pos).level != 1 || doc.TagNameAt(pos) != u"ITEM")
            continue;
        ++items;
        const RefElement item(doc, pos);
        RefEdits own;
        if (each(doc, pos, item, own)) {
            item.Remove(edits);
            ++removed;
        } else {
            edits.Take(std::move(own));
        }
    }
    if (items > 0 && removed == items)
        return QString();
    return edits.IsEmpty() ? text : edits.Apply(text);
}

// A message list: the receiver, the parameter in the attribute or the item's
// text, and the condition in the item's text for the former.
QString FollowMessages(const QString &text, RefFollower &follow, bool parameterIsText, bool panelWords)
{
    return FollowItems(text, [&](const CXmlDoc &, int, const RefElement &item, RefEdits &edits) {
        const QString accept = item.Attribute(QStringLiteral("ACCEPT"));
        const qsizetype colon = accept.indexOf(u':');
        const QString receiver = colon > 0 ? accept.left(colon) : accept;
        const NameFollow to = follow(receiver);
        if (to.kind == NameFollow::Gone)
            return true;
        if (to.kind == NameFollow::Renamed)
            item.SetAttribute(edits, QStringLiteral("ACCEPT"), to.name + (colon > 0 ? accept.mid(colon) : QString()));
        const int code = item.Attribute(QStringLiteral("MESSAGETYPE")).trimmed().toInt();
        const QString parameter = parameterIsText ? item.Text() : item.Attribute(QStringLiteral("MESSAGEPAR"));
        bool gone = false;
        const QString followed = FollowMessageParameter(code, parameter, follow, panelWords, &gone);
        if (gone)
            return true;
        if (followed != parameter) {
            if (parameterIsText)
                item.SetText(edits, followed);
            else
                item.SetAttribute(edits, QStringLiteral("MESSAGEPAR"), followed);
        }
        if (!parameterIsText && panelWords) {
            const QString condition = item.Text();
            const QString filled = FollowWordsOf(condition, follow, false);
            if (filled != condition)
                item.SetText(edits, filled);
        }
        return false;
    });
}

// Items whose text is a statement or formula with words; with `result`, the
// control the item's "RESULT" names receives it, and a gone one takes the item.
QString FollowFormulas(const QString &text, RefFollower &follow, bool result)
{
    return FollowItems(text, [&](const CXmlDoc &, int, const RefElement &item, RefEdits &edits) {
        if (result) {
            const NameFollow to = follow(item.Attribute(QStringLiteral("RESULT")));
            if (to.kind == NameFollow::Gone)
                return true;
            if (to.kind == NameFollow::Renamed)
                item.SetAttribute(edits, QStringLiteral("RESULT"), to.name);
        }
        const QString formula = item.Text();
        const QString followed = FollowWordsOf(formula, follow, false);
        if (followed != formula)
            item.SetText(edits, followed);
        return false;
    });
}

// A grid's operations: the message list each holds in its "MESSAGE".
QString FollowOperations(const QString &text, RefFollower &follow)
{
    return FollowItems(text, [&](const CXmlDoc &doc, int pos, const RefElement &, RefEdits &edits) {
        for (int child = doc.GetEntry(pos).firstChild; child > 0; child = doc.GetEntry(child).nextSibling) {
            if (doc.TagNameAt(child) != u"MESSAGE")
                continue;
            const RefElement messages(doc, child);
            const QString list = messages.Text();
            const QString followed = FollowMessages(list, follow, true, false);
            if (followed != list)
                messages.SetText(edits, followed);
        }
        return false;
    });
}

FollowedReferences FollowIn(const QString &text, ReferenceForm form, RefFollower &follower)
{
    QString out = text;
    bool gone = false;
    switch (form) {
    case ReferenceForm::Name:
        out = text.isEmpty() ? text : FollowWholeName(text, follower, &gone);
        break;
    case ReferenceForm::NameList:
        out = FollowListItems(text, follower, &WholeItem);
        break;
    case ReferenceForm::ColumnTargets:
        out = FollowListItems(text, follower, &AfterFirstDash);
        break;
    case ReferenceForm::TargetColumns:
        out = FollowListItems(text, follower, &BeforeFirstEquals);
        break;
    case ReferenceForm::Words:
        out = FollowWordsOf(text, follower, false);
        break;
    case ReferenceForm::Tips:
        out = FollowFormulas(text, follower, false);
        break;
    case ReferenceForm::Calculations:
        out = FollowFormulas(text, follower, true);
        break;
    case ReferenceForm::Messages:
        out = FollowMessages(text, follower, false, true);
        break;
    case ReferenceForm::RowMessages:
        out = FollowMessages(text, follower, false, false);
        break;
    case ReferenceForm::ButtonMessages:
        out = FollowMessages(text, follower, true, true);
        break;
    case ReferenceForm::RowButtonMessages:
        out = FollowMessages(text, follower, true, false);
        break;
    case ReferenceForm::GridOperations:
        out = FollowOperations(text, follower);
        break;
    }
    return {out, out != text, follower.kept};
}

} // namespace

FollowedReferences FollowReferences(const QString &text, ReferenceForm form, const FollowName &follow, qint64 ownNode)
{
    RefFollower follower(&follow, &follow, ownNode);
    return FollowIn(text, form, follower);
}

FollowedReferences FollowOpenedPanelKeys(const QString &text, ReferenceForm form, qint64 openedNode, const FollowName &follow)
{
    RefFollower follower(nullptr, &follow, openedNode);
    return FollowIn(text, form, follower);
}


/*
 * Writes and reads the RENAMES and DESIGNREAD request documents through CXmlDoc, stamps a stored
 * design with a hex SHA-256 digest, and applies one rename set to a CtrlSet rights document.
 * AddRenames and ReadRenames serve both rename documents: ControlRenames keeps its set under the
 * root, while DesignRenames puts its first set under the root and each later set inside an AFTER
 * child. RenameControlRights reads the rights with ReadControlRights and drops or renames entries.
 * It writes them back with WriteControlRights only when some entry changed.
 */
#include "core/control_renames.h"

#include "core/control_rights_document.h"
#include "core/xml_doc.h"

#include <QCryptographicHash>
#include <QHash>
#include <QSet>

namespace {

const QString kRoot = QStringLiteral("RENAMES");
const QString kStamp = QStringLiteral("STAMP");
const QString kAfter = QStringLiteral("AFTER");

// The REMOVE and MOVE children of the element the document stands in.
void AddRenames(CXmlDoc &doc, const ControlRenames &renames)
{
    // All REMOVE children come before all MOVE children. ReadRenames scans for each tag from the
    // first child, so reading does not depend on this order.
    for (const QString &name : renames.Removed) {
        doc.AddChildElement(QStringLiteral("REMOVE"));
        doc.SetChildAttribute(QStringLiteral("NAME"), name);
    }
    for (const auto &[from, to] : renames.Moved) {
        doc.AddChildElement(QStringLiteral("MOVE"));
        doc.SetChildAttribute(QStringLiteral("FROM"), from);
        doc.SetChildAttribute(QStringLiteral("TO"), to);
    }
}

ControlRenames ReadRenames(CXmlDoc &doc)
{
    ControlRenames read;
    // Each scan starts again from the first child. The last reset leaves the position at the start
    // for a caller that goes on scanning, as DesignRenames::FromDocument does for its AFTER
    // children.
    doc.ResetChildPos();
    while (doc.FindChildElement(QStringLiteral("REMOVE")))
        read.Removed.append(doc.GetChildAttribute(QStringLiteral("NAME")));
    doc.ResetChildPos();
    while (doc.FindChildElement(QStringLiteral("MOVE")))
        read.Moved.append({doc.GetChildAttribute(QStringLiteral("FROM")), doc.GetChildAttribute(QStringLiteral("TO"))});
    doc.ResetChildPos();
    return read;
}

} // namespace

QString ControlRenames::ToDocument() const
{
    CXmlDoc doc;
    // The root becomes the current element, and AddRenames hangs its REMOVE and MOVE children
    // under it.
    doc.AddSiblingElement(kRoot);
    AddRenames(doc, *this);
    return doc.GetDocText();
}

bool ControlRenames::FromDocument(const QString &document, ControlRenames *renames)
{
    *renames = ControlRenames();
    CXmlDoc doc;
    // The first RENAMES element must be found; otherwise the result stays the empty ControlRenames
    // set just above.
    if (!doc.SetDocText(document) || !doc.IsWellFormed() || !doc.FindElement(kRoot))
        return false;
    *renames = ReadRenames(doc);
    return true;
}

QString DesignRenames::ToDocument() const
{
    CXmlDoc doc;
    doc.AddSiblingElement(kRoot);
    // With no sets the root is written bare. Reading it back gives one unstamped set with no
    // renames.
    if (Sets.isEmpty())
        return doc.GetDocText();
    // Without Stamped the root has no STAMP attribute, so FromDocument reads it back as unstamped.
    if (Stamped)
        doc.SetAttribute(doc.CurrentPos(), kStamp, Sets.first().Stamp);
    AddRenames(doc, Sets.first().Renames);
    for (qsizetype i = 1; i < Sets.size(); ++i) {
        doc.AddChildElement(kAfter);
        doc.SetChildAttribute(kStamp, Sets[i].Stamp);
        // Entering the AFTER element makes AddRenames add its children to it rather than to the
        // root; LeaveElement returns to the root for the next set.
        doc.EnterElement();
        AddRenames(doc, Sets[i].Renames);
        doc.LeaveElement();
    }
    return doc.GetDocText();
}

bool DesignRenames::FromDocument(const QString &document, DesignRenames *renames)
{
    *renames = DesignRenames();
    CXmlDoc doc;
    // Only the first element's tag is checked, so a document whose root is anything but RENAMES,
    // such as a grid's parameters, is rejected.
    if (!doc.SetDocText(document) || !doc.IsWellFormed() || !doc.FindElement() || doc.GetTagNameAt(doc.CurrentPos()) != kRoot)
        return false;
    DesignRenames read;
    read.Stamped = doc.HasAttributeAt(doc.CurrentPos(), kStamp);
    // The root's STAMP (empty when absent) and its direct REMOVE and MOVE children make up the
    // first set.
    read.Sets.append({doc.GetAttributeAt(doc.CurrentPos(), kStamp), ReadRenames(doc)});
    // AFTER children are read only when the root bears STAMP. An unstamped document yields exactly
    // one set.
    while (read.Stamped && doc.FindChildElement(kAfter)) {
        Against set{doc.GetChildAttribute(kStamp), {}};
        doc.EnterElement();
        set.Renames = ReadRenames(doc);
        doc.LeaveElement();
        read.Sets.append(set);
    }
    *renames = read;
    return true;
}

QString DesignRead::ToDocument() const
{
    CXmlDoc doc;
    doc.AddSiblingElement(QStringLiteral("DESIGNREAD"));
    doc.SetAttribute(doc.CurrentPos(), QStringLiteral("NODE"), QString::number(Node));
    doc.SetAttribute(doc.CurrentPos(), kStamp, Stamp);
    return doc.GetDocText();
}

bool DesignRead::FromDocument(const QString &document, DesignRead *read)
{
    *read = DesignRead();
    CXmlDoc doc;
    // An empty text fails before parsing, leaving *read at its defaults (Node -1, empty Stamp).
    if (document.isEmpty() || !doc.SetDocText(document) || !doc.IsWellFormed() || !doc.FindElement()
        || doc.GetTagNameAt(doc.CurrentPos()) != QLatin1String("DESIGNREAD"))
        return false;
    bool number = false;
    // NODE is trimmed and must parse as a whole 64-bit integer. A missing or non-numeric value
    // fails with *read still at its defaults.
    const qint64 node = doc.GetAttributeAt(doc.CurrentPos(), QStringLiteral("NODE")).trimmed().toLongLong(&number);
    if (!number)
        return false;
    read->Node = node;
    read->Stamp = doc.GetAttributeAt(doc.CurrentPos(), kStamp);
    return true;
}

QString DesignStamp(const QByteArray &storedBytes)
{
    // No stored bytes give an empty stamp. Otherwise the stamp is the digest's 32 bytes as 64
    // lowercase hex characters.
    return storedBytes.isEmpty() ? QString()
                                 : QString::fromLatin1(QCryptographicHash::hash(storedBytes, QCryptographicHash::Sha256).toHex());
}

QString RenameControlRights(const QString &document, const ControlRenames &renames, bool *changed)
{
    *changed = false;
    ControlRightsArray rights;
    // An empty document, an empty rename set or an unreadable document comes back as it was, with
    // *changed false.
    if (document.isEmpty() || renames.IsEmpty() || !ReadControlRights(document, &rights))
        return document;
    const QSet<QString> removed(renames.Removed.cbegin(), renames.Removed.cend());
    QHash<QString, QString> moved;
    // If one name is moved twice, QHash::insert keeps the later target.
    for (const auto &[from, to] : renames.Moved)
        moved.insert(from, to);
    ControlRightsArray kept;
    for (qsizetype i = 0; i < rights.GetSize(); ++i) {
        ControlRightsItem item = rights[i];
        // Removal is checked first, so a name that is both removed and moved is dropped. Moves
        // look up only the entries' original names, so moves A→B and B→A swap two entries instead
        // of chaining.
        if (removed.contains(item.Name)) {
            *changed = true;
            continue;
        }
        if (const auto to = moved.constFind(item.Name); to != moved.cend()) {
            item.Name = *to;
            *changed = true;
        }
        kept.Add(item);
    }
    // The text is rewritten only when an entry changed, so an untouched document keeps its exact
    // original form.
    return *changed ? WriteControlRights(kept) : document;
}

#include "runtime/word_export_description.h"

#include "core/xml_attribute_scanner.h"
#include "core/xml_doc.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Where the "CTRL" value of each "GRID" that holds a statement stands in the
// document's text: [first, end). None in a text that does not parse.
std::vector<std::pair<qsizetype, qsizetype>> statementSpans(const CXmlDoc &doc, bool parsed)
{
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    if (!parsed)
        return spans;
    const QString &text = doc.GetDocText();
    for (int pos = 1; pos <= doc.ElementCount(); ++pos) {
        if (doc.TagNameAt(pos) != u"GRID")
            continue;
        XmlAttributeScanner scan(text, doc.GetEntry(pos));
        XmlAttributeScanner::Attribute a;
        while (scan.Next(a)) {
            if (a.Name() != u"CTRL" || !a.hasValue)
                continue;
            if (CXmlDoc::UnescapeText(a.Value()).contains(u' '))
                spans.emplace_back(a.valueStart, a.valueEnd);
            break;
        }
    }
    std::sort(spans.begin(), spans.end());
    return spans;
}

void addFill(ParamFill &into, const ParamFill &fill)
{
    into.complete = into.complete && fill.complete;
    for (const QString &word : fill.unanswered)
        if (!into.unanswered.contains(word))
            into.unanswered << word;
    for (const QString &word : fill.refused)
        if (!into.refused.contains(word))
            into.refused << word;
}

} // namespace

WordExportFill FillWordExportDescription(QString &description, const ParamLookup &lookup, const ParamFillRules &rules)
{
    WordExportFill fill;
    // Each name asked once over all the pieces.
    QHash<QString, std::optional<HeldValue>> answers;
    const ParamLookup asked = [&](const QString &name) {
        const auto found = answers.constFind(name);
        if (found != answers.cend())
            return *found;
        return *answers.insert(name, lookup(name));
    };
    CXmlDoc doc;
    const bool parsed = doc.SetDocText(description);
    const QString designed = parsed ? doc.GetDocText() : description;
    // The login's words of a statement go in with its values, in the same pass:
    // the server fills none inside a description.
    ParamFillRules statementRules = rules;
    statementRules.identity = true;
    QString filled;
    qsizetype copied = 0;
    const auto fillMarkup = [&](qsizetype end) {
        QString piece = designed.mid(copied, end - copied);
        addFill(fill.rest, FillMessageParams(piece, MessageValues::Markup, asked, rules));
        filled += piece;
    };
    for (const auto &[first, end] : statementSpans(doc, parsed)) {
        fillMarkup(first);
        QString statement = CXmlDoc::UnescapeText(QStringView(designed).mid(first, end - first));
        addFill(fill.statements, FillParams(statement, ParamTarget::Sql, asked, statementRules));
        filled += CXmlDoc::EscapeText(statement, true);
        copied = end;
    }
    fillMarkup(designed.size());
    description = filled;
    return fill;
}

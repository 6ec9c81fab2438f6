#include "core/row_column_reader.h"

#include "core/xml_doc.h"
#include "core/xml_in_place.h"
#include "core/xml_names.h"

#include <algorithm>

namespace {

// About how many characters the values read will take: the document's share of
// the columns read, by the first row's count of values.
qsizetype ExpectedChars(const CXmlDoc &doc, const std::vector<int> &rows, qsizetype columns)
{
    if (rows.empty())
        return 0;
    qsizetype values = 0;
    for (int pos = doc.GetEntry(rows.front()).firstChild; pos != 0; pos = doc.GetEntry(pos).nextSibling)
        ++values;
    const qsizetype half = doc.GetDocText().size() / 2;
    return values > columns ? half / values * columns : half;
}

// Whether an element name may hold an escape ("_x" and four digits): only such
// a name is read back; any other is its column's name as it stands.
bool MayHoldEscape(QStringView name)
{
    for (qsizetype i = 0; i + 1 < name.size(); ++i) {
        if (name[i] == u'_' && name[i + 1] == u'x')
            return true;
    }
    return false;
}

QStringList ElementNamesOf(const QStringList &columns)
{
    QStringList elements;
    elements.reserve(columns.size());
    for (const QString &column : columns)
        elements << XmlElementNameOf(column);
    return elements;
}

} // namespace

std::vector<int> ResultRowPositions(const CXmlDoc &doc)
{
    std::vector<int> rows;
    const auto *text = reinterpret_cast<const char16_t *>(doc.GetDocText().constData());
    for (int pos = doc.GetEntry(doc.CurrentPos()).firstChild; pos != 0; pos = doc.GetEntry(pos).nextSibling) {
        if (XmlTagNameIn(text, doc.GetEntry(pos)) == QStringView(u"ROW"))
            rows.push_back(pos);
    }
    return rows;
}

RowColumnReader::RowColumnReader(const CXmlDoc &doc, const QStringList &columns)
    : doc_(doc), text_(reinterpret_cast<const char16_t *>(doc.GetDocText().constData())), columns_(columns),
      elements_(ElementNamesOf(columns)), rows_(ResultRowPositions(doc)), found_(size_t(columns.size())),
      texts_(ExpectedChars(doc, rows_, columns.size()))
{
    for (qsizetype i = 0; i < columns_.size(); ++i)
        unlike_.push_back(elements_.at(i) != columns_.at(i));
}

void RowColumnReader::Read(qsizetype row, QString *values)
{
    const qsizetype count = columns_.size();
    for (qsizetype i = 0; i < count; ++i) {
        values[i] = QString();
        found_[size_t(i)] = 0;
    }
    // Columns still to find; the first child of a name counts.
    qsizetype missing = count;
    for (int pos = doc_.GetEntry(rows_[size_t(row)]).firstChild; pos != 0 && missing > 0;
         pos = doc_.GetEntry(pos).nextSibling) {
        const ElementEntry &entry = doc_.GetEntry(pos);
        // Nearly every name is the element name of its column as written. Any
        // other is the column's name only as read back: when it holds an escape
        // (however written), or when the column's name is no element name.
        enum { Unknown, AsItStands, ReadBack } form = Unknown;
        QStringView tag;
        QString readBack;
        const QString *value = nullptr;
        for (qsizetype i = 0; i < count; ++i) {
            if (found_[size_t(i)])
                continue;
            if (!XmlTagNameIs(text_, entry, elements_.at(i))) {
                if (form == Unknown) {
                    tag = XmlTagNameIn(text_, entry);
                    form = MayHoldEscape(tag) ? ReadBack : AsItStands;
                    if (form == ReadBack)
                        readBack = ColumnNameOfElement(tag.toString());
                }
                // A name as it stands that is not the column's element name is
                // the column's name only where the two differ.
                if (form == AsItStands ? !unlike_[size_t(i)] || tag != columns_.at(i) : readBack != columns_.at(i))
                    continue;
            }
            found_[size_t(i)] = 1;
            --missing;
            if (value) {
                values[i] = *value; // one element read for two columns of one name
                continue;
            }
            const QStringView plain = XmlPlainTextIn(text_, entry);
            values[i] = plain.isNull() ? doc_.GetTextAt(pos) : texts_.Add(plain);
            value = &values[i];
        }
    }
}

#include "core/xml_child_names.h"

#include <algorithm>

XmlChildNames::XmlChildNames(const CXmlDoc &doc, int parent)
{
    for (int p = doc.GetEntry(parent).firstChild; p != 0; p = doc.GetEntry(p).nextSibling) {
        // Its position and its place among its name's, each list's room doubling.
        if (!measure_.add(4 * int64_t(sizeof(int))))
            break;
        const int place = int(positions_.size());
        positions_.push_back(p);
        // A name that runs to the end of its tag matches no name as
        // FindChildElement compares.
        const QStringView name = doc.TagNameAt(p);
        if (name.isEmpty() || !doc.TagNameEquals(p, name))
            continue;
        auto named = places_.find(name);
        if (named == places_.end()) {
            if (!measure_.add(platform::kHashEntryBytes + int64_t(sizeof(std::vector<int>))))
                break;
            named = places_.insert(name, {});
        }
        named->push_back(place);
    }
}

int XmlChildNames::NextPlace(int after, const QString &name) const
{
    // FindChildElement takes the next child for no name, and none for a
    // name that begins as an end tag does.
    if (name.isEmpty())
        return after + 1 < Count() ? after + 1 : -1;
    if (name.front() == u'/')
        return -1;
    const auto found = places_.constFind(QStringView(name));
    if (found == places_.constEnd())
        return -1;
    const auto next = std::upper_bound(found->begin(), found->end(), after);
    return next == found->end() ? -1 : *next;
}

#pragma once

#include "core/xml_doc.h"
#include "platform/request_memory.h"

#include <QHash>
#include <QString>
#include <QStringView>

#include <vector>

// The child elements of one element of a CXmlDoc, found by tag name without
// looking at the children on the way: for a caller that looks up many names
// among many children (an import's columns in each of its rows), where
// FindChildElement compares every child after its start with each name. The
// document must not change while this is used. What it holds counts in the
// calling thread's request's memory as it is made: past it the children
// after those it took are left out (and the request is refused).
class XmlChildNames {
public:
    XmlChildNames(const CXmlDoc &doc, int parent);

    // The place (0 for the first child) of the first child after place
    // `after` (-1: from the first) that FindChildElement would find for the
    // name; -1 when none.
    int NextPlace(int after, const QString &name) const;
    // The child's position in the document.
    int PositionAt(int place) const { return positions_[size_t(place)]; }
    int Count() const { return int(positions_.size()); }

private:
    std::vector<int> positions_;
    // The places of the children of each name, in document order.
    QHash<QStringView, std::vector<int>> places_;
    platform::GrowingMeasure measure_;
};

#pragma once

// What a Word document holds in memory, shared by the files that read and write it
// (docx_document.cpp), fill it (docx_fill.cpp) and append other documents to it
// (docx_merge.cpp).

#include "platform/docx_document.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <pugixml.hpp>

#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

namespace docx {

inline constexpr unsigned kParse = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single;

inline std::string utf8(const QString &text)
{
    return text.toStdString();
}

inline QString qs(const char *text)
{
    return QString::fromUtf8(text);
}

// The prefix under which the root declares a namespace; none when it does not.
inline std::optional<std::string> prefixOf(const pugi::xml_node &root, const char *uri)
{
    for (const pugi::xml_attribute &a : root.attributes()) {
        const char *name = a.name();
        if (std::strcmp(a.value(), uri) != 0)
            continue;
        if (std::strcmp(name, "xmlns") == 0)
            return std::string();
        if (std::strncmp(name, "xmlns:", 6) == 0)
            return std::string(name + 6);
    }
    return std::nullopt;
}

inline const char *localName(const char *name)
{
    const char *colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

} // namespace docx

struct DocxDocument::Data {
    ZipLimits limits;
    QStringList order;
    QHash<QString, QByteArray> parts;
    QString mainPart;
    pugi::xml_document doc;
    pugi::xml_document contentTypes;
    // Parsed when an edit needs them; written back then.
    pugi::xml_document rels;
    bool relsLoaded = false;
    pugi::xml_document styles;
    bool stylesLoaded = false;
    QString stylesPart;

    // Element names of the document's own prefix.
    std::string prefix;
    std::string body, p, r, t, br, tab, pPr, rPr, tbl, tr, tc, tcPr, trPr, tblPrEx, vMerge, gridSpan, gridBefore,
        bookmarkStart, bookmarkEnd, sectPr, hyperlink, val, id, nameAttr, pStyle, rStyle, tblStyle, style, styleId,
        basedOn, link, next;
    // Rows of each table, as cells are addressed; dropped on every change of rows.
    mutable std::unordered_map<pugi::xml_node_struct *, std::vector<pugi::xml_node>> rowCache;
    // The first start of each bookmark name in document order, so that filling
    // every bookmark does not search the document once per bookmark; made once
    // a few look-ups have searched since the last change, dropped whenever
    // bookmark marks go or come.
    mutable std::unordered_map<std::string, pugi::xml_node_struct *> bookmarkStarts;
    mutable bool bookmarksIndexed = false;
    mutable int bookmarkSearches = 0;
    static constexpr int kSearchesBeforeIndex = 4;
    void forgetBookmarks()
    {
        bookmarksIndexed = false;
        bookmarkSearches = 0;
    }


    void setPrefix(const std::string &pfx)
    {
        prefix = pfx;
        const auto n = [&](const char *local) { return pfx.empty() ? std::string(local) : pfx + ':' + local; };
        body = n("body"), p = n("p"), r = n("r"), t = n("t"), br = n("br"), tab = n("tab"), pPr = n("pPr");
        rPr = n("rPr"), tbl = n("tbl"), tr = n("tr"), tc = n("tc"), tcPr = n("tcPr"), trPr = n("trPr");
        tblPrEx = n("tblPrEx"), vMerge = n("vMerge"), gridSpan = n("gridSpan"), gridBefore = n("gridBefore");
        bookmarkStart = n("bookmarkStart"), bookmarkEnd = n("bookmarkEnd"), sectPr = n("sectPr");
        hyperlink = n("hyperlink"), val = n("val"), id = n("id"), nameAttr = n("name"), pStyle = n("pStyle");
        rStyle = n("rStyle"), tblStyle = n("tblStyle"), style = n("style"), styleId = n("styleId");
        basedOn = n("basedOn"), link = n("link"), next = n("next");
    }

    pugi::xml_node bodyNode() const { return doc.document_element().child(body.c_str()); }

    // Compared up to the first difference: most names differ early.
    bool is(const pugi::xml_node &node, const std::string &name) const
    {
        return node.type() == pugi::node_element && std::strcmp(node.name(), name.c_str()) == 0;
    }

    // The next node in document order; with `skipChildren` the node's own
    // descendants are passed over.
    static pugi::xml_node nextInOrder(pugi::xml_node node, bool skipChildren)
    {
        if (!skipChildren && node.first_child())
            return node.first_child();
        while (node && !node.next_sibling())
            node = node.parent();
        return node ? node.next_sibling() : pugi::xml_node();
    }

    static bool isAncestorOf(const pugi::xml_node &maybe, pugi::xml_node node)
    {
        for (node = node.parent(); node; node = node.parent())
            if (node == maybe)
                return true;
        return false;
    }

    pugi::xml_node ancestor(pugi::xml_node node, const std::string &name) const
    {
        for (node = node.parent(); node; node = node.parent())
            if (is(node, name))
                return node;
        return pugi::xml_node();
    }

    // Whether text runs may stand in the node (a paragraph or an element inside one).
    bool holdsRuns(const pugi::xml_node &node) const { return is(node, p) || bool(ancestor(node, p)); }

    // Filling (docx_fill.cpp).
    pugi::xml_node findBookmarkStart(const QString &name) const;
    pugi::xml_node findBookmarkEnd(const pugi::xml_node &start) const;
    // A run of the text, in a copy of the formatting given.
    pugi::xml_node makeRun(pugi::xml_node parent, pugi::xml_node before, const QString &text,
                           const pugi::xml_node &format) const;
    // The first run inside the node or its descendants.
    pugi::xml_node firstRun(const pugi::xml_node &node) const;
    // Notes the bookmark marks inside a node about to go: by id, 1 for a start, 2
    // for an end.
    void noteMarks(const pugi::xml_node &node, std::unordered_map<std::string, int> &gone) const;
    // Bookmarks of which only the start or only the end went are removed whole.
    void dropOrphanBookmarks(const std::unordered_map<std::string, int> &gone);
    const std::vector<pugi::xml_node> &rowsOf(const DocxTable &table) const;
    pugi::xml_node cellAt(const DocxTable &table, int row, int column) const;
    int intAttr(const pugi::xml_node &node, const std::string &child, int fallback) const;
    int span(const pugi::xml_node &cell) const;
    int gridStart(const pugi::xml_node &cell) const;
    pugi::xml_node cellAtGrid(const pugi::xml_node &row, int grid) const;
    // "restart", "continue" or "" for a cell outside vertical merges.
    std::string mergeOf(const pugi::xml_node &cell) const;
    void setMerge(pugi::xml_node cell, const char *value) const;
    void ensureParagraph(pugi::xml_node cell) const;

    // Appending (docx_merge.cpp).
    void loadRels();
    void loadStyles();
    // The relationships of the main part, as they stand.
    pugi::xml_node relsRoot(pugi::xml_document &scratch) const;
    // The styles, as they stand; empty when the document has none.
    pugi::xml_node stylesRoot(pugi::xml_document &scratch) const;
    // A relationship of another document's main part made here under an id of its
    // own: a link as it is, a part (a picture) copied under a name of its own.
    QString importRelationship(const Data &o, const QString &oldId);
    void importContentType(const Data &o, const QString &sourcePart, const QString &target);
    // Styles of another document that the appended text names and this document
    // lacks, with the styles they are based on.
    void importStyles(const Data &o, QSet<QString> wanted);
};

} // namespace platform

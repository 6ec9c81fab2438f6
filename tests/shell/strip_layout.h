#pragma once

#include "platform/font_faces.h"
#include "shell/splitter_tab_wnd.h"

#include <QFontMetrics>
#include <QList>
#include <QStringList>

namespace vesk::test {

constexpr int stripHeight = 15;
constexpr int leftMargin = 20;
constexpr int slant = 7; // (15 - 1) / 2
constexpr int clickY = 7;

// Where the tabs lie, worked out from the titles alone: each tab is its title's width
// in "MS Sans Serif" of cell height 13 plus 3 pixels either side, the first starts at
// x = 20 and each next one a slant plus a width further on.
struct StripLayout {
    explicit StripLayout(const QStringList &titles)
    {
        const QFontMetrics metrics(platform::fontForLogicalFont({QStringLiteral("MS Sans Serif"), 13}));
        for (const QString &title : titles)
            widths.append(metrics.horizontalAdvance(title) + 6);
    }
    explicit StripLayout(const CSplitterTabWnd &splitter)
        : StripLayout(titlesOf(splitter))
    {
    }
    static QStringList titlesOf(const CSplitterTabWnd &splitter)
    {
        QStringList titles;
        for (int i = 0; i < splitter.GetTabCount(); ++i)
            titles.append(splitter.GetTitle(i));
        return titles;
    }
    int left(int i) const
    {
        int x = leftMargin;
        for (int j = 0; j < i; ++j)
            x += slant + widths[j];
        return x;
    }
    // Where the top edge (and the title area) of tab i begins.
    int top(int i) const { return left(i) + slant; }

    QList<int> widths;
};

} // namespace vesk::test

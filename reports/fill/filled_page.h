#pragma once

#include <QString>

#include <vector>

class CReportCell;

// One evaluated cell of a filled page: its value, its kind and its place on
// the sheet (0.01 mm, y upward, height negative). Everything else it shows
// (field name, format, decimals, colours, alignment, borders, font) is its
// design cell's, which outlives the fill. A page of many records holds tens
// of thousands of these, so they stay small and side by side.
struct FilledCell {
    const CReportCell *Design = nullptr;
    QString Value;
    qint32 Kind = 0; // the design's kind, or a picture made from byte data
    qint32 X = 0;
    qint32 Y = 0;
    qint32 Width = 0;
    qint32 Height = 0;
};

// The cells of one filled page in the order they were placed.
struct FilledPage {
    std::vector<FilledCell> Cells;
};

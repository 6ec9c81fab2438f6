#pragma once

#include <QTableWidget>

#include <vector>

// A report list whose cells each have their own text colour (0x00BBGGRR; 0 is
// black). Rows that were never given colours draw in the default text colour.
// It paints only texts, one line each with an ellipsis, aligned as their column's
// heading; no background and no selection. A left click colours columns 0 to 3 of
// the clicked row red and those of every other row green.
class CColorListCtrl : public QTableWidget {
public:
    explicit CColorListCtrl(QWidget *parent = nullptr);

    // Sets a cell's colour and returns its previous one; -1 when the row is not
    // below the row count or the column not below the column count. Rows up to
    // this one get colour arrays (all 0) as needed, each as wide as the columns
    // are when it is made.
    qint64 SetCellColour(int row, int column, quint32 colour);
    // The cell's colour; -1 when the row has no colours or the column is outside
    // its array.
    qint64 CellColour(int row, int column) const;
    // How many rows have colour arrays.
    int ColouredRowCount() const { return int(rowColours_.size()); }

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    std::vector<std::vector<quint32>> rowColours_;
};

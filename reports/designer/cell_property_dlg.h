#pragma once

#include "designer/editors/designer_dialog.h"
#include "reports/designer/cell_look.h"

#include <QList>
#include <QtGlobal>

class CReportBand;
class CReportCell;
class CReportPage;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// "单元格设置": one cell of a report design. What the cell shows (its kind, by
// the kinds its band offers), where its value comes from (source, field,
// reference row and column, query), how it is written (format, decimals,
// display rule) and its look (alignment, borders, rectangle). "确定" checks the
// number fields first and then writes every field into the cell; colours,
// font and picture are written as soon as they are chosen, so "取消" keeps
// them. A barcode cell is made by choosing its symbology under "条码类型".
class CCellPropertyDlg : public CDesignerDialog {
public:
    explicit CCellPropertyDlg(QWidget *parent = nullptr);

    void OnInitDialog() override;
    void OnOK() override;

    // The user picked a cell kind: the sources the band offers for it, the
    // value fields reset and enabled as the kind wants, its format list.
    void OnSelChangeKind();
    // The user picked a data source: its columns in the field box.
    void OnSelChangeSource();
    // The user picked a field: the format list of its column type.
    void OnSelChangeField();
    // The user picked a barcode symbology (or none).
    void OnSelChangeBarcode();
    // The immediate buttons.
    void OnBackColor();
    void OnBorderColor();
    void OnFont();
    void OnPicture();

    // The cell kinds offered in a band of the kind, in order.
    static QList<qint32> OfferedKinds(qint32 bandKind);

    // Whether a colour, the font or a picture was written into the cell.
    bool CellChanged() const { return changed_; }

    // Set by the opener.
    CReportPage *Page = nullptr;
    CReportBand *Band = nullptr;
    CReportCell *Cell = nullptr;
    int SourceNodeId = -1;

    // The format lists.
    enum class FormatList { None, Date, Money, Picture };

    QLineEdit *NameEdit;
    QComboBox *KindBox;   // item data: the cell kind
    QComboBox *SourceBox;
    QComboBox *FieldBox;  // item data: the column's ADO type, -1 for the empty entry
    QLineEdit *RefRowEdit;
    QLineEdit *RefColumnEdit;
    QLabel *FormatLabel;
    QComboBox *FormatBox; // item data: the format code
    QLineEdit *DecimalsEdit;
    QComboBox *BarcodeBox; // item data: the symbology, -1 for none
    QLabel *BarcodeSizeLabel; // says when the cell is narrower than its symbol can be
    CellLookControls Look;
    QLineEdit *LeftEdit;
    QLineEdit *RightEdit;
    QLineEdit *TopEdit;    // shown positive, stored negated
    QLineEdit *BottomEdit; // shown positive, stored negated
    QPlainTextEdit *DisplayRuleEdit;
    QPlainTextEdit *QueryEdit;

private:
    void SetFormatList(FormatList list);
    void ShowBarcodeSize();
    void FillFieldBox(const QString &source);
    void AddBandSources(const CReportBand &band);
    void SelectSource();
    void ApplyFieldType();
    void EnableValueFields(bool field, bool refRow, bool refColumn, bool rule, bool query, bool source);
    qint32 SelectedKind() const;

    bool changed_ = false;
    // A stored kind the band does not offer, and a stored format its list does
    // not show, stay the cell's until the user chooses what replaces them.
    bool kindKept_ = false;
    bool formatKept_ = false;
};

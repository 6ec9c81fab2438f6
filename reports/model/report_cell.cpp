/*
 * Gives cell kinds their designer labels, and copies and archives a cell's fields. Both copying
 * and archiving leave out the run-time flag.
 */
#include "reports/model/report_cell.h"

#include "core/archive.h"

#include <iterator>

VESK_IMPLEMENT_SERIAL(CReportCell, CObject, 0)

QString ReportCellKindLabel(qint32 kind)
{
    // The table is indexed by kind. The Barcode slot (17) is null, so Barcode gets an empty label,
    // as do kinds beyond 18.
    static const char16_t *const labels[] = {
        u"文本",   u"字段", u"字段序号名", u"字段序号值", u"行列字段值", u"线条", u"日期",
        u"日期时间", u"时间", u"页码",     u"总页数",     u"总合计",     u"总平均", u"图像",
        u"查询",   u"页合计", u"页平均",   nullptr,       u"行序号",
    };
    // Negative and too-large kinds are rejected before the table is indexed.
    if (kind < 0 || kind >= qint32(std::size(labels)) || !labels[kind])
        return QString();
    return QString::fromUtf16(labels[kind]);
}

CReportCell::CReportCell()
{
    // Every other default comes from the member initializers.
    Font.SetHeight(-328);
}

CReportCell &CReportCell::operator=(const CReportCell &other)
{
    if (this == &other)
        return *this;
    CellText = other.CellText;
    Rect = other.Rect;
    BackColor = other.BackColor;
    BorderColor = other.BorderColor;
    CellKind = other.CellKind;
    CellSource = other.CellSource;
    FieldName = other.FieldName;
    RefRow = other.RefRow;
    RefColumn = other.RefColumn;
    Format = other.Format;
    Decimals = other.Decimals;
    HAlign = other.HAlign;
    VAlign = other.VAlign;
    LeftBorder = other.LeftBorder;
    TopBorder = other.TopBorder;
    RightBorder = other.RightBorder;
    BottomBorder = other.BottomBorder;
    ValueText = other.ValueText;
    DisplayRule = other.DisplayRule;
    Query = other.Query;
    return *this;
}

void CReportCell::Serialize(CArchive &ar)
{
    ar.Field(CellText);
    Rect.Serialize(ar);
    ar.Field(BackColor);
    ar.Field(BorderColor);
    ar.Field(CellKind);
    ar.Field(CellSource);
    ar.Field(FieldName);
    // These ten integers go in declaration order, which matches the stored layout between
    // FieldName and ValueText.
    for (qint32 *v : {&RefRow, &RefColumn, &Format, &Decimals, &HAlign, &VAlign, &LeftBorder, &TopBorder,
                      &RightBorder, &BottomBorder})
        ar.Field(*v);
    ar.Field(ValueText);
    ar.Field(DisplayRule);
    ar.Field(Query);
    // The font is written last, and RuntimeFlag is never archived.
    Font.Serialize(ar);
}

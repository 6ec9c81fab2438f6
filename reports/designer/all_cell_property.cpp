/*
 * Builds the dialog that sets the look of several cells at once. Its colour, font and picture
 * buttons open pickers, and each picker raises its Chosen flag only when a choice is confirmed.
 * OnOK reads the alignment buttons and border boxes into the fields, and ApplyTo copies the fields
 * onto one cell per call. ApplyTo always writes alignment and borders, but writes colours, font
 * and picture only when their flag is set.
 */
#include "reports/designer/all_cell_property.h"

#include "reports/model/report_cell.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

CAllCellProperty::CAllCellProperty(QWidget *parent)
    : CDesignerDialog(parent)
{
    setWindowTitle(QStringLiteral("单元格公共属性设置"));
    auto *main = new QVBoxLayout(this);
    auto *groups = new QHBoxLayout;
    auto *buttons = new QHBoxLayout;
    Look.Build(groups, buttons);
    main->addLayout(groups);
    main->addLayout(buttons);
    AddOkCancel(main);

    connect(Look.BackColorButton, &QPushButton::clicked, this, [this] { OnBackColor(); });
    connect(Look.BorderColorButton, &QPushButton::clicked, this, [this] { OnBorderColor(); });
    connect(Look.FontButton, &QPushButton::clicked, this, [this] { OnFont(); });
    connect(Look.PictureButton, &QPushButton::clicked, this, [this] { OnPicture(); });
}

void CAllCellProperty::OnBackColor()
{
    // The picker starts from the current value, so a second pick starts from the first; once set,
    // the flag stays set even if a later pick is cancelled.
    if (ChooseCellColour(this, BackColor, &BackColor))
        BackColorChosen = true;
}

void CAllCellProperty::OnBorderColor()
{
    if (ChooseCellColour(this, BorderColor, &BorderColor))
        BorderColorChosen = true;
}

void CAllCellProperty::OnFont()
{
    if (ChooseCellFont(this, &Font))
        FontChosen = true;
}

void CAllCellProperty::OnPicture()
{
    if (ChooseCellPicture(this, &Picture))
        PictureChosen = true;
}

void CAllCellProperty::OnOK()
{
    // A group with no ticked button (-1) keeps the field's current value, which starts at 0.
    if (const qint32 h = CellLookControls::TickedAlignment(Look.HAlignButtons); h >= 0)
        HAlign = h;
    if (const qint32 v = CellLookControls::TickedAlignment(Look.VAlignButtons); v >= 0)
        VAlign = v;
    // borders[i] takes BorderBoxes[i], so the pointers must follow the boxes' order: left, right,
    // top, bottom.
    qint32 *const borders[] = {&LeftBorder, &RightBorder, &TopBorder, &BottomBorder};
    for (int i = 0; i < 4; ++i)
        *borders[i] = Look.BorderBoxes[i]->isChecked() ? 1 : 0;
    accept();
}

void CAllCellProperty::ApplyTo(CReportCell &cell) const
{
    cell.HAlign = HAlign;
    cell.VAlign = VAlign;
    cell.LeftBorder = LeftBorder;
    cell.TopBorder = TopBorder;
    cell.RightBorder = RightBorder;
    cell.BottomBorder = BottomBorder;
    // The chosen font whole, with its colour.
    if (FontChosen)
        CopyFontAndColor(Font, cell.Font);
    if (PictureChosen) {
        cell.ValueText = Picture;
        // Choosing a picture turns the cell into an image cell whose value text is the picture
        // data.
        cell.CellKind = ReportCellKind::Image;
    }
    if (BorderColorChosen)
        cell.BorderColor = qint32(BorderColor);
    if (BackColorChosen)
        cell.BackColor = qint32(BackColor);
}

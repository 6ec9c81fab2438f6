/*
 * Builds the shared look controls of the cell dialogs and runs the system dialogs that pick a
 * cell's colours, font and background picture. Build must run before any other use, since it
 * creates every widget the struct points to. The alignment helpers then move a cell's stored
 * alignment codes in and out of the radio groups. The Choose functions write their output only
 * when the user confirms and the choice can be used, and return false otherwise.
 */
#include "reports/designer/cell_look.h"

#include "core/log_font.h"
#include "data/data_dialog.h"
#include "platform/color_ref.h"
#include "platform/dialog_units.h"
#include "platform/file_dialog.h"
#include "platform/font_dialog.h"
#include "platform/message_box.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFile>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

void CellLookControls::Build(QHBoxLayout *groups, QHBoxLayout *buttons)
{
    // Takes the group array by reference so the three new buttons land in the caller's member
    // array, in label order, which makes a button's index its alignment code.
    const auto radios = [groups](const QString &title, const QStringList &labels, QRadioButton *(&group)[3]) {
        auto *box = new QGroupBox(title);
        auto *column = new QVBoxLayout(box);
        for (int i = 0; i < 3; ++i) {
            group[i] = new QRadioButton(labels[i]);
            column->addWidget(group[i]);
        }
        groups->addWidget(box);
    };
    radios(QStringLiteral("文本左右对齐"), {QStringLiteral("居左"), QStringLiteral("居中"), QStringLiteral("居右")},
           HAlignButtons);
    radios(QStringLiteral("文本上下对齐"), {QStringLiteral("居上"), QStringLiteral("居中"), QStringLiteral("居下")},
           VAlignButtons);
    auto *borders = new QGroupBox(QStringLiteral("边框显示"));
    auto *column = new QVBoxLayout(borders);
    const QString labels[] = {QStringLiteral("左边框显示"), QStringLiteral("右边框显示"), QStringLiteral("上边框显示"),
                              QStringLiteral("下边框显示")};
    for (int i = 0; i < 4; ++i) {
        BorderBoxes[i] = new QCheckBox(labels[i]);
        column->addWidget(BorderBoxes[i]);
    }
    groups->addWidget(borders);

    BackColorButton = new QPushButton(QStringLiteral("背景色"));
    BorderColorButton = new QPushButton(QStringLiteral("边框颜色"));
    FontButton = new QPushButton(QStringLiteral("字体设置"));
    PictureButton = new QPushButton(QStringLiteral("背景图像设置"));
    for (QPushButton *button : {BackColorButton, BorderColorButton, FontButton, PictureButton}) {
        // Without auto-default these buttons would not become the dialog's default button on
        // focus, so Enter keeps going to the dialog's own default button.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    buttons->addStretch();
}

// A value outside 0 to 2 matches no index, so every button ends unticked.
void CellLookControls::TickAlignment(QRadioButton *const (&group)[3], qint32 value)
{
    for (int i = 0; i < 3; ++i) {
        // Off one at a time: a group may end with no button ticked.
        group[i]->setAutoExclusive(false);
        group[i]->setChecked(i == value);
        group[i]->setAutoExclusive(true);
    }
}

qint32 CellLookControls::TickedAlignment(const QRadioButton *const (&group)[3])
{
    for (int i = 0; i < 3; ++i)
        if (group[i]->isChecked())
            return i;
    return -1;
}

int ReportFontHeight(int tenthsOfPoint)
{
    // 1/72 as the single-precision value the height has always been made with.
    const double perPoint = double(0.013888889f);
    // Example for 10 points (100 tenths): 100 × 0.1 × 1/72 × 25.4 × 100 ≈ 352.78, truncated to 352
    // hundredths of a millimetre.
    const int hundredths = int(std::trunc(tenthsOfPoint * 0.1 * perPoint * 25.4 * 100));
    // Continuing the example: 352 × 96 / 72 ≈ 469.3, so 469; −469 × 0.7 = −328.3, truncated toward
    // zero to −328.
    return int(std::trunc(-platform::MulDiv(hundredths, 96, 72) * 0.7));
}

bool ChooseCellColour(QWidget *parent, quint32 initial, quint32 *chosen)
{
    QColorDialog dialog(platform::colorFromColorRef(initial), parent);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    // An invalid selected colour counts as a cancel, so `chosen` is left untouched.
    if (dialog.exec() != QDialog::Accepted || !dialog.selectedColor().isValid())
        return false;
    *chosen = platform::colorRefFromColor(dialog.selectedColor());
    return true;
}

bool ChooseCellFont(QWidget *parent, CLogFont *font)
{
    QFont qfont;
    QColor colour;
    if (!platform::chooseFont(parent, QFont(), QColor(Qt::black), &qfont, &colour))
        return false;
    // A font sized in pixels reports no point size; its pixels are turned back into points at 96
    // per inch (16 px give 12 points).
    const double points = qfont.pointSizeF() > 0 ? qfont.pointSizeF() : qfont.pixelSize() * 72.0 / 96.0;
    CLogFont chosen;
    // One unit of the face-name buffer is left free for the terminator.
    chosen.SetFaceNameStr(qfont.family().left(LOGFONTW::faceNameUnits - 1));
    chosen.SetWeight(qfont.weight());
    chosen.LogFont.lfItalic = qfont.italic() ? 1 : 0;
    chosen.LogFont.lfUnderline = qfont.underline() ? 1 : 0;
    chosen.LogFont.lfStrikeOut = qfont.strikeOut() ? 1 : 0;
    // The size goes in as tenths of a point, rounded: 10.5 points become 105.
    chosen.SetHeight(ReportFontHeight(int(std::lround(points * 10))));
    font->SetLogFont(chosen.LogFont);
    font->TextColor = platform::colorRefFromColor(colour);
    return true;
}

bool ChooseCellPicture(QWidget *parent, QString *base64)
{
    platform::FileDialogRequest request;
    request.parent = parent;
    request.filter = QStringLiteral("jpg Files (*.jpg)|*.jpg|BMP Files (*.bmp)|*.bmp|All Files (*.*)|*.*||");
    request.initialFolder = platform::pictureFolder();
    const QString path = platform::chooseFile(request);
    if (path.isEmpty())
        return false;
    const auto refuse = [parent](const QString &text) {
        platform::messageBox(parent, text, ApplicationTitle(), platform::MB_OK);
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("图像文件无法读取!"));
    // A read that fails partway is caught by the error check below, so a partial picture is never
    // returned.
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return refuse(QStringLiteral("图像文件无法读取!"));
    *base64 = QString::fromLatin1(bytes.toBase64());
    return true;
}

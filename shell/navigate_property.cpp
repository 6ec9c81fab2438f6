/*
 * Builds the navigation designer's three property dialogs from shared pieces and writes their
 * results back to the edited widget. NavigatePropertyDialog adds each control to one vertical
 * layout as it is created, so the order of the Add calls is the order on screen. FinishLayout must
 * come last to put OK and Cancel at the bottom. Font, picture and icon choices reach the widget as
 * soon as they are made. Text, page and the other fields are written only in each dialog's accept,
 * so Cancel leaves just those unchanged. FillPageList builds the page list from the view's page
 * buttons, and TakeChosenPage reads the choice back.
 */
#include "shell/navigate_property.h"

#include "shell/font_color_choice.h"
#include "shell/icon_button.h"
#include "shell/ok_cancel_buttons.h"
#include "shell/shell_requests.h"
#include "shell/static_ch.h"
#include "shell/trans_view.h"
#include "shell/transparent_static.h"

#include "core/combo_select.h"
#include "core/icon_file.h"
#include "core/log_font.h"
#include "platform/control_id.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

NavigatePropertyDialog::NavigatePropertyDialog(const QString &title, QWidget *parent)
    : QDialog(parent)
    , layout_(new QVBoxLayout(this))
{
    setWindowTitle(title);
    setMinimumWidth(320);
}

// Each field gets its own one-row QFormLayout inside the shared vertical layout. Label and field
// sit side by side, but rows do not share a label column width.
QLineEdit *NavigatePropertyDialog::AddEdit(int id, const QString &label, const QString &text)
{
    auto *edit = new QLineEdit(text, this);
    platform::setControlId(edit, id);
    auto *form = new QFormLayout;
    form->addRow(label, edit);
    layout_->addLayout(form);
    return edit;
}

QComboBox *NavigatePropertyDialog::AddCombo(int id, const QString &label)
{
    auto *combo = new QComboBox(this);
    platform::setControlId(combo, id);
    auto *form = new QFormLayout;
    form->addRow(label, combo);
    layout_->addLayout(form);
    return combo;
}

void NavigatePropertyDialog::AddButton(int id, const QString &text, std::function<void()> handler)
{
    auto *button = new QPushButton(text, this);
    platform::setControlId(button, id);
    // Not an auto-default button, so pressing Enter in an edit still reaches OK rather than this
    // button.
    button->setAutoDefault(false);
    // The dialog is the connection's context, so the handler stops being called once the dialog is
    // destroyed.
    connect(button, &QPushButton::clicked, this, std::move(handler));
    layout_->addWidget(button);
}

void NavigatePropertyDialog::FinishLayout()
{
    layout_->addWidget(CreateOkCancelButtons(this));
}

void NavigatePropertyDialog::FillPageList(QComboBox *combo, const CTransView *view, int page, const QString &pageName)
{
    // Entry 0 has an empty caption and data -1, the every-page value. Later entries carry each
    // page button's RefreshParam as their page number.
    combo->addItem(QString(), -1);
    if (view)
        for (const QPointer<QWidget> &widget : view->Widgets())
            if (auto *button = dynamic_cast<CIconButton *>(widget.data()))
                combo->addItem(button->text(), button->RefreshParam);
    // The widget's page is its page number: every new page button is captioned
    // alike, and a button renamed since keeps its number. Of entries sharing a
    // number (a damaged design), the one of the stored page name.
    int chosen = -1;
    // Example: for page 3 with entries A(3) and B(3) and the stored name B, A is taken first. B
    // then replaces A because B matches the name and A does not. A later B(3) would not replace
    // the first B.
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemData(i).toInt() != page)
            continue;
        if (chosen < 0 || (combo->itemText(i) == pageName && combo->itemText(chosen) != pageName))
            chosen = i;
    }
    // Without a page name the widget is on every page.
    if (chosen < 0 && pageName.isEmpty())
        chosen = 0;
    if (chosen >= 0) {
        combo->setCurrentIndex(chosen);
        return;
    }
    // A page that is gone: no entry is chosen, and the stored name shows.
    combo->setPlaceholderText(pageName);
    // With no index current the placeholder shows the stored name. TakeChosenPage later sees index
    // -1 and leaves the stored page alone.
    combo->setCurrentIndex(-1);
}

bool NavigatePropertyDialog::TakeChosenPage(const QComboBox *combo, int *page, QString *pageName)
{
    // Returns before writing either output, so a page that is no longer listed survives OK.
    if (combo->currentIndex() < 0)
        return false;
    *page = combo->currentData().toInt();
    *pageName = combo->currentText();
    return true;
}

void NavigatePropertyDialog::AddTextAndFont(const QString &label, const QString &text, CLogFont *font,
                                            std::function<void(const LOGFONTW &, quint32)> apply)
{
    text_ = AddEdit(IDC_TEXT, label, text);
    // The handler reads *font on each click, so the font dialog always opens on the widget's font
    // as it is at that moment.
    AddButton(IDC_FONT, QStringLiteral("字体设置"), [this, font, apply = std::move(apply)] {
        LOGFONTW chosen;
        // color is used only when ChooseFont returns true; otherwise nothing is applied.
        quint32 color = 0;
        if (ChooseFont(this, *font, &chosen, &color))
            apply(chosen, color);
    });
}

bool NavigatePropertyDialog::ChooseFont(QWidget *owner, const CLogFont &font, LOGFONTW *chosen, quint32 *color)
{
    return ChooseFontAndColor(owner, font, chosen, color);
}

bool NavigatePropertyDialog::ReadChosenFile(const QString &filter, QByteArray *bytes)
{
    // The chooser opens in the picture folder whatever the filter. An empty path means no file was
    // chosen.
    platform::FileDialogRequest request;
    request.parent = this;
    request.filter = filter;
    request.initialFolder = platform::pictureFolder();
    const QString path = platform::chooseFile(request);
    if (path.isEmpty())
        return false;
    QFile file(path);
    // An open failure and a read error both return false with *bytes untouched, so a partly read
    // file never replaces the widget's data.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray read = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    *bytes = std::move(read);
    return true;
}

// Label.

CNavigateStaticProperty::CNavigateStaticProperty(shell::CStaticCh *label, CTransView *view)
    : NavigatePropertyDialog(QStringLiteral("面板静态控件属性设置"), view)
    , label_(label)
{
    // The label's own setter applies the font the moment the font dialog is accepted.
    AddTextAndFont(QStringLiteral("控件标题"), label->text(), &label->Font,
                   [label](const LOGFONTW &font, quint32 color) { label->SetLogFontAndColor(font, color); });
    page_ = AddCombo(IDC_PAGE, QStringLiteral("归属页面"));
    FillPageList(page_, view, label->Page, label->PageName);
    FinishLayout();
}

void CNavigateStaticProperty::accept()
{
    label_->setText(text_->text());
    // A page that is no longer listed stays the label's until another is chosen.
    TakeChosenPage(page_, &label_->Page, &label_->PageName);
    QDialog::accept();
}

// Picture.

CNavigateTransProperty::CNavigateTransProperty(CTransparentStatic *picture, CTransView *view)
    : NavigatePropertyDialog(QStringLiteral("面板图片控件设置"), view)
    , picture_(picture)
{
    // The picture's caption is kept as its window title.
    AddTextAndFont(QStringLiteral("标题"), picture->windowTitle(), &picture->Font,
                   [picture](const LOGFONTW &font, quint32 color) { picture->SetLogFontAndColor(font, color); });
    page_ = AddCombo(IDC_PAGE, QStringLiteral("归属页面"));
    FillPageList(page_, view, picture->Page, picture->PageName);
    AddButton(IDC_PICTURE, QStringLiteral("图片设置"), [this] { OnPicture(); });
    target_ = AddCombo(IDC_TARGET, QStringLiteral("执行节点"));
    tip_ = AddEdit(IDC_TIP, QStringLiteral("功能提示:"), picture->Tooltip);
    FinishLayout();

    // An empty first entry comes before the node list. If the query fails, it is the only entry.
    target_->addItem(QString());
    QList<ResultRow> rows;
    // Only nodes of type 2 are offered, and rows missing an ID or a name are skipped. Each entry
    // reads name-ID; for example, node 12 named Sales gives "Sales-12", the text that accept
    // stores in TargetNodeText.
    if (QueryRows(QStringLiteral("select ID,NodeName from Model where NodeType=2"), &rows)) {
        for (const ResultRow &row : rows) {
            const QString id = row.value(QStringLiteral("ID"));
            const QString name = row.value(QStringLiteral("NODENAME"));
            if (!id.isEmpty() && !name.isEmpty())
                target_->addItem(name + QLatin1Char('-') + id);
        }
    }
    // The stored target is matched only after the list is complete.
    SelectStoredText(target_, picture->TargetNodeText);
}

void CNavigateTransProperty::OnPicture()
{
    QByteArray bytes;
    if (!ReadChosenFile(QStringLiteral("All Files (*.*)|*.*|PNG Files (*.png)|*.png|Gif Files (*.gif)|*.gif|"
                                       "jpg Files (*.jpg)|*.jpg|BMP Files (*.bmp)|*.bmp||"),
                        &bytes))
        return;
    // The raw file bytes become the picture's data, and LoadPicture decodes them. This takes
    // effect at once, before OK.
    picture_->Picture = std::move(bytes);
    picture_->LoadPicture();
}

void CNavigateTransProperty::accept()
{
    picture_->setWindowTitle(text_->text());
    // Repaints the picture so the new title shows right away.
    picture_->update();
    // A page or target node that is no longer listed stays stored until another
    // is chosen.
    TakeChosenPage(page_, &picture_->Page, &picture_->PageName);
    // With no entry current, the stored target text stays as it was.
    if (target_->currentIndex() >= 0)
        picture_->TargetNodeText = target_->currentText();
    // The tip shows from the next load of the panel.
    picture_->Tooltip = tip_->text();
    QDialog::accept();
}

// Page button.

CNavigateBtnProperty::CNavigateBtnProperty(CIconButton *button, CTransView *view)
    : NavigatePropertyDialog(QStringLiteral("面板导航控件属性设置"), view)
    , button_(button)
{
    AddTextAndFont(QStringLiteral("标题"), button->text(), &button->Font,
                   [button](const LOGFONTW &font, quint32 color) {
                       // chosen is a fresh CLogFont built only from the dialog's LOGFONTW and
                       // passed to SetFontAndColor.
                       CLogFont chosen;
                       chosen.SetLogFont(font);
                       // The whole description (italic, underline, strike-out too), then the font made from it.
                       button->Font.SetLogFont(font);
                       button->SetFontAndColor(chosen, color);
                   });
    appearance_ = AddCombo(IDC_APPEARANCE, QStringLiteral("外观"));
    appearance_->addItems({QStringLiteral("标准"), QStringLiteral("平铺")});
    alignment_ = AddCombo(IDC_ALIGNMENT, QStringLiteral("对齐"));
    alignment_->addItems({QStringLiteral("图标在左"), QStringLiteral("图标在上"), QStringLiteral("图标在右")});
    AddButton(IDC_ICON, QStringLiteral("图标设置"), [this] { OnIcon(); });
    description_ = AddEdit(IDC_DESCRIPTION, QStringLiteral("功能说明"), button->Tooltip);
    FinishLayout();
    // Any nonzero Flat selects entry 1; zero selects entry 0.
    appearance_->setCurrentIndex(button->Flat ? 1 : 0);
    // An Align of 0..2 selects the matching entry. Any other value leaves no entry current, and
    // accept then keeps the old Align.
    alignment_->setCurrentIndex(button->Align);
}

void CNavigateBtnProperty::OnIcon()
{
    QByteArray bytes;
    if (!ReadChosenFile(QStringLiteral("Icon Files(*.ico)|*.ico|All Files (*.*)|*.*||"), &bytes))
        return;
    // A file that does not load as an icon is ignored.
    const QIcon icon = LoadIconFile(bytes);
    if (icon.isNull())
        return;
    // The icon is reduced to one pixmap at CIconButton::IconSize, so the button keeps only that
    // size.
    button_->SetIcon(QIcon(icon.pixmap(CIconButton::IconSize, CIconButton::IconSize)));
    button_->update();
}

void CNavigateBtnProperty::accept()
{
    button_->setText(text_->text());
    // Entry 1 stores 1; any other index, including none, stores 0.
    button_->Flat = appearance_->currentIndex() == 1 ? 1 : 0;
    const int align = alignment_->currentIndex();
    if (align >= 0 && align <= 2)
        button_->Align = align;
    button_->SetTooltipText(description_->text(), true);
    button_->update();
    QDialog::accept();
}

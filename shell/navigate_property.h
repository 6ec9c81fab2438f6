#pragma once

#include <QDialog>

#include <functional>

class CIconButton;
class CLogFont;
class CTransparentStatic;
class CTransView;
class QComboBox;
class QLineEdit;
class QVBoxLayout;
struct LOGFONTW;

namespace shell {
class CStaticCh;
}

// What the three property dialogs of the navigation designer share: OK and
// Cancel, the text edit with the font button (the font is applied to the widget
// at once; OnFont of each dialog), the list of the designer's pages, and reading
// a chosen picture or icon file.
class NavigatePropertyDialog : public QDialog {
public:
    enum { IDC_TEXT = 1010, IDC_FONT = 1001 };

protected:
    NavigatePropertyDialog(const QString &title, QWidget *parent);

    QLineEdit *AddEdit(int id, const QString &label, const QString &text);
    QComboBox *AddCombo(int id, const QString &label);
    void AddButton(int id, const QString &text, std::function<void()> handler);
    // The text edit (1010) and the font button (1001): the font dialog on the
    // widget's font, whose choice `apply` gives the widget at once.
    void AddTextAndFont(const QString &label, const QString &text, CLogFont *font,
                        std::function<void(const LOGFONTW &, quint32)> apply);
    // The file chosen in an open-file dialog, read whole; false when none was
    // chosen or it cannot be read.
    bool ReadChosenFile(const QString &filter, QByteArray *bytes);
    // The OK and Cancel buttons, last.
    void FinishLayout();
    // The empty entry (-1, every page), then one entry per page button of the
    // designer's widgets with its caption and page index. The entry shown is the
    // widget's page, found by its page index, never by a caption two buttons may
    // share (a page index no entry has shows the empty entry for an empty page
    // name); a page no entry has selects none and is kept.
    void FillPageList(QComboBox *combo, const CTransView *view, int page, const QString &pageName);
    // The chosen page entry's index and caption into page and page name; false,
    // both unchanged, when none is chosen.
    static bool TakeChosenPage(const QComboBox *combo, int *page, QString *pageName);

    // The font dialog on the widget's font; true with it changed on OK.
    static bool ChooseFont(QWidget *owner, const CLogFont &font, LOGFONTW *chosen, quint32 *color);

    QVBoxLayout *layout_;
    QLineEdit *text_ = nullptr;
};

// "面板静态控件属性设置": a label's text, font and page.
class CNavigateStaticProperty : public NavigatePropertyDialog {
public:
    enum { IDD = 272, IDC_PAGE = 1002 };
    CNavigateStaticProperty(shell::CStaticCh *label, CTransView *view);
    void accept() override;

private:
    shell::CStaticCh *label_;
    QComboBox *page_;
};

// "面板图片控件设置": a picture's caption, font, page, picture file, target node
// and tip.
class CNavigateTransProperty : public NavigatePropertyDialog {
public:
    enum { IDD = 273, IDC_PAGE = 1002, IDC_PICTURE = 1003, IDC_TARGET = 1004, IDC_TIP = 1011 };
    CNavigateTransProperty(CTransparentStatic *picture, CTransView *view);
    void OnPicture();
    void accept() override;

private:
    CTransparentStatic *picture_;
    QComboBox *page_;
    QComboBox *target_;
    QLineEdit *tip_;
};

// "面板导航控件属性设置": a page button's caption, font, look, icon placement,
// icon and description.
class CNavigateBtnProperty : public NavigatePropertyDialog {
public:
    enum { IDD = 274, IDC_APPEARANCE = 1002, IDC_ALIGNMENT = 1003, IDC_ICON = 1004, IDC_DESCRIPTION = 1011 };
    CNavigateBtnProperty(CIconButton *button, CTransView *view);
    void OnIcon();
    void accept() override;

private:
    CIconButton *button_;
    QComboBox *appearance_;
    QComboBox *alignment_;
    QLineEdit *description_;
};

// The icon button in each of its modes: what a click does (refresh notice, check,
// menu, address), which image and border each state draws, the grey second image,
// the transparent background, and a page of every mode to look at.
#include "support/grab_png.h"
#include "support/test_env.h"

#include "shell/icon_button.h"

#include "core/registered_messages.h"
#include "data/debug_message_sink.h"
#include "platform/message_target.h"
#include "platform/shell_open_recorder.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

// The parent a button's refresh notices go to.
class NoticeParent : public QWidget, public platform::MessageTarget {
public:
    NoticeParent() : platform::MessageTarget(this) { resize(300, 200); }
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == WM_REFRESHTRANSPARENTWINDOW)
            notices.append({wParam, int(lParam)});
        return 0;
    }
    QList<QPair<WPARAM, int>> notices;
};

QIcon SolidIcon(const QColor &colour)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(colour);
    QPainter(&pixmap).fillRect(0, 0, 8, 8, Qt::black);
    return QIcon(pixmap);
}

void Settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

class IconButtonTest : public ::testing::Test {
protected:
    NoticeParent parent;
    platform::ShellOpenRecorder opened;
    QStringList debugLines;

    void SetUp() override
    {
        SetDebugMessageSink([this](const QString &text) { debugLines << text; });
        parent.show();
    }
    void TearDown() override { SetDebugMessageSink(nullptr); }

    CIconButton *Button(const QString &caption = QStringLiteral("按钮"))
    {
        auto *button = new CIconButton(&parent);
        button->Create(caption, QRect(10, 10, 120, 48), &parent, 12);
        return button;
    }
    static void Click(CIconButton *button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5)); }
    static QImage Shot(QWidget *w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

TEST_F(IconButtonTest, EveryClickTellsTheParentThenChecksOrOpensItsMenuOrItsAddress)
{
    auto *button = Button();
    button->RefreshParam = 4;
    button->SetURL(QStringLiteral("https://example.com/帮助"));
    QMenu menu;
    QAction *first = menu.addAction(QStringLiteral("第一项"));
    QObject target;
    int triggered = 0;
    QObject::connect(first, &QAction::triggered, &target, [&] { ++triggered; });
    button->SetMenu(&menu);

    // With a menu and an address only the menu opens; choosing nothing posts nothing.
    QTimer::singleShot(0, [] {
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    });
    Click(button);
    Settle();
    EXPECT_EQ(triggered, 0);
    EXPECT_TRUE(opened.requests().isEmpty());
    EXPECT_EQ(button->MenuShown, 0);

    // A chosen item reaches the menu's target.
    QTimer::singleShot(0, [first] {
        if (auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            popup->setActiveAction(first);
            QTest::keyClick(popup, Qt::Key_Return);
        }
    });
    Click(button);
    Settle();
    EXPECT_EQ(triggered, 1);

    // Without the menu, the address opens.
    button->SetMenu(nullptr);
    Click(button);
    ASSERT_EQ(opened.requests().size(), 1);
    EXPECT_EQ(opened.requests()[0].target, QStringLiteral("https://example.com/帮助"));

    // A check button toggles and does neither.
    button->SetCheckBox(true);
    button->SetMenu(&menu);
    Click(button);
    EXPECT_EQ(button->GetCheck(), 1);
    Click(button);
    EXPECT_EQ(button->GetCheck(), 0);
    button->SetCheck(2);
    EXPECT_EQ(button->GetCheck(), 1);
    button->SetCheck(3);
    EXPECT_EQ(button->GetCheck(), 0);
    EXPECT_EQ(opened.requests().size(), 1);
    Settle();
    EXPECT_EQ(triggered, 1);

    // Every click of every mode posted the notice with the refresh parameter.
    ASSERT_EQ(parent.notices.size(), 5);
    for (const auto &notice : parent.notices) {
        EXPECT_EQ(notice.first, WPARAM(static_cast<QAbstractButton *>(button)));
        EXPECT_EQ(notice.second, 4);
    }

    // A push button ignores a check.
    auto *push = Button();
    push->SetCheck(1);
    EXPECT_EQ(push->GetCheck(), 0);
}

TEST_F(IconButtonTest, OnlyWebAndMailAddressesAreOpened)
{
    const struct {
        const char *url;
        const char *opens; // null: refused
    } cases[] = {
        {"http://example.com/a?b=1", "http://example.com/a?b=1"},
        {"HTTPS://EXAMPLE.COM", "HTTPS://EXAMPLE.COM"},
        {"mailto:sales@example.com", "mailto:sales@example.com"},
        {"www.example.com", "http://www.example.com"},
        {"/bin/sh", nullptr},
        {"calc.exe", nullptr},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"C:\\Windows\\notepad.exe", nullptr},
        {"http://", nullptr},
        {"mailto:", nullptr},
    };
    auto *button = Button();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        const qsizetype before = opened.requests().size();
        debugLines.clear();
        button->SetURL(QString::fromUtf8(c.url));
        Click(button);
        if (c.opens) {
            ASSERT_EQ(opened.requests().size(), before + 1);
            EXPECT_EQ(opened.requests().last().target, QString::fromUtf8(c.opens));
            EXPECT_TRUE(debugLines.isEmpty());
        } else {
            EXPECT_EQ(opened.requests().size(), before);
            ASSERT_EQ(debugLines.size(), 1);
            EXPECT_TRUE(debugLines[0].endsWith(QString::fromUtf8(c.url)));
        }
    }
    button->SetURL(QString(300, u'a'));
    EXPECT_EQ(button->URL.size(), 260);
}

TEST_F(IconButtonTest, TheSecondImageAndTheGreyCopy)
{
    QPixmap source(4, 1);
    QImage image(4, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(0, 0, 0, 255));
    image.setPixel(1, 0, qRgba(255, 0, 0, 255));
    image.setPixel(2, 0, qRgba(0, 0, 255, 128));
    image.setPixel(3, 0, qRgba(255, 255, 255, 255));
    const QImage grey = CIconButton::GreyCopy(QPixmap::fromImage(image)).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(grey.pixel(0, 0), qRgba(0, 0, 0, 255)); // black stays
    EXPECT_EQ(qRed(grey.pixel(1, 0)), 76);
    EXPECT_EQ(qGreen(grey.pixel(1, 0)), 76);
    EXPECT_EQ(qAlpha(grey.pixel(2, 0)), 128);
    EXPECT_EQ(qBlue(grey.pixel(2, 0)), qRed(grey.pixel(2, 0)));
    EXPECT_EQ(grey.pixel(3, 0), qRgba(255, 255, 255, 255));

    // Without a caption the image stands in the middle; which image shows by state.
    auto *button = Button(QString());
    button->SetIcon(SolidIcon(Qt::red), CIconButton::GreySecondImage);
    const QPoint middle(60, 24);
    const auto colourAt = [&] { return QColor(Shot(button).pixel(middle)); };
    EXPECT_EQ(colourAt(), QColor(76, 76, 76)); // not hovered: the grey second image
    button->MouseOnButton = 1;
    EXPECT_EQ(colourAt(), QColor(Qt::red)); // hovered push button: the first
    button->MouseOnButton = 0;
    button->SetCheckBox(true);
    button->MouseOnButton = 1;
    EXPECT_EQ(colourAt(), QColor(76, 76, 76)); // a check button shows the second while not pressed
    button->SetCheck(1);
    EXPECT_EQ(colourAt(), QColor(Qt::red));
    button->SetIcon(SolidIcon(Qt::blue));
    button->SetCheck(0);
    EXPECT_EQ(colourAt(), QColor(Qt::blue)); // no second image: the first in every state
}

TEST_F(IconButtonTest, BordersAndPressedOffsetByMode)
{
    auto *button = Button(QString());
    button->SetIcon(SolidIcon(Qt::red));
    const QColor face = button->NormalBackColor;
    const auto corner = [&] { return QColor(Shot(button).pixel(0, 0)); };

    // A flat button without DrawBorder never shows a border.
    button->Flat = 1;
    button->DrawBorder = 0;
    for (int hover : {0, 1})
        for (bool down : {false, true}) {
            button->MouseOnButton = hover;
            button->setDown(down);
            EXPECT_EQ(corner(), down || hover ? button->HoverBackColor : face) << hover << down;
        }
    // With it: only while hovered or pressed.
    button->DrawBorder = 1;
    button->setDown(false);
    button->MouseOnButton = 0;
    EXPECT_EQ(corner(), face);
    button->MouseOnButton = 1;
    EXPECT_NE(corner(), face);
    // A raised button always has one.
    button->Flat = 0;
    button->MouseOnButton = 0;
    EXPECT_NE(corner(), face);

    // A pressed push button moves its image one pixel; a check button never does.
    const auto imageLeft = [&] {
        const QImage shot = Shot(button);
        for (int x = 0; x < shot.width(); ++x)
            if (QColor(shot.pixel(x, 30)) == QColor(Qt::red))
                return x;
        return -1;
    };
    button->Flat = 1;
    const int up = imageLeft();
    button->setDown(true);
    EXPECT_EQ(imageLeft(), up + 1);
    button->SetCheckBox(true);
    EXPECT_EQ(imageLeft(), up);
}

TEST_F(IconButtonTest, APageOfEveryMode)
{
    QWidget page;
    page.resize(560, 300);
    page.setAutoFillBackground(true);
    QPalette palette = page.palette();
    QLinearGradient gradient(0, 0, 560, 300);
    gradient.setColorAt(0, QColor(0xE3, 0xF2, 0xFD));
    gradient.setColorAt(1, QColor(0xFF, 0xE0, 0xB2));
    palette.setBrush(QPalette::Window, gradient);
    page.setPalette(palette);
    QBitmap mask(32, 32);
    mask.fill(Qt::color0);
    QPainter(&mask).fillRect(0, 0, 16, 32, Qt::color1);
    QPixmap bitmap(32, 32);
    bitmap.fill(QColor(0x6A, 0x1B, 0x9A));

    const struct {
        const char *caption;
        int flat, align, hover, down, check, disabled, transparent, bitmap;
    } modes[] = {
        {"标准", 0, 0, 0, 0, -1, 0, 0, 0},  {"平面", 1, 0, 0, 0, -1, 0, 0, 0},  {"平面悬停", 1, 0, 1, 0, -1, 0, 0, 0},
        {"按下", 0, 0, 0, 1, -1, 0, 0, 0},  {"图在上", 0, 1, 0, 0, -1, 0, 0, 0}, {"图在右", 0, 2, 0, 0, -1, 0, 0, 0},
        {"", 0, 0, 0, 0, -1, 0, 0, 0},      {"复选未选", 1, 0, 0, 0, 0, 0, 0, 0}, {"复选已选", 1, 0, 0, 0, 1, 0, 0, 0},
        {"禁用", 0, 0, 0, 0, -1, 1, 0, 0},  {"透明", 1, 0, 0, 0, -1, 0, 1, 0},   {"位图", 0, 0, 0, 0, -1, 0, 0, 1},
    };
    int i = 0;
    QList<CIconButton *> buttons;
    for (const auto &m : modes) {
        auto *button = new CIconButton(&page);
        button->Create(QString::fromUtf8(m.caption), QRect(10 + (i % 4) * 135, 10 + (i / 4) * 95, 125, 80), &page, 12);
        if (m.bitmap)
            button->SetBitmaps(bitmap, mask);
        else
            button->SetIcon(SolidIcon(QColor::fromHsv(i * 30, 200, 220)), CIconButton::GreySecondImage);
        button->Flat = m.flat;
        button->Align = m.align;
        button->MouseOnButton = m.hover;
        button->setDown(m.down);
        if (m.check >= 0) {
            button->SetCheckBox(true);
            button->SetCheck(m.check);
        }
        button->setEnabled(!m.disabled);
        button->DrawTransparent = m.transparent;
        buttons << button;
        ++i;
    }
    page.show();
    const QString path = grabToPng(&page, QStringLiteral("icon_button_modes"));
    EXPECT_TRUE(QFile::exists(path));
    // The transparent button shows the page's gradient, not a face colour: the same
    // page without buttons is the reference.
    const QImage shot = page.grab().toImage();
    QWidget bare;
    bare.resize(page.size());
    bare.setAutoFillBackground(true);
    bare.setPalette(palette);
    const QImage background = bare.grab().toImage();
    const QPoint inside = buttons[10]->geometry().topLeft() + QPoint(100, 70);
    EXPECT_EQ(QColor(shot.pixel(inside)), QColor(background.pixel(inside)));
    EXPECT_NE(QColor(shot.pixel(inside)), buttons[10]->NormalBackColor);
    // A button that draws its face differs from the bare page at the same place.
    const QPoint onFace = buttons[0]->geometry().topLeft() + QPoint(100, 70);
    EXPECT_NE(QColor(shot.pixel(onFace)), QColor(background.pixel(onFace)));
}

} // namespace
} // namespace vesk::test

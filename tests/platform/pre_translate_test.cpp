#include "platform/pre_translate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A key is offered once, when it goes to the focus window inside the hooked
// window; keys elsewhere are not offered; a consumed key never arrives.
TEST(PreTranslateHookTest, OffersKeysForTheWindowAndItsChildrenOnce)
{
    QWidget top;
    auto *page = new QWidget(&top);
    auto *inside = new QLineEdit(page);
    auto *outside = new QLineEdit(&top);
    outside->move(0, 40);
    QList<QPair<QWidget *, int>> offered;
    new platform::PreTranslateHook(page, [&](QWidget *receiver, QEvent *event) {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        offered.append({receiver, key});
        return key == Qt::Key_X;
    });
    top.show();
    QApplication::setActiveWindow(&top);
    inside->setFocus();
    QTest::keyClicks(inside, QStringLiteral("ax"));
    EXPECT_EQ(inside->text(), QStringLiteral("a"));
    outside->setFocus();
    QTest::keyClicks(outside, QStringLiteral("b"));
    EXPECT_EQ(outside->text(), QStringLiteral("b"));
    EXPECT_EQ(offered, (QList<QPair<QWidget *, int>>{{inside, Qt::Key_A}, {inside, Qt::Key_X}}));
}

} // namespace

/*
 * Checks that GetWindowText returns the text each Qt widget kind shows: a line edit's contents, a
 * combo box's current item, a date edit in its display format, a text edit's plain text, the
 * caption of a button, label or group box, a top-level window's title, and an empty string for
 * null. The widgets are children of window, so they are freed with it.
 */
#include "platform/window_text.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

TEST(WindowTextTest, TheTextEachKindOfWindowShowsAsItsOwn)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("标题"));
    auto *edit = new QLineEdit(QStringLiteral("张三"), &window);
    auto *combo = new QComboBox(&window);
    combo->addItems({QStringLiteral("现金"), QStringLiteral("转账")});
    // Index 1 makes the expected text the current item rather than the first item.
    combo->setCurrentIndex(1);
    auto *date = new QDateEdit(QDate(2024, 3, 5), &window);
    // The expected text follows this display format, not the locale's.
    date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    auto *rich = new QTextEdit(&window);
    rich->setPlainText(QStringLiteral("一行\n两行"));
    auto *button = new QPushButton(QStringLiteral("保存"), &window);
    auto *label = new QLabel(QStringLiteral("金额"), &window);
    auto *group = new QGroupBox(QStringLiteral("付款方式"), &window);
    const struct {
        const QWidget *window;
        QString text;
    } cases[] = {
        {edit, QStringLiteral("张三")},     {combo, QStringLiteral("转账")},
        {date, QStringLiteral("2024-03-05")}, {rich, QStringLiteral("一行\n两行")},
        {button, QStringLiteral("保存")},   {label, QStringLiteral("金额")},
        {group, QStringLiteral("付款方式")}, {&window, QStringLiteral("标题")},
        {nullptr, QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::GetWindowText(c.window), c.text) << (c.window ? c.window->metaObject()->className() : "none");
}

} // namespace

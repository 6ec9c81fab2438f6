/*
 * Tests the integer ids attached to widgets and the lookup of a widget by id below a parent, where
 * the match fewest generations down wins.
 */
#include "platform/control_id.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(ControlIdTest, FindsTheNearestDescendantWithTheId)
{
    QWidget dialog;
    auto *group = new QGroupBox(&dialog);
    auto *deepEdit = new QLineEdit(group);
    auto *button = new QPushButton(&dialog);
    platform::setControlId(deepEdit, 1001);
    platform::setControlId(group, 1002);
    platform::setControlId(button, 1001); // same id one generation closer

    EXPECT_EQ(platform::controlId(deepEdit), 1001);
    EXPECT_EQ(platform::controlId(&dialog), 0) << "no id set";
    EXPECT_EQ(platform::controlById(&dialog, 1001), button);
    EXPECT_EQ(platform::controlById(group, 1001), deepEdit);
    EXPECT_EQ(platform::controlById(&dialog, 1002), group);
    EXPECT_EQ(platform::controlById<QLineEdit>(group, 1001), deepEdit);
    // The typed lookup takes the nearest control with the id, the button, and only then checks its
    // class; it does not go on to the deeper edit.
    EXPECT_EQ(platform::controlById<QLineEdit>(&dialog, 1001), nullptr) << "wrong class";
    EXPECT_EQ(platform::controlById(&dialog, 4711), nullptr);
    // Id 0 stands for no id, so it never finds a control.
    EXPECT_EQ(platform::controlById(&dialog, 0), nullptr);
    EXPECT_EQ(platform::controlById(nullptr, 1001), nullptr);

    // With the button's id cleared the deeper edit is found; deleting the group takes the edit
    // with it.
    platform::setControlId(button, 0);
    EXPECT_EQ(platform::controlById(&dialog, 1001), deepEdit);
    delete group;
    EXPECT_EQ(platform::controlById(&dialog, 1001), nullptr);
}

} // namespace

/*
 * Checks the editing side of the script container: how ids are given out, how next and link
 * references are set, and how removal cleans them up. References exist as ids and, for the next
 * command, also as a cached pointer, so the tests look at both. Build rows read as id, kind, next
 * id and then links from index 0.
 */
#include <gtest/gtest.h>

#include "adv/adv_command_control.h"
#include "tests/adv/adv_test_support.h"

using adv_test::Build;

TEST(ScriptEditing, NewIdsAndTheStartNode)
{
    CAdvCommandControl control;
    EXPECT_EQ(control.NewId(), 3u);
    CAdvCommand command;
    EXPECT_EQ(control.AddCommand(command), 3u);
    EXPECT_EQ(control.AddCommand(command), 4u);
    command.m_Id = 1;
    control.AddCommand(command);
    // Adding a start node renumbers the commands that had id 1.
    CAdvCommand start;
    start.m_Label = "start";
    EXPECT_EQ(control.AddStartCommand(start), 1u);
    // Ids 3 and 4 are in use, so the old id 1 becomes 5, the highest plus one.
    EXPECT_EQ(control.GetCommandAt(2)->m_Id, 5u);
    EXPECT_EQ(control.FindCommand(1)->m_Label, "start");
    EXPECT_EQ(control.FindCommand(0), nullptr);

    // With the top id taken, the smallest free id from 3 on.
    command.m_Id = 0xFFFFFFFFu;
    control.AddCommand(command);
    // Highest plus one would overflow here; 3, 4 and 5 are taken, which leaves 6.
    EXPECT_EQ(control.NewId(), 6u);
}

TEST(ScriptEditing, NextAndLinks)
{
    CAdvCommandControl control;
    Build(control, {{1, 0, 0}, {3, 5, 0}, {4, 5, 0}});
    CAdvCommand* start = control.FindCommand(1);
    CAdvCommand* three = control.FindCommand(3);
    control.SetNextCommand(start, three);
    EXPECT_EQ(start->m_NextId, 3u);
    // Id and cached pointer must agree, since MoveNextCached below relies on the pointer.
    EXPECT_EQ(start->m_NextCache, three);
    control.SetNext(3, 4);
    EXPECT_EQ(control.GetNextId(3), 4u);
    EXPECT_EQ(three->m_NextCache, control.FindCommand(4));
    control.SetCurrent(1);
    control.MoveNextCached();
    EXPECT_EQ(control.GetCurrentCommand(), three);

    control.SetLink(2, three, control.FindCommand(4));
    control.SetLinkById(15, 4, 3);
    control.SetLinkById(16, 4, 3);  // out of range: ignored
    control.SetLinkById(-1, 4, 3);
    EXPECT_EQ(control.GetLinkId(2, 3), 4u);
    EXPECT_EQ(control.GetLinkId(15, 4), 3u);
    // Link indices run from 0 to 15; reading outside them gives 0, the same as no link.
    EXPECT_EQ(control.GetLinkId(16, 4), 0u);
    control.ClearLinkById(2, 3);
    EXPECT_EQ(control.GetLinkId(2, 3), 0u);
    control.ClearNext(3);
    EXPECT_EQ(three->m_NextCache, nullptr);
    EXPECT_EQ(control.GetNextId(3), 0u);
}

TEST(ScriptEditing, RemovingACommandClearsEveryReferenceToIt)
{
    CAdvCommandControl control;
    Build(control, {{1, 0, 3}, {3, 5, 4, 4}, {4, 5, 3, 3}, {5, 5, 4}});
    // Set by hand so that the removal has a cached pointer to clear.
    control.FindCommand(1)->m_NextCache = control.FindCommand(3);
    control.SetCurrent(3);
    control.RemoveCurrent();
    EXPECT_EQ(control.GetCount(), 3);
    EXPECT_EQ(control.GetCurrentCommand(), nullptr);
    EXPECT_EQ(control.FindCommand(3), nullptr);
    EXPECT_EQ(control.GetNextId(1), 0u);
    EXPECT_EQ(control.FindCommand(1)->m_NextCache, nullptr);
    EXPECT_EQ(control.GetNextId(4), 0u);
    EXPECT_EQ(control.GetLinkId(0, 4), 0u);
    EXPECT_EQ(control.GetNextId(5), 4u);  // references to others stay

    control.RemoveById(4);
    EXPECT_EQ(control.GetNextId(5), 0u);
    control.RemoveById(77);  // unknown: nothing happens
    EXPECT_EQ(control.GetCount(), 2);
    // Commands 1 and 5 remain: the new id follows the highest one, and the gap at 3 and 4 is not
    // filled.
    EXPECT_EQ(control.NewId(), 6u);
}

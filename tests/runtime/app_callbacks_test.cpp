/*
 * Checks that start-up and shutdown callbacks run in the order they were added, run once, and are
 * deleted afterwards. Each Step appends its letter to g_Order when run and raises g_Destroyed when
 * deleted, which makes both visible.
 */
#include "runtime/app_instance.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Neither global is reset between tests, so the expected values hold when each test runs in a
// process of its own.
std::string g_Order;
int g_Destroyed = 0;

class Step : public function_callback {
public:
    explicit Step(char name) : m_Name(name) {}
    ~Step() override { ++g_Destroyed; }
    void operator()() override { g_Order += m_Name; }
    void inner_bind(void*) override {}

private:
    char m_Name;
};

// A start-up callback that adds another while the list runs.
class AddsAnother : public function_callback {
public:
    void operator()() override
    {
        g_Order += '+';
        CAppInstance::AddStartupCallback(new Step('x'));
    }
    void inner_bind(void*) override {}
};

}  // namespace

TEST(AppCallbacks, RunInOrderOnceAndAreReleased)
{
    CAppInstance::AddStartupCallback(new Step('a'));
    CAppInstance::AddStartupCallback(new Step('b'));
    CAppInstance::AddShutdownCallback(new Step('z'));
    CAppInstance::AddStartupCallback(new Step('c'));

    CAppCallbacks::GetInstance()->RunStartup();
    EXPECT_EQ(g_Order, "abc");
    // The steps a, b and c are gone; z waits in the shutdown list, which RunStartup leaves alone.
    EXPECT_EQ(g_Destroyed, 3);
    CAppCallbacks::GetInstance()->RunStartup();  // emptied
    EXPECT_EQ(g_Order, "abc");

    CAppCallbacks::GetInstance()->RunShutdown();
    EXPECT_EQ(g_Order, "abcz");
    EXPECT_EQ(g_Destroyed, 4);
}

TEST(AppCallbacks, OneAddedWhileTheListRunsStaysUnrunUntilTheListGoes)
{
    CAppInstance::AddStartupCallback(new AddsAnother);
    CAppCallbacks::GetInstance()->RunStartup();
    EXPECT_EQ(g_Order, "+");
    // Step x was neither run nor deleted, and AddsAnother does not count its own deletion.
    EXPECT_EQ(g_Destroyed, 0);

    {
        CAppCallbacks lists;  // lists of their own, to see what their destruction does
        lists.AddStartup(new CCallbackHolder(new Step('y')));
        lists.AddShutdown(new CCallbackHolder(new Step('w')));
    }
    EXPECT_EQ(g_Destroyed, 2);  // released unrun
    EXPECT_EQ(g_Order, "+");
}

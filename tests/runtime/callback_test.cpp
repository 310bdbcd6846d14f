/*
 * Checks callbacks made from functions and methods, and the counted holder that owns one. A method
 * callback keeps an object that inner_bind can replace, while a function callback has none and
 * ignores it. The holder deletes its callback when another is set or when the last reference goes.
 */
#include "runtime/callback.h"

#include <gtest/gtest.h>

namespace {

struct Target {
    int calls = 0;
    void Hit() { ++calls; }
};

int g_GlobalCalls = 0;
void GlobalHit() { ++g_GlobalCalls; }

// Counts its own invocations and destruction.
class Probe : public function_callback {
public:
    // The counters are references to the test's locals because they are read after the probe is
    // deleted.
    Probe(int& calls, int& destroyed) : m_Calls(calls), m_Destroyed(destroyed) {}
    ~Probe() override { ++m_Destroyed; }
    void operator()() override { ++m_Calls; }
    void inner_bind(void*) override {}

private:
    int& m_Calls;
    int& m_Destroyed;
};

}  // namespace

TEST(Callbacks, AGlobalFunctionIgnoresBind)
{
    function_callback* callback = create_function_callback(&GlobalHit);
    Target target;
    callback->inner_bind(&target);
    (*callback)();
    EXPECT_EQ(g_GlobalCalls, 1);
    delete callback;
}

TEST(Callbacks, AMethodRunsOnTheLastObjectBound)
{
    Target first, second;
    function_callback* callback = create_member_function_callback(&first, &Target::Hit);
    (*callback)();
    // inner_bind takes an untyped pointer, so the caller must pass an object of the method's own
    // class.
    callback->inner_bind(&second);
    (*callback)();
    (*callback)();
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 2);
    delete callback;
}

TEST(CallbackHolder, OwnsItsCallbackUntilTheLastRelease)
{
    int calls = 0, destroyed = 0;
    // A new holder starts with one reference. AddRef makes it two, and the two releases below
    // bring it to one and then to none.
    auto* holder = new CCallbackHolder(new Probe(calls, destroyed));
    EXPECT_TRUE(holder->Invoke());
    holder->Set(new Probe(calls, destroyed));  // the first is deleted at once
    EXPECT_EQ(destroyed, 1);
    holder->AddRef();
    holder->Release();
    EXPECT_EQ(destroyed, 1);  // one reference is still held
    holder->Invoke();
    EXPECT_EQ(calls, 2);
    holder->Release();
    EXPECT_EQ(destroyed, 2);

    auto* empty = new CCallbackHolder;
    EXPECT_FALSE(empty->Invoke());
    empty->Release();
}

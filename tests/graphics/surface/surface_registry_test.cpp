#include <gtest/gtest.h>

#include "graphics/surface/memory_surface.h"
#include "graphics/surface/surface_registry.h"
#include "tests/graphics/surface/fake_surface.h"

namespace {

HWND Window(int n) { return reinterpret_cast<HWND>(static_cast<intptr_t>(n)); }

// A surface that records its restores and can be told to fail them.
class CRestoreProbe : public CFakeSurface {
public:
    CRestoreProbe(HWND owner, bool succeeds) : CFakeSurface(2, 2), m_Owner(owner), m_Succeeds(succeeds) {}
    bool Restore() override
    {
        ++m_Restores;
        // A real restore releases and recreates; the registry ignores those calls during the walk.
        CSurfaceRegistry::Remove(this);
        CSurfaceRegistry::Add(this, m_Owner);
        return m_Succeeds;
    }
    void Release() override { ++m_Releases; }
    HWND GetOwner() override { return m_Owner; }
    HWND m_Owner;
    bool m_Succeeds;
    int m_Restores = 0, m_Releases = 0;
};

TEST(SurfaceRegistryTest, AddRemoveAndAutoRestore)
{
    CFakeSurface a(1, 1), b(1, 1);
    CSurfaceRegistry::Remove(&a);  // not listed: nothing
    CSurfaceRegistry::Add(&a, Window(1));
    CSurfaceRegistry::Add(&b, Window(1));
    CSurfaceRegistry::Add(&a, Window(2));  // no check for an existing entry
    EXPECT_EQ(CSurfaceRegistry::Count(Window(1)), 2);
    CSurfaceRegistry::Remove(&a);  // the first entry only
    EXPECT_EQ(CSurfaceRegistry::Count(Window(1)), 1);
    EXPECT_EQ(CSurfaceRegistry::Count(Window(2)), 1);
    CSurfaceRegistry::Remove(&a);
    CSurfaceRegistry::Remove(&b);
    EXPECT_EQ(CSurfaceRegistry::Count(nullptr, true), 0);

    // Back ends list themselves only with automatic restore on, and leave when released.
    CMemorySurface listed, unlisted;
    listed.SetOwner(Window(3));
    unlisted.SetOwner(Window(3));
    unlisted.SetAutoRestore(false);
    ASSERT_TRUE(listed.Create(2, 2, 16, false));
    ASSERT_TRUE(unlisted.Create(2, 2, 16, false));
    EXPECT_EQ(CSurfaceRegistry::Count(Window(3)), 1);
    ASSERT_TRUE(listed.Create(3, 3, 16, false));  // recreating keeps one entry
    EXPECT_EQ(CSurfaceRegistry::Count(Window(3)), 1);
    listed.Release();
    EXPECT_EQ(CSurfaceRegistry::Count(Window(3)), 0);
}

TEST(SurfaceRegistryTest, RestoreAllKeepsOrderDropsFailuresAndLeavesOtherWindows)
{
    CRestoreProbe good(Window(1), true), bad(Window(1), false), moved(Window(9), true), other(Window(2), true);
    CSurfaceRegistry::RestoreAll(Window(1));  // nothing registered: nothing happens
    CSurfaceRegistry::Add(&good, Window(1));
    CSurfaceRegistry::Add(&bad, Window(1));
    CSurfaceRegistry::Add(&moved, Window(1));
    CSurfaceRegistry::Add(&other, Window(2));
    CSurfaceRegistry::RestoreAll(Window(1));
    EXPECT_EQ(good.m_Restores, 1);
    EXPECT_EQ(bad.m_Restores, 1);
    EXPECT_EQ(bad.m_Releases, 1);
    EXPECT_EQ(other.m_Restores, 0);
    // The restored surface takes its own owner as its entry's.
    EXPECT_EQ(CSurfaceRegistry::Count(Window(1)), 1);
    EXPECT_EQ(CSurfaceRegistry::Count(Window(9)), 1);
    EXPECT_EQ(CSurfaceRegistry::Count(Window(2)), 1);

    CSurfaceRegistry::ReleaseAll(Window(2));
    EXPECT_EQ(other.m_Releases, 1);
    EXPECT_EQ(CSurfaceRegistry::Count(Window(2)), 0);
    CSurfaceRegistry::Remove(&good);
    CSurfaceRegistry::Remove(&moved);
}

}  // namespace

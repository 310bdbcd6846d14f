/*
 * Exercises the COM layer: initialisation counted for each thread, creation of registered classes,
 * and objects that delete themselves on their last release. A small counter class serves as the
 * object under test, made through a factory that is registered under its class id. The
 * initialisation totals are compared as absolute numbers, so they have to be zero when a test
 * starts.
 */
#include "platform/com/com.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

constexpr IID IID_ITestCounter = {0x1d5a0f10, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x01}};
constexpr CLSID CLSID_TestCounter = {0x1d5a0f10, 0x0002, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x02}};
constexpr CLSID CLSID_Unknown = {0x1d5a0f10, 0x0003, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x03}};

class ITestCounter : public IUnknown {
public:
    virtual int Next() = 0;
};

// Counts the CTestCounter objects now alive, through the constructor and destructor, so a test can
// see a leak or a deletion.
int g_Live = 0;

class CTestCounter final : public platform::CComObject<ITestCounter> {
public:
    CTestCounter() { ++g_Live; }
    ~CTestCounter() override { --g_Live; }
    int Next() override { return ++m_Value; }

protected:
    void* FindInterface(REFIID iid) override
    {
        // The pointer travels as void* and the caller casts it back to ITestCounter*, so it must
        // be converted to exactly that type here.
        if (iid == IID_ITestCounter) return static_cast<ITestCounter*>(this);
        return CComObject::FindInterface(iid);
    }

private:
    int m_Value = 0;
};

HRESULT MakeCounter(REFIID iid, void** object)
{
    // A new object starts with one reference. QueryInterface adds the caller's, and Release gives
    // up the first: 1, 2, 1. If the interface is refused the count goes from 1 to 0 and the object
    // is deleted.
    auto* counter = new CTestCounter;
    const HRESULT result = counter->QueryInterface(iid, object);
    counter->Release();
    return result;
}

}  // namespace

TEST(ComInitialization, CountsPerThreadAndAnswersSFalseWhenAlreadyInitialised)
{
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    // The second call answered S_FALSE but still raised the depth, so it needs its own
    // CoUninitialize.
    EXPECT_EQ(platform::GetComInitializeDepth(), 2u);

    HRESULT other = E_FAIL;
    std::thread([&] {
        other = CoInitialize(nullptr);
        CoUninitialize();
    }).join();
    EXPECT_EQ(other, S_OK);  // another thread has its own count

    CoUninitialize();
    EXPECT_EQ(platform::test::GetComUninitializations(), 1u);  // only the other thread's so far
    CoUninitialize();
    CoUninitialize();  // one too many: ignored
    EXPECT_EQ(platform::GetComInitializeDepth(), 0u);
    // Only a thread's first initialisation and its last release count here: one of each for this
    // thread and one of each for the other.
    EXPECT_EQ(platform::test::GetComInitializations(), 2u);
    EXPECT_EQ(platform::test::GetComUninitializations(), 2u);
}

TEST(ComInitialization, TheFailureHookCountsNothing)
{
    // The hook stays on until it is switched off, so that has to happen before the normal call
    // below.
    platform::test::SetCoInitializeFailure(true);
    EXPECT_TRUE(FAILED(CoInitialize(nullptr)));
    EXPECT_EQ(platform::GetComInitializeDepth(), 0u);
    EXPECT_EQ(platform::test::GetComInitializations(), 0u);
    platform::test::SetCoInitializeFailure(false);
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    CoUninitialize();
}

TEST(ComObjects, CreateInstanceMakesRegisteredClassesOnInitialisedThreads)
{
    platform::RegisterComClass(CLSID_TestCounter, &MakeCounter);
    // Starts as a non-null value so that the null check proves a failed call clears the pointer.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_INPROC_SERVER, IID_ITestCounter, &object), CO_E_NOTINITIALIZED);
    EXPECT_EQ(object, nullptr);

    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(CoCreateInstance(CLSID_Unknown, nullptr, CLSCTX_INPROC_SERVER, IID_ITestCounter, &object), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_LOCAL_SERVER, IID_ITestCounter, &object), REGDB_E_CLASSNOTREG);
    // This is no real object. The call must refuse because the outer pointer is not null, without
    // calling through it.
    auto* outer = reinterpret_cast<IUnknown*>(&object);
    EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, outer, CLSCTX_INPROC_SERVER, IID_ITestCounter, &object), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_INPROC_SERVER, IID_ITestCounter, nullptr), E_POINTER);

    const IID IID_Other = {9, 9, 9, {9}};
    EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_INPROC_SERVER, IID_Other, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(g_Live, 0);  // the object made for the refused interface is gone again

    ASSERT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_ALL, IID_ITestCounter, &object), S_OK);
    // Kept in its own variable, because object is passed to another call before this counter is
    // released.
    auto* counter = static_cast<ITestCounter*>(object);
    EXPECT_EQ(counter->Next(), 1);
    EXPECT_EQ(g_Live, 1);

    // Registering null removes the class. The counter made before lives on, as its reference does
    // not depend on the registration.
    platform::RegisterComClass(CLSID_TestCounter, nullptr);
    EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_INPROC_SERVER, IID_ITestCounter, &object), REGDB_E_CLASSNOTREG);
    counter->Release();
    CoUninitialize();
}

TEST(ComObjects, ReferenceCountingDeletesOnTheLastRelease)
{
    auto* counter = new CTestCounter;
    EXPECT_EQ(counter->AddRef(), 2u);
    void* unknown = nullptr;
    // The count goes from 2 to 3 here and stays there when the next query fails for want of a
    // place to store its answer. Three releases then lead to 0.
    ASSERT_EQ(counter->QueryInterface(IID_IUnknown, &unknown), S_OK);
    EXPECT_EQ(unknown, static_cast<IUnknown*>(static_cast<ITestCounter*>(counter)));
    EXPECT_EQ(counter->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    EXPECT_EQ(counter->Release(), 2u);
    EXPECT_EQ(counter->Release(), 1u);
    EXPECT_EQ(g_Live, 1);
    EXPECT_EQ(counter->Release(), 0u);
    EXPECT_EQ(g_Live, 0);
}

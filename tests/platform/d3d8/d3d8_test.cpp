/*
 * Checks that Direct3D 8 objects come only for the right SDK version, that the display format
 * follows the desktop's depth, and that a device is refused until it is granted.
 */
#include <gtest/gtest.h>

#include "platform/d3d8/d3d8.h"
#include "platform/gdi/gdi.h"

namespace {

TEST(Direct3D8Test, NoDeviceUnlessGranted)
{
    EXPECT_EQ(Direct3DCreate8(120), nullptr);
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DDISPLAYMODE mode{};
    platform::test::SetDesktopBpp(16);
    ASSERT_EQ(d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode), D3D_OK);
    EXPECT_EQ(mode.Format, D3DFMT_R5G6B5);
    platform::test::SetDesktopBpp(0);
    D3DPRESENT_PARAMETERS p{};
    // Starts non-null so that the refused call has to clear it.
    IDirect3DDevice8* device = reinterpret_cast<IDirect3DDevice8*>(1);
    EXPECT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, 0, &p, &device), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(device, nullptr);
    // The grant is shared state, so it is withdrawn again at the end.
    platform::test::SetDirect3DDevices(false, true);
    EXPECT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_SW, nullptr, 0, &p, &device), D3D_OK);
    ASSERT_NE(device, nullptr);
    device->Release();
    d3d->Release();
    platform::test::SetDirect3DDevices(false, false);
    EXPECT_EQ(platform::test::GetLiveDirect3DObjects(), 0);
}

}  // namespace

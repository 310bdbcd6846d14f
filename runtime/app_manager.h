// The process-wide table through which code finds the services of its application without holding
// pointers: one entry per application thread, found by the calling thread (window 0) or by the
// application's window handle.
#pragma once

#include <vector>

#include "platform/types.h"
#include "runtime/app_interfaces.h"
#include "runtime/lock.h"

class IMainLoop;
class CBackBuffer;         // the surface layer
class CDirectSoundHolder;  // the sound layer
class CDirect3D8;          // the surface layer
class IDirect3DDevice8;    // the Direct3D layer

class CAppManager {
public:
    CAppManager() = default;
    virtual ~CAppManager() = default;  // frees the entries, never the objects they name

    static HWND GetHWnd();
    static IApp* GetApp(HWND window = nullptr);
    static IMainLoop* GetMainLoop(HWND window = nullptr);
    static CBackBuffer* GetBackBuffer(HWND window = nullptr);
    static CDirectSoundHolder* GetSoundDevice(HWND window = nullptr);
    static CDirect3D8* GetDirect3D(HWND window = nullptr);
    static IDirect3DDevice8* GetDirect3DDevice(HWND window = nullptr);
    static void* GetUserValue(HWND window = nullptr);

    static void SetApp(IApp* app, HWND window = nullptr);
    static void SetMainLoop(IMainLoop* mainLoop, HWND window = nullptr);
    static void SetBackBuffer(CBackBuffer* backBuffer, HWND window = nullptr);
    static void SetSoundDevice(CDirectSoundHolder* soundDevice, HWND window = nullptr);
    static void SetDirect3D(CDirect3D8* direct3D, HWND window = nullptr);
    static void SetUserValue(void* value, HWND window = nullptr);

    static void RemoveApp(IApp* app);
    static void RemoveMainLoop(IMainLoop* mainLoop);
    static void RemoveBackBuffer(CBackBuffer* backBuffer);
    static void RemoveSoundDevice(CDirectSoundHolder* soundDevice);
    static void RemoveDirect3D(CDirect3D8* direct3D);
    static void RemoveUserValue(void* value);

    // Through the application's window object; nothing without an application or window object.
    static void AddMessageListener(IMessageListener* listener, HWND window = nullptr);
    static void RemoveMessageListener(IMessageListener* listener, HWND window = nullptr);

    // The window handle of a thread's first entry, without the lock (0 when it has no application).
    static HWND GetHWndOfThread(DWORD threadId);

    // The Direct3D layer says how a device is read from its object (the runtime sits below it).
    using Direct3DDeviceGetter = IDirect3DDevice8* (*)(CDirect3D8* direct3D);
    static void SetDirect3DDeviceGetter(Direct3DDeviceGetter getter);

    static CAppManager* GetInstance();

    CAppManager(const CAppManager&) = delete;
    CAppManager& operator=(const CAppManager&) = delete;

private:
    struct Entry {
        DWORD threadId = 0;
        IApp* app = nullptr;
        IMainLoop* mainLoop = nullptr;
        CBackBuffer* backBuffer = nullptr;
        CDirectSoundHolder* soundDevice = nullptr;
        CDirect3D8* direct3D = nullptr;
        void* userValue = nullptr;
        bool IsEmpty() const
        {
            return !app && !mainLoop && !backBuffer && !soundDevice && !direct3D && !userValue;
        }
    };

    Entry* _Find(HWND window);
    Entry& _FindOrAdd(HWND window);
    template <class T>
    void _Remove(T Entry::*slot, T object);
    template <class T>
    static T _Get(T Entry::*slot, HWND window);
    template <class T>
    static void _Set(T Entry::*slot, T object, HWND window);
    template <class T>
    static void _RemoveLocked(T Entry::*slot, T object);

    std::vector<Entry> m_Entries;
    CCriticalSection m_Lock;
    Direct3DDeviceGetter m_Direct3DDeviceGetter = nullptr;
};

/*
 * Keeps a locked list of surfaces with their owner windows and walks it to restore or release
 * those of one window. The static methods share one lazily made instance and its lock. While
 * RestoreAll or ReleaseAll walks, m_Busy makes Add and Remove leave the list unchanged, so a
 * callback from a surface cannot disturb the iterator.
 */
#include "graphics/surface/surface_registry.h"

#include "graphics/surface/surface.h"

CSurfaceRegistry* CSurfaceRegistry::GetInstance() { return CLazySingleton<CSurfaceRegistry>::GetInstance(); }

CSurfaceRegistry::~CSurfaceRegistry() { m_Entries.clear(); }

void CSurfaceRegistry::Add(ISurface* surface, HWND owner)
{
    CSurfaceRegistry* self = GetInstance();
    CCriticalLock lock(&self->m_Lock);
    if (self->m_Busy) return;
    self->m_Entries.push_back(Entry{surface, owner});
}

bool CSurfaceRegistry::Remove(ISurface* surface)
{
    CSurfaceRegistry* self = GetInstance();
    CCriticalLock lock(&self->m_Lock);
    if (self->m_Busy) return false;
    for (auto it = self->m_Entries.begin(); it != self->m_Entries.end(); ++it) {
        if (it->surface == surface) {
            self->m_Entries.erase(it);
            return true;
        }
    }
    return true;
}

void CSurfaceRegistry::RestoreAll(HWND owner)
{
    CSurfaceRegistry* self = GetInstance();
    CCriticalLock lock(&self->m_Lock);
    // Set before the first Restore or Release: a released surface may call Remove on itself, and
    // erasing its node there would leave the iterator dangling. The walk erases the entry instead.
    self->m_Busy = true;
    for (auto it = self->m_Entries.begin(); it != self->m_Entries.end();) {
        if (it->owner != owner) {
            ++it;
            continue;
        }
        ISurface* surface = it->surface;
        if (surface->Restore()) {
            // The owner is read again because a restore may change it, and later walks match on
            // this field.
            it->owner = surface->GetOwner();
            ++it;
        } else {
            surface->Release();
            it = self->m_Entries.erase(it);
        }
    }
    self->m_Busy = false;
}

void CSurfaceRegistry::ReleaseAll(HWND owner)
{
    CSurfaceRegistry* self = GetInstance();
    CCriticalLock lock(&self->m_Lock);
    self->m_Busy = true;
    for (auto it = self->m_Entries.begin(); it != self->m_Entries.end();) {
        if (it->owner != owner) {
            ++it;
            continue;
        }
        it->surface->Release();
        it = self->m_Entries.erase(it);
    }
    self->m_Busy = false;
}

int CSurfaceRegistry::Count(HWND owner, bool all)
{
    CSurfaceRegistry* self = GetInstance();
    CCriticalLock lock(&self->m_Lock);
    int n = 0;
    for (const Entry& e : self->m_Entries)
        if (all || e.owner == owner) ++n;
    return n;
}

/*
 * Feeds one pointer sample per dispatch to a list of buttons in the order they were added, and
 * relays what they report to the listeners they came with. Calls that name a button look up its
 * entry first, so a button the group does not hold is ignored. Reports arrive at the group's own
 * listener, which sets or lifts the lock for an exclusive button and then calls the saved
 * listener. That listener may call back into the group, so entries are only flagged while
 * m_Dispatching is above zero and deleted when the outermost dispatch ends.
 */
#include "ui/input_group.h"

namespace {

// Where a button that must not take the pointer is told it is: far off its own position, so a
// hovered button returns to normal while a pressed one stays pressed.
constexpr int kFarAway = 65535;

}  // namespace

CInputGroup::CInputGroup() = default;

// The entries go; the buttons are not touched (they may already be destroyed).
CInputGroup::~CInputGroup() = default;

// Flagged entries are skipped, so a button removed during a dispatch counts as gone at once
// although its entry still exists.
CInputGroup::Entry* CInputGroup::_Find(CButton* button)
{
    if (button == nullptr) return nullptr;
    for (auto& entry : m_Entries) {
        if (!entry->removed && entry->button == button) return entry.get();
    }
    return nullptr;
}

void CInputGroup::Add(CButton* button, bool exclusive)
{
    if (button == nullptr || _Find(button) != nullptr) return;
    auto entry = std::make_unique<Entry>();
    entry->button = button;
    // Must be read before SetListener below puts the group's listener in its place.
    entry->savedListener = button->GetListener();
    entry->exclusive = exclusive;
    m_Entries.push_back(std::move(entry));
    button->SetListener(&m_Listener);
}

void CInputGroup::Remove(CButton* button)
{
    Entry* entry = _Find(button);
    if (entry == nullptr) return;
    // The running dispatch may be standing on this very entry; erasing it would leave the loop's
    // iterator and its Entry reference dangling.
    if (m_Dispatching != 0) {
        entry->removed = true;
        return;
    }
    m_Entries.remove_if([entry](const std::unique_ptr<Entry>& e) { return e.get() == entry; });
}

void CInputGroup::Clear()
{
    if (m_Dispatching != 0) {
        for (auto& entry : m_Entries) entry->removed = true;
        return;
    }
    m_Entries.clear();
}

bool CInputGroup::Contains(CButton* button) { return _Find(button) != nullptr; }

void CInputGroup::Input(int x, int y, bool down) { Dispatch(x, y, down); }

void CInputGroup::Dispatch(int x, int y, bool down)
{
    ++m_Dispatching;
    bool taken = false;
    // end() is read at every step: entries added by a listener are reached in this pass; removed
    // ones stay in the list, flagged, until the pass ends.
    for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it) {
        Entry& entry = **it;
        if (entry.removed) continue;
        CButton* button = entry.button;
        if (entry.enabled && !taken) {
            // A locked button still gets the real position and loses only the press.
            button->OnPointer(x, y, down && !entry.locked);
            // Without a press nothing is taken, so overlapping enabled buttons all see the pointer
            // while it merely moves.
            if (down && button->IsCursorOver()) taken = true;
        } else {
            // A button at (100, 50) is told the pointer is at (-65435, -65485), with no press.
            const POINT p = button->GetPosition();
            button->OnPointer(p.x - kFarAway, p.y - kFarAway, false);
        }
    }
    --m_Dispatching;
    // After a nested dispatch the count falls from 2 to 1 and the entries stay, because the outer
    // loop is still walking them.
    if (m_Dispatching == 0) _DeleteRemoved();
}

void CInputGroup::_DeleteRemoved()
{
    m_Entries.remove_if([](const std::unique_ptr<Entry>& e) { return e->removed; });
}

bool CInputGroup::IsCursorOver(CButton* button)
{
    Entry* entry = _Find(button);
    // The entry test comes first, so a null or unknown button is never called.
    return entry != nullptr && entry->enabled && button->IsCursorOver() && button->GetState() != CButton::kDisabled;
}

bool CInputGroup::IsCursorOverAny()
{
    for (auto& entry : m_Entries) {
        if (!entry->removed && IsCursorOver(entry->button)) return true;
    }
    return false;
}

void CInputGroup::Disable(CButton* button)
{
    if (Entry* entry = _Find(button)) entry->enabled = false;
}

void CInputGroup::Enable(CButton* button)
{
    if (Entry* entry = _Find(button)) entry->enabled = true;
}

void CInputGroup::DisableAll()
{
    for (auto& entry : m_Entries) {
        if (!entry->removed) entry->enabled = false;
    }
}

void CInputGroup::EnableAll()
{
    for (auto& entry : m_Entries) {
        if (!entry->removed) entry->enabled = true;
    }
}

bool CInputGroup::IsEnabled(CButton* button)
{
    const Entry* entry = _Find(button);
    return entry != nullptr && entry->enabled;
}

void CInputGroup::_Hide(Entry& entry)
{
    // A second hide would save the alpha 0 set by the first and lose the real one.
    if (!entry.shown) return;
    entry.savedAlpha = entry.button->GetAlpha();
    entry.button->SetAlpha(0);
    entry.shown = false;
}

void CInputGroup::_Show(Entry& entry)
{
    // A button that was never hidden keeps its alpha, since savedAlpha holds nothing of it yet.
    // For a hidden one, an alpha set in the meantime is overwritten by the saved value.
    if (entry.shown) return;
    entry.button->SetAlpha(entry.savedAlpha);
    entry.shown = true;
}

void CInputGroup::Hide(CButton* button)
{
    if (Entry* entry = _Find(button)) _Hide(*entry);
}

void CInputGroup::Show(CButton* button)
{
    if (Entry* entry = _Find(button)) _Show(*entry);
}

void CInputGroup::HideAll()
{
    for (auto& entry : m_Entries) {
        if (!entry->removed) _Hide(*entry);
    }
}

void CInputGroup::ShowAll()
{
    for (auto& entry : m_Entries) {
        if (!entry->removed) _Show(*entry);
    }
}

// Reaches each entry held at this moment, the exclusive button's own included.
void CInputGroup::_SetLocked(bool locked)
{
    for (auto& entry : m_Entries) {
        if (!entry->removed) entry->locked = locked;
    }
}

// ---- the group's listener -----------------------------------------------------------------------

void CInputGroup::CGroupListener::OnPress(CButton* button)
{
    Entry* entry = m_Group->_Find(button);
    if (entry == nullptr) return;
    // The saved listener is copied out and called last: it may remove the button, which outside a
    // dispatch deletes the entry, so the entry is not touched after that call.
    IButtonListener* saved = entry->savedListener;
    if (entry->exclusive) m_Group->_SetLocked(true);
    if (saved != nullptr) saved->OnPress(button);
}

void CInputGroup::CGroupListener::OnRelease(CButton* button)
{
    Entry* entry = m_Group->_Find(button);
    if (entry == nullptr) return;
    IButtonListener* saved = entry->savedListener;
    // The lock is lifted before the saved listener runs, so a dispatch started from there already
    // accepts presses.
    if (entry->exclusive) m_Group->_SetLocked(false);
    if (saved != nullptr) saved->OnRelease(button);
}

void CInputGroup::CGroupListener::OnHover(CButton* button)
{
    Entry* entry = m_Group->_Find(button);
    if (entry == nullptr) return;
    if (entry->savedListener != nullptr) entry->savedListener->OnHover(button);
}

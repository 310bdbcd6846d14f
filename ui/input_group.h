// An input group hands one frame's pointer to the buttons of a screen so that overlapping or
// neighbouring buttons act as one set: in the order they were added, the first enabled button
// under the pointer takes a press and the buttons after it see the pointer far away. Buttons can
// be switched off in the group without touching their own state, hidden by alpha, and a press of
// an exclusive button locks the presses of the whole group until that button reports its release.
//
// The group installs its own listener on every button it holds and passes each event on to the
// listener the button had when it was added. A removed button keeps the group's listener: its
// later events reach the group, find no entry and are dropped. The group never touches a button
// after Remove, Clear or its own destruction, so owners may destroy their buttons first (the usual
// order); a button must not report anything once its group is gone, so a button that outlives its
// group is no longer driven (no Dispatch, SetState or Update) or gets a new listener first.
#pragma once

#include <list>
#include <memory>

#include "ui/button.h"

class CInputGroup {
public:
    CInputGroup();
    virtual ~CInputGroup();

    CInputGroup(const CInputGroup&) = delete;
    CInputGroup& operator=(const CInputGroup&) = delete;

    // Null or a button already held is ignored (the first exclusive flag stays).
    virtual void Add(CButton* button, bool exclusive);
    // While a dispatch runs the entry is only flagged, and deleted when the dispatch ends.
    virtual void Remove(CButton* button);
    virtual void Clear();
    virtual bool Contains(CButton* button);
    virtual void Input(int x, int y, bool down);
    // down is the decide input's press edge of this frame.
    virtual void Dispatch(int x, int y, bool down);
    // Enabled in the group, under the system cursor and not disabled.
    virtual bool IsCursorOver(CButton* button);
    virtual bool IsCursorOverAny();
    virtual void Disable(CButton* button);
    virtual void Enable(CButton* button);
    virtual void DisableAll();
    virtual void EnableAll();
    virtual bool IsEnabled(CButton* button);
    virtual void Show(CButton* button);
    // Saves the button's alpha and sets it to 0; a hidden button still takes the pointer.
    virtual void Hide(CButton* button);
    virtual void ShowAll();
    virtual void HideAll();

    // The listener the group installs on its buttons.
    IButtonListener* GetGroupListener() { return &m_Listener; }

private:
    struct Entry {
        bool removed = false;
        CButton* button = nullptr;
        IButtonListener* savedListener = nullptr;
        bool exclusive = false;
        bool shown = true;
        bool enabled = true;
        bool locked = false;
        int savedAlpha = 0;
    };

    class CGroupListener : public IButtonListener {
    public:
        explicit CGroupListener(CInputGroup* group) : m_Group(group) {}
        void OnPress(CButton* button) override;
        void OnRelease(CButton* button) override;
        void OnHover(CButton* button) override;

    private:
        CInputGroup* m_Group;
    };

    Entry* _Find(CButton* button);
    void _SetLocked(bool locked);
    void _Show(Entry& entry);
    void _Hide(Entry& entry);
    void _DeleteRemoved();

    std::list<std::unique_ptr<Entry>> m_Entries;
    CGroupListener m_Listener{this};
    // Dispatches under way: a listener may dispatch again, and only the outermost deletes entries.
    int m_Dispatching = 0;
};

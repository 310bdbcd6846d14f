// The display sequence of the message text: each character has a plain sprite for the shown state
// and two fade sprites for its appear and disappear effects; the sequence swaps them in and out of
// the render list and starts their effects one character after another, a number of frames apart.
//
// The render list holds: nothing when idle; the appear sprites of the characters not yet shown
// while showing (those not started yet hidden and paused); every plain sprite when shown; every
// disappear sprite while hiding.
#include "ui/message_text.h"
#include "ui/message_text_record.h"

// The effects taken out of the render list end at once: a fade that is no longer stepped would
// otherwise count as running and hold a later sequence, which waits for every effect to end.
void CMessageText::_StopEffects(CCharRecord& record)
{
    if (record.appear) record.appear->Stop();
    if (record.disappear) record.disappear->Stop();
}

void CMessageText::Update()
{
    _StepSequence();
    m_RenderList.Update();
}

// One frame of showing or hiding. The counter counts the frames since the last character was
// started, -1 once every sequenced character has been started; the cursor is the next character to
// consider.
void CMessageText::_StepSequence()
{
    if (m_State != kShowing && m_State != kHiding) return;
    const bool showing = m_State == kShowing;
    const int count = static_cast<int>(m_Chars.size());
    if (m_Counter == -1) {
        for (auto& record : m_Chars) {
            CFadeSprite* sprite = showing ? record->appear.get() : record->disappear.get();
            if (sprite != nullptr && sprite->IsActive()) return;
        }
        if (showing) ShowAll();
        else HideAll();
        return;
    }
    if (m_Counter > 0) {
        if (++m_Counter >= m_CurrentWait) m_Counter = 0;
        return;
    }
    while (m_Cursor >= 0 && m_Cursor < count) {
        CCharRecord& r = *m_Chars[m_Cursor];
        const int wait = showing ? r.showWait : r.hideWait;
        const bool done = showing ? (r.state == kCharAppearing || r.state == kCharShown)
                                  : (r.state == kCharDisappearing || r.state == kCharHidden);
        if (wait == -1 || done) {
            ++m_Cursor;
            continue;
        }
        if (showing) {
            if (r.appear) {
                m_RenderList.SetPaused(r.appear.get(), false);
                m_RenderList.SetHidden(r.appear.get(), false);
                r.appear->StartIn();
            }
            r.state = kCharAppearing;
        } else {
            if (r.disappear) r.disappear->StartOut();
            r.state = kCharDisappearing;
        }
        ++m_Cursor;
        m_CurrentWait = wait;
        break;
    }
    if (m_Cursor < 0 || m_Cursor >= count) {
        m_Counter = -1;
    } else {
        m_Counter = 1;
        if (1 >= m_CurrentWait) m_Counter = 0;
    }
}

void CMessageText::StartShow()
{
    if (m_State == kShowing) return;
    if (m_State == kHiding) HideAll();
    m_State = kShowing;
    m_Counter = 0;
    m_CurrentWait = 0;
    const int count = static_cast<int>(m_Chars.size());
    m_Cursor = count;
    for (int i = 0; i < count; ++i) {
        const int state = m_Chars[i]->state;
        if (state != kCharAppearing && state != kCharShown) {
            m_Cursor = i;
            break;
        }
    }
    int firstSequenced = -1;
    for (int i = 0; i < count; ++i) {
        CCharRecord& r = *m_Chars[i];
        if (r.state == kCharAppearing || r.state == kCharShown) continue;
        CFadeSprite* sprite = r.appear.get();
        if (sprite != nullptr) {
            sprite->Stop();
            sprite->SetEffectAlpha(0);
            m_RenderList.AddOnTop(sprite);
        }
        if (r.showWait == -1) {
            if (sprite != nullptr) sprite->StartIn();
            r.state = kCharAppearing;
        } else {
            // Waits, invisible and not stepped, until the sequencer starts it.
            if (sprite != nullptr) {
                m_RenderList.SetHidden(sprite, true);
                m_RenderList.SetPaused(sprite, true);
            }
            if (firstSequenced < 0) firstSequenced = i;
        }
    }
    if (m_Cursor == 0 || firstSequenced >= 0) m_Cursor = firstSequenced;
    Update();
}

void CMessageText::ShowAll()
{
    if (m_State == kShown) return;
    m_State = kShown;
    m_Cursor = 0;
    m_Counter = 0;
    m_CurrentWait = 0;
    m_RenderList.RemoveAll();
    for (auto& record : m_Chars) {
        _StopEffects(*record);
        m_RenderList.AddOnTop(&record->plain);
        record->plain.Invalidate();
        record->state = kCharShown;
    }
}

void CMessageText::StartHide()
{
    if (m_State == kIdle || m_State == kHiding) return;
    if (m_State == kShowing) ShowAll();
    m_State = kHiding;
    m_Counter = 0;
    m_CurrentWait = 0;
    m_RenderList.RemoveAll();
    const int count = static_cast<int>(m_Chars.size());
    m_Cursor = count;
    for (int i = 0; i < count; ++i) {
        const int state = m_Chars[i]->state;
        if (state != kCharDisappearing && state != kCharHidden) {
            m_Cursor = i;
            break;
        }
    }
    int firstSequenced = -1;
    for (int i = 0; i < count; ++i) {
        CCharRecord& r = *m_Chars[i];
        CFadeSprite* sprite = r.disappear.get();
        if (sprite != nullptr) {
            sprite->Stop();
            sprite->SetEffectAlpha(256);
            m_RenderList.AddOnTop(sprite);
        }
        if (r.hideWait == -1) {
            if (sprite != nullptr) sprite->StartOut();
            r.state = kCharDisappearing;
        } else if (firstSequenced < 0) {
            firstSequenced = i;
        }
    }
    if (m_Cursor == 0 || firstSequenced >= 0) m_Cursor = firstSequenced;
    Update();
}

void CMessageText::HideAll()
{
    if (m_State == kIdle) return;
    m_State = kIdle;
    m_Cursor = 0;
    m_Counter = 0;
    m_CurrentWait = 0;
    m_RenderList.RemoveAll();
    for (auto& record : m_Chars) {
        _StopEffects(*record);
        record->state = kCharHidden;
    }
}

// The game's full-screen transition. It sits between the scenes and the screen image: while a
// transition runs the scenes draw into a hidden new picture, and once a frame the screen image is
// composed from the frozen old picture and the new one; when the frames have run out the new
// picture is copied to the screen and the scenes draw straight into the screen again.
//
// Each frame: the scenes update (one may Start a transition), Step, the scene draws into
// GetDrawTarget, Draw, and the presenter copies the screen's dirty rectangles to the window.
#pragma once

#include <memory>

#include "platform/types.h"
#include "ui/tween.h"

class CSurface;

class CScreenTransition {
public:
    CScreenTransition();
    virtual ~CScreenTransition();

    CScreenTransition(const CScreenTransition&) = delete;
    CScreenTransition& operator=(const CScreenTransition&) = delete;

    // The screen image (not owned).
    void SetScreen(CSurface* screen) { m_Screen = screen; }
    bool IsActive() const { return m_Active; }
    // The screen and both snapshots exist.
    bool IsReady() const;
    // The new snapshot while a transition runs, else the screen (null before SetScreen).
    CSurface* GetDrawTarget();
    // Freezes the screen as the old picture and runs the TransitionMode over frames steps (0 steps
    // for mode 0). A transition already running is dropped; snapshots that cannot be made end it.
    void Start(int mode, int frames);
    // One step of the progress while active.
    void Step();
    void Draw();
    void DrawOn(CSurface* target);
    // Composes one frame onto the target within the clip; at the end of the progress, End.
    void DrawTo(CSurface* target, RECT clip);
    // Copies the new picture to the screen while active; always drops the snapshots.
    void End();

    // The progress 0..1024 of the running transition.
    int GetProgress() { return m_Tween.GetValue(); }
    int GetMode() const { return m_Mode; }

    void _CreateSnapshots();
    void _ReleaseSnapshots();

private:
    CSurface* m_Screen = nullptr;
    std::unique_ptr<CSurface> m_OldImage;
    std::unique_ptr<CSurface> m_NewImage;
    bool m_Active = false;
    int m_Mode = 0;
    CLinearTween m_Tween;
};

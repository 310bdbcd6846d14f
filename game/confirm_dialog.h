// The game's yes/no picture dialog: a question picture with a yes and a no button, which fades in and
// out through a rule mask. The save screen keeps one in its render list for the overwrite question;
// CGameMain::ConfirmQuit and CGameMain::ConfirmReturnToTitle show one modally.
#pragma once

#include <memory>

#include "graphics/compose/drawable.h"
#include "graphics/compose/render_list.h"
#include "graphics/compose/surface_facade.h"
#include "runtime/callback_target.h"
#include "ui/button_variants.h"
#include "ui/input_group.h"
#include "ui/sprite.h"

class CGameMain;

class CConfirmDialog : public CCallbackTarget, public IDrawable {
public:
    enum Question {
        QUESTION_RETURN_TO_TITLE = 0,
        QUESTION_QUIT = 1,
        QUESTION_OVERWRITE = 2,
        QUESTION_NONE = 3,
    };
    enum State { STATE_HIDDEN = 0, STATE_APPEARING = 1, STATE_SHOWN = 2, STATE_DISAPPEARING = 3 };
    enum Answer { ANSWER_YES = 0, ANSWER_NO = 1 };

    static constexpr int QuestionX = 248, QuestionY = 213;
    static constexpr int YesX = 328, NoX = 408, ButtonY = 276;
    static constexpr int AppearStep = 50, DisappearStep = 64;
    static constexpr const char* MaskFile = "obj\\d_007_001.bmp";

    explicit CConfirmDialog(CGameMain* owner = nullptr);
    ~CConfirmDialog() override;

    void SetOwner(CGameMain* owner) { m_Owner = owner; }
    // Resets the dialog and builds it, hidden, for the question. False when a picture fails to
    // load: the dialog is then empty and reports the answer no at once, so that nobody waits on a
    // question that cannot be shown.
    bool SetQuestion(int question);
    // Starts appearing (nothing while already appearing).
    void Open();
    // Starts disappearing (nothing while already disappearing).
    void Close();
    // Hidden, emptied, every picture released, no answer.
    void Reset();
    bool IsAnimating() const { return m_State == STATE_APPEARING || m_State == STATE_DISAPPEARING; }
    bool IsOpen() const { return m_State == STATE_APPEARING || m_State == STATE_SHOWN; }
    bool IsAnswered() const { return m_Answered; }
    int GetAnswer() const { return m_Answer; }
    int GetState() const { return m_State; }
    int GetProgress() const { return m_Progress; }

    // ---- IDrawable, through the dialog's render list ----
    // The buttons take the pointer and the decide press, the fade steps, the list updates.
    void Update() override;
    void Draw(CSurface* target, int left, int top, int right, int bottom) override;
    void Invalidate() override;
    void InvalidateAll() override;
    int GetDirtyRectCount() override;
    RECT* GetDirtyRect(RECT* out, int index) override;
    void SetClip(int left, int top, int right, int bottom) override;
    RECT* GetClip(RECT* out) override;
    bool HasClip() override;
    bool IsValid() override;

    // The question picture of a question type (null for type 3 and unknown types).
    static const char* QuestionFile(int question);

    CConfirmDialog(const CConfirmDialog&) = delete;
    CConfirmDialog& operator=(const CConfirmDialog&) = delete;

private:
    class CButtonHolder : public IButtonListener {
    public:
        CButtonHolder(CConfirmDialog* dialog, int answer) : m_Dialog(dialog), m_Answer(answer) {}
        void OnPress(CButton*) override;
        void OnRelease(CButton*) override;
        void OnHover(CButton*) override;

    private:
        CConfirmDialog* m_Dialog;
        int m_Answer;
    };

    void _OnAnswer(int answer);
    bool _LoadButton(CFadeClickButton& button, const char* file, int x);
    void _Compose();
    void _ShowParts(bool shown);
    void _Step();

    CGameMain* m_Owner;
    CRenderList m_RenderList;
    CInputGroup m_InputGroup;
    CSurface m_CompositeImage;  // before the sprite that borrows it, so that it outlives it
    CSprite m_Question;
    CSprite m_Spare;  // never shown
    CSprite m_Composite;
    CFadeClickButton m_Yes;
    CFadeClickButton m_No;
    CButtonHolder m_YesHolder{this, ANSWER_YES};
    CButtonHolder m_NoHolder{this, ANSWER_NO};
    bool m_Answered = false;
    int m_Answer = ANSWER_YES;
    int m_State = STATE_HIDDEN;
    int m_Progress = 0;
};

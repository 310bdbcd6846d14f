/*
 * Shows a yes/no question as pictures and fades it in and out through a rule mask. SetQuestion
 * loads the parts hidden; Open and Close merge them into one composite picture, which _Step blends
 * a little further with each Update, until it swaps in the real question and buttons or hides
 * everything. A button's release reaches _OnAnswer through its holder, which only records the
 * answer, so whoever shows the dialog must poll IsAnswered and call Close. CGameMain::_Ask does
 * that in a modal frame loop of its own.
 */
#include "game/confirm_dialog.h"

#include "adv/scene_manager.h"
#include "game/game_main.h"
#include "graphics/blit/effect_blit.h"
#include "graphics/transition/rule/rule_image.h"

namespace {

// Whether a pixel (0x00RRGGBB) is the colour key, compared at the precision the depth keeps.
bool IsKey(DWORD pixel, DWORD key, int bpp)
{
    // At 15 bits each channel keeps five bits, and at 16 green keeps six, so the lost low bits are
    // masked off both sides. At 16, key 0xFF00FF and pixel 0xF800F8 both become 0xF800F8 and
    // match.
    DWORD mask = 0xFFFFFF;
    if (bpp == 15)
        mask = 0xF8F8F8;
    else if (bpp == 16)
        mask = 0xF8FCF8;
    return (pixel & mask) == (key & mask);
}

// Gives the picture an alpha plane from its colour key (0 on the key, 255 elsewhere) and switches
// the key off, so that the picture draws with soft-capable alpha instead.
void ColorKeyToAlpha(ISurface* image)
{
    if (image == nullptr || !image->IsCreated())
        return;
    const DWORD key = image->GetColorKey();
    const int bpp = image->GetBpp();
    image->SetAlphaEnabled(true);
    const SIZE size = image->GetSize();
    for (int y = 0; y < size.cy; ++y) {
        for (int x = 0; x < size.cx; ++x)
            image->SetAlpha(x, y, IsKey(image->GetPixel(x, y), key, bpp) ? 0 : 255);
    }
    image->SetColorKeyEnabled(false);
}

}  // namespace

CConfirmDialog::CConfirmDialog(CGameMain* owner) : m_Owner(owner) {}

CConfirmDialog::~CConfirmDialog()
{
    m_Composite.Release();
    m_InputGroup.Clear();
    m_RenderList.RemoveAll();
}

const char* CConfirmDialog::QuestionFile(int question)
{
    switch (question) {
    case QUESTION_RETURN_TO_TITLE: return "obj\\d_007_004.bmp";
    case QUESTION_QUIT: return "obj\\d_007_000.bmp";
    case QUESTION_OVERWRITE: return "obj\\d_007_002.bmp";
    default: return nullptr;
    }
}

void CConfirmDialog::Reset()
{
    m_State = STATE_HIDDEN;
    m_Progress = 0;
    // The lists let go of the parts before the pictures are released, and m_Composite goes before
    // m_CompositeImage, the surface it borrows.
    m_InputGroup.Clear();
    m_RenderList.RemoveAll();
    m_Question.Release();
    m_Spare.Release();
    m_Composite.Release();
    m_CompositeImage.Release();
    m_Yes.Release();
    m_No.Release();
    m_Answered = false;
    m_Answer = ANSWER_YES;
}

bool CConfirmDialog::_LoadButton(CFadeClickButton& button, const char* file, int x)
{
    if (!button.Load(file, 1, 5, 0, false))
        return false;
    ColorKeyToAlpha(button.GetSprite()->GetImage());
    button.SetPosition(x, ButtonY);
    button.SetAlpha(256);
    return true;
}

bool CConfirmDialog::SetQuestion(int question)
{
    Reset();
    const char* file = QuestionFile(question);
    bool loaded = file != nullptr && m_Question.LoadImage(file, 0, false);
    if (loaded) {
        m_Question.SetPosition(QuestionX, QuestionY);
        m_Question.SetAlpha(256);
        m_RenderList.Add(&m_Question, 0);
        loaded = _LoadButton(m_Yes, "obj\\d_009_000.bmp", YesX) && _LoadButton(m_No, "obj\\d_009_001.bmp", NoX);
    }
    if (!loaded) {
        // Reset drops whatever did load, and must run first because it also clears the answer that
        // the next two lines set.
        Reset();
        m_Answered = true;
        m_Answer = ANSWER_NO;
        return false;
    }
    m_Yes.SetListener(&m_YesHolder);
    m_No.SetListener(&m_NoHolder);
    m_RenderList.Add(&m_Yes, 1);
    m_RenderList.Add(&m_No, 2);
    m_InputGroup.Add(&m_Yes, true);
    m_InputGroup.Add(&m_No, true);
    m_RenderList.Add(&m_Composite, 3);
    _ShowParts(false);
    m_RenderList.SetHidden(&m_Composite, true);
    m_InputGroup.DisableAll();
    m_State = STATE_HIDDEN;
    return true;
}

// Open and Close hide the parts while the composite fades; _Step shows them again only when the
// fade in is complete.
void CConfirmDialog::_ShowParts(bool shown)
{
    m_RenderList.SetHidden(&m_Question, !shown);
    m_RenderList.SetHidden(&m_Yes, !shown);
    m_RenderList.SetHidden(&m_No, !shown);
}

void CConfirmDialog::_Compose()
{
    ISurface* question = m_Question.GetImage();
    if (question == nullptr)
        return;
    const SIZE size = question->GetSize();
    if (!m_CompositeImage.Create(size.cx, size.cy, 0, false))
        return;
    m_CompositeImage.SetAlphaEnabled(true);
    m_CompositeImage.FillAll(0);
    m_CompositeImage.FillAlpha(0);
    // Drawn onto a picture with an alpha plane, each part leaves its own coverage there: the
    // buttons' transparent edges keep the question under them.
    m_CompositeImage.Blt(question, 0, 0, 256);
    struct Part {
        CFadeClickButton* button;
        int x;
    };
    // The offsets are the screen positions less the question's corner: yes 328 - 248 = 80, no 408
    // - 248 = 160, both 276 - 213 = 63 down. They must follow when the constants in the header
    // change, or the buttons jump as the fade ends.
    for (const Part& part : {Part{&m_Yes, 80}, Part{&m_No, 160}}) {
        ISurface* image = part.button->GetSprite()->GetImage();
        if (image == nullptr)
            continue;
        const SIZE cell = part.button->GetSize();
        // Only the top left cell of the button sheet is copied, whatever state the button is in.
        m_CompositeImage.BltRect(image, part.x, 63, RECT{0, 0, cell.cx, cell.cy}, 256);
    }
    m_Composite.SetImage(&m_CompositeImage);
    m_Composite.SetPosition(QuestionX, QuestionY);
    m_Composite.SetAlpha(256);
}

void CConfirmDialog::Open()
{
    // Only a running fade in is left alone: opening while the dialog disappears starts again from
    // 0, not from the progress reached.
    if (m_State == STATE_APPEARING)
        return;
    m_State = STATE_APPEARING;
    m_Progress = 0;
    EffectRuleImage.Load(MaskFile, 0, 0);
    EffectRuleImage.SetSoftness(256);
    _Compose();
    m_Composite.SetBlend(RuleBlend, m_Progress);
    m_RenderList.SetHidden(&m_Composite, false);
    _ShowParts(false);
    m_InputGroup.DisableAll();
}

void CConfirmDialog::Close()
{
    if (m_State == STATE_DISAPPEARING)
        return;
    m_State = STATE_DISAPPEARING;
    m_Progress = 1024;
    EffectRuleImage.Load(MaskFile, 0, 0);
    EffectRuleImage.SetSoftness(256);
    _Compose();
    m_Composite.SetBlend(RuleBlend, m_Progress);
    m_RenderList.SetHidden(&m_Composite, false);
    _ShowParts(false);
    m_InputGroup.DisableAll();
}

void CConfirmDialog::_Step()
{
    if (m_State == STATE_APPEARING) {
        // Steps of 50 do not divide 1024: the 20th gives 1000 and the 21st is cut to 1024, which
        // ends the fade in.
        m_Progress = m_Progress + AppearStep > 1024 ? 1024 : m_Progress + AppearStep;
        m_Composite.SetBlend(RuleBlend, m_Progress);
        if (m_Progress >= 1024) {
            m_State = STATE_SHOWN;
            m_RenderList.SetHidden(&m_Composite, true);
            m_Composite.Release();
            m_CompositeImage.Release();
            _ShowParts(true);
            // Only Reset, which SetQuestion also calls, clears an answer, so a dialog opened again
            // after one shows its buttons but leaves them disabled.
            if (!m_Answered)
                m_InputGroup.EnableAll();
        }
    } else if (m_State == STATE_DISAPPEARING) {
        // From 1024, steps of 64 reach exactly 0 on the 16th.
        m_Progress = m_Progress - DisappearStep < 0 ? 0 : m_Progress - DisappearStep;
        m_Composite.SetBlend(RuleBlend, m_Progress);
        if (m_Progress <= 0) {
            m_State = STATE_HIDDEN;
            m_RenderList.SetHidden(&m_Composite, true);
            m_Composite.Release();
            m_CompositeImage.Release();
            _ShowParts(false);
            m_InputGroup.DisableAll();
        }
    }
}

void CConfirmDialog::Update()
{
    // Input goes out before the fade steps, so buttons that _Step enables take their first press
    // in the next update. Without an owner there is no mouse to ask, but the fade still runs.
    if (m_Owner != nullptr) {
        int x = 0, y = 0;
        m_Owner->GetMouse()->GetCursorPos(x, y);
        m_InputGroup.Dispatch(x, y, m_Owner->IsDecidePressed());
    }
    _Step();
    m_RenderList.Update();
}

void CConfirmDialog::_OnAnswer(int answer)
{
    // With both buttons disabled, the first answer stands until Reset.
    m_InputGroup.DisableAll();
    m_Answered = true;
    m_Answer = answer;
}

void CConfirmDialog::CButtonHolder::OnPress(CButton*)
{
    if (m_Dialog->m_Owner != nullptr)
        m_Dialog->m_Owner->PlayPressSound();
}

void CConfirmDialog::CButtonHolder::OnHover(CButton*)
{
    if (m_Dialog->m_Owner != nullptr)
        m_Dialog->m_Owner->PlayHoverSound();
}

void CConfirmDialog::CButtonHolder::OnRelease(CButton*) { m_Dialog->_OnAnswer(m_Answer); }

void CConfirmDialog::Draw(CSurface* target, int left, int top, int right, int bottom)
{
    m_RenderList.Draw(target, left, top, right, bottom);
}

// From here on the inner render list answers for the dialog, so an outer list can treat question,
// buttons and composite as one drawable.
void CConfirmDialog::Invalidate() { m_RenderList.Invalidate(); }
void CConfirmDialog::InvalidateAll() { m_RenderList.InvalidateAll(); }
int CConfirmDialog::GetDirtyRectCount() { return m_RenderList.GetDirtyRectCount(); }
RECT* CConfirmDialog::GetDirtyRect(RECT* out, int index) { return m_RenderList.GetDirtyRect(out, index); }
void CConfirmDialog::SetClip(int left, int top, int right, int bottom) { m_RenderList.SetClip(left, top, right, bottom); }
RECT* CConfirmDialog::GetClip(RECT* out) { return m_RenderList.GetClip(out); }
bool CConfirmDialog::HasClip() { return m_RenderList.HasClip(); }
bool CConfirmDialog::IsValid() { return m_RenderList.IsValid(); }

// ---- the modal questions of the main object ----

bool CGameMain::ConfirmReturnToTitle() { return _Ask(CConfirmDialog::QUESTION_RETURN_TO_TITLE); }

bool CGameMain::ConfirmQuit() { return _Ask(CConfirmDialog::QUESTION_QUIT); }

bool CGameMain::_Ask(int question)
{
    // With this setting at 0 the answer is yes and nothing is shown.
    if (GetSetting(SETTING_ASK) == 0)
        return true;

    CConfirmDialog dialog(this);
    // A question that cannot be shown cannot be answered: it is a no.
    if (!dialog.SetQuestion(question))
        return false;

    CFrameRate frameRate(m_FrameRate.GetFPS());
    int width = 0, height = 0;
    if (IApp* app = GetApp(); app != nullptr && app->GetWindow() != nullptr)
        app->GetWindow()->GetClientSize(width, height);
    CSprite backdrop;
    auto paintBackdrop = [&] {
        ISurface* image = backdrop.GetImage();
        CSurface* screen = m_ScreenTransition.GetDrawTarget();
        if (image == nullptr)
            return;
        // Black goes first because the screen is then blended on at 128 of 256: over an old
        // backdrop, the half-strength copy would mix with what was there. The result is the scene
        // at half brightness.
        image->FillAll(0);
        if (CSurface* canvas = dynamic_cast<CSurface*>(image); canvas != nullptr && screen != nullptr)
            canvas->Blt(screen, 0, 0, 128);
        backdrop.Invalidate();
    };
    if (backdrop.CreateImage(width, height, 0, false))
        paintBackdrop();
    backdrop.SetPosition(0, 0);
    backdrop.SetAlpha(256);
    dialog.Open();

    CRenderList list;
    list.Add(&backdrop, 0);
    list.Add(&dialog, 1);
    m_ScreenTransition.Start(1, 12);
    list.Invalidate();

    bool closing = false;
    while (Continue()) {
        m_Keyboard.Update();
        m_Mouse.Update();
        IApp* app = GetApp();
        IWindow* window = app != nullptr ? app->GetWindow() : nullptr;
        // While the window is inactive nothing steps or draws, but Wait below still runs, so the
        // loop keeps its pace.
        if (window != nullptr && window->IsActive()) {
            frameRate.Start();
            list.Update();
            m_ScreenTransition.Step();
            frameRate.Measure();
            // Tested before IsAnswered because the answer stays set: once the fade out has reached
            // hidden, another Close would start it over.
            if (closing) {
                if (!dialog.IsAnimating())
                    break;
            } else if (dialog.IsAnswered()) {
                dialog.Close();
                closing = true;
            }
            if (!frameRate.IsSkip()) {
                if (CSurface* target = m_ScreenTransition.GetDrawTarget())
                    list.DrawAll(target);
                m_ScreenTransition.Draw();
                if (m_Presenter != nullptr && m_Presenter->Present() != 1) {
                    if (m_SceneManager != nullptr)
                        m_SceneManager->InvalidateAll();
                    list.Invalidate();
                    paintBackdrop();
                    list.Invalidate();
                }
            }
        }
        frameRate.Wait();
    }
    // The list points at locals, so it is emptied before they go. A second transition then leads
    // from the dialog back to the scene, which is invalidated so that it draws itself again.
    list.RemoveAll();
    m_ScreenTransition.Start(1, 12);
    if (m_SceneManager != nullptr)
        m_SceneManager->InvalidateCurrent();
    return dialog.GetAnswer() == CConfirmDialog::ANSWER_YES;
}

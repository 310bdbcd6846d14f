/*
 * Shows a scene made of a background, three characters, pictures and overlays. The setters only
 * store requests; Commit first lets the transition take the old picture where one is needed, then
 * carries out all requests together. The background and characters are drawn into one composite
 * image, which stands with the pictures and overlays in the layer list, ordered by priority. The
 * transition has that list as its content, and drawing and dirty areas go through it. Drawables
 * passed in are borrowed and must live as long as they are shown.
 */
#include "adv/adv_screen.h"

#include <algorithm>

namespace {

constexpr int kBackgroundPriority = 100;
// Priorities in the layer list, where the higher one is in front; those of the characters count
// only inside the composite.
constexpr int kCompositePriority = 300;
constexpr int kCapturedOverlayPriority = 500;
// Characters inside the composite: the centre one over the right one over the left one.
constexpr int kCharacterPriority[CAdvScreen::kBaseSlots] = {kBackgroundPriority, 400, 200, 300};

// A drawable of no known type counts as 0 by 0; IsPlaceable tells that case apart from one that is
// really empty.
SIZE SizeOf(IDrawable* drawable)
{
    if (auto* sprite = dynamic_cast<CSprite*>(drawable)) return sprite->GetSize();
    if (auto* box = dynamic_cast<CColorBox*>(drawable)) return box->GetSize();
    if (auto* placeable = dynamic_cast<IAdvPlaceable*>(drawable)) return placeable->GetSize();
    return SIZE{0, 0};
}

bool IsPlaceable(IDrawable* drawable)
{
    return dynamic_cast<CSprite*>(drawable) != nullptr || dynamic_cast<CColorBox*>(drawable) != nullptr ||
           dynamic_cast<IAdvPlaceable*>(drawable) != nullptr;
}

// A colour box takes only the position, and a drawable of no known type stays as its owner left
// it.
void Place(IDrawable* drawable, int x, int y, int alpha)
{
    if (auto* sprite = dynamic_cast<CSprite*>(drawable)) {
        sprite->SetPosition(x, y);
        sprite->SetAlpha(alpha);
    } else if (auto* box = dynamic_cast<CColorBox*>(drawable)) {
        box->SetPosition(x, y);
    } else if (auto* placeable = dynamic_cast<IAdvPlaceable*>(drawable)) {
        placeable->SetPosition(x, y);
        placeable->SetAlpha(alpha);
    }
}

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT Union(const RECT& a, const RECT& b)
{
    // An empty side is ignored, or the zero rectangle would pull the result to the corner: with
    // {100, 50, 200, 80} it must give that rectangle and not {0, 0, 200, 80}.
    if (IsEmpty(a)) return b;
    if (IsEmpty(b)) return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

RECT Intersect(const RECT& a, const RECT& b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    // Rectangles that do not meet would come out with their edges reversed, so they are turned
    // into the zero rectangle.
    return IsEmpty(r) ? RECT{0, 0, 0, 0} : r;
}

bool Contains(const RECT& outer, const RECT& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

}  // namespace

CAdvScreen::CAdvScreen() { m_Transition.SetContent(&m_Layers); }

// The list never owns or touches its drawables when it goes, so a caller's drawable may go first.
CAdvScreen::~CAdvScreen() = default;

// Pictures 0 to 4 get 65 to 105 plus 340, that is 405 to 445, in front of the composite at 300.
// Picture 5 gets 115 and so lies behind it.
int CAdvScreen::PicturePriority(int index)
{
    const int priority = 65 + 10 * index;
    return priority <= 105 ? priority + 340 : priority;
}

// Five above the picture of the same index, so overlay 0 at 410 lies between picture 0 at 405 and
// picture 1 at 415. Overlay 5 gets 120, behind the composite.
int CAdvScreen::OverlayPriority(int index)
{
    const int priority = 70 + 10 * index;
    return priority <= 110 ? priority + 340 : priority;
}

// ---- IDrawable ----

void CAdvScreen::Update() { m_Transition.Update(); }

void CAdvScreen::Draw(CSurface* target, int left, int top, int right, int bottom)
{
    if (target != nullptr) m_Transition.Draw(target, left, top, right, bottom);
}

void CAdvScreen::Invalidate() { m_Transition.Invalidate(); }

void CAdvScreen::InvalidateAll()
{
    m_Transition.InvalidateAll();
    const bool none[kBaseSlots] = {};
    // With whole set the flags are not read; the composite is drawn again over the full screen.
    _BuildComposite(true, none);
}

int CAdvScreen::GetDirtyRectCount() { return m_Transition.GetDirtyRectCount(); }

RECT* CAdvScreen::GetDirtyRect(RECT* out, int index) { return m_Transition.GetDirtyRect(out, index); }

void CAdvScreen::SetClip(int left, int top, int right, int bottom) { m_Layers.SetClip(left, top, right, bottom); }

RECT* CAdvScreen::GetClip(RECT* out) { return m_Layers.GetClip(out); }

bool CAdvScreen::IsValid() { return m_Transition.IsValid(); }

// ---- requests ----

void CAdvScreen::SetSize(int width, int height)
{
    m_Layers.SetClip(0, 0, width, height);
    m_Transition.SetContent(&m_Layers);
    m_Transition.SetSize(width, height);
    // The size must be stored before Commit, which takes the colour box, the character positions
    // and the composite image from it. The composite is made anew when its size differs.
    m_Width = width;
    m_Height = height;
    SetBackgroundColor(0);
    Commit(0, 0);
}

void CAdvScreen::ClearAll()
{
    // Removing slot 0 does not leave it empty: the commit puts a black background there.
    for (int slot = 0; slot < kBaseSlots; ++slot) RemoveLayer(slot);
    for (int i = 0; i < kPictures; ++i) RemovePicture(i);
    // A drawable request with null takes the overlay away.
    for (int i = 0; i < kOverlays; ++i) SetOverlay(i, nullptr);
    m_OverlayCaptured = false;
    Commit(0, 0);
}

void CAdvScreen::SetLayerDrawable(int slot, IDrawable* drawable)
{
    if (!_ValidSlot(slot)) return;
    // A later request for the same slot replaces this one, so the last before Commit counts. Null
    // empties the slot, and slot 0 then has no black box in its place.
    m_BaseRequests[slot] = BaseRequest{AdvRequestDrawable, drawable, {}};
}

void CAdvScreen::SetLayerFile(int slot, const std::string& name)
{
    if (!_ValidSlot(slot)) return;
    m_BaseRequests[slot] = BaseRequest{AdvRequestFile, nullptr, name};
    // A new background file gives up the captured overlay, so the next Commit does not put it into
    // the old picture.
    if (slot == 0) m_OverlayCaptured = false;
}

void CAdvScreen::SetBackgroundColor(COLORREF colour)
{
    m_BaseRequests[0] = BaseRequest{AdvRequestColor, nullptr, {}};
    // The colour needs no place in the request, since only slot 0 can ask for one.
    m_RequestColor = colour;
}

void CAdvScreen::RemoveLayer(int slot)
{
    if (!_ValidSlot(slot)) return;
    m_BaseRequests[slot] = BaseRequest{AdvRequestRemove, nullptr, {}};
    if (slot == 0) m_OverlayCaptured = false;
}

void CAdvScreen::SetPictureDrawable(int index, IDrawable* drawable, int x, int y)
{
    if (!_ValidPicture(index)) return;
    m_PictureRequests[index] = PictureRequest{AdvRequestDrawable, drawable, {}, x, y};
}

void CAdvScreen::SetPictureFile(int index, const std::string& name, int x, int y)
{
    if (!_ValidPicture(index)) return;
    m_PictureRequests[index] = PictureRequest{AdvRequestFile, nullptr, name, x, y};
}

void CAdvScreen::RemovePicture(int index)
{
    if (!_ValidPicture(index)) return;
    m_PictureRequests[index] = PictureRequest{AdvRequestRemove, nullptr, {}, 0, 0};
}

void CAdvScreen::SetOverlay(int index, IDrawable* drawable)
{
    if (!_ValidPicture(index)) return;
    m_OverlayRequests[index] = OverlayRequest{AdvRequestDrawable, drawable};
}

void CAdvScreen::SetOverlayFrozen(int index, IDrawable* drawable)
{
    if (!_ValidPicture(index)) return;
    // Keeps the overlay's present look for the old picture of the next transition, so that its
    // owner can change it before Commit. This works only for the drawable already shown at this
    // index. There is one image for all overlays, so the last call decides what is captured.
    if (drawable != nullptr && m_OverlayShown[index] == drawable && m_CapturedOverlay.CreateImage(m_Width, m_Height, 0, false)) {
        m_OverlayCaptured = true;
        auto* image = static_cast<CSurface*>(m_CapturedOverlay.GetImage());
        // What the drawable leaves uncovered reads black, as on a fresh screen.
        image->FillAll(0);
        drawable->Draw(image, 0, 0, m_Width, m_Height);
    } else {
        m_OverlayCaptured = false;
    }
    SetOverlay(index, drawable);
}

bool CAdvScreen::IsInTransition() { return m_Transition.IsPlaying(); }

// ---- commit ----

void CAdvScreen::Commit(int mode, int frames)
{
    // A change at once needs no old picture: the requests are carried out and only what they
    // change is drawn again. A running transition is ended by the Start below all the same.
    if (mode != 0 || m_Transition.IsPlaying()) {
        // Overlays without a request are kept out of the old picture; _SyncLayerList shows them
        // again once Start has run.
        bool hidden = false;
        for (int i = 0; i < kOverlays; ++i) {
            if (m_OverlayShown[i] != nullptr && m_OverlayRequests[i].code == AdvRequestNone) {
                m_Layers.SetHidden(m_OverlayShown[i], true);
                hidden = true;
            }
        }
        if (hidden) m_Layers.Invalidate();
        // The captured look joins the list only while Start runs, in front of overlays 0 to 4 at
        // 410 to 450, and so belongs to the old picture alone.
        const bool captured = m_OverlayCaptured && m_CapturedOverlay.IsValid();
        if (captured) {
            m_CapturedOverlay.SetPosition(0, 0);
            m_CapturedOverlay.SetAlpha(256);
            m_Layers.Add(&m_CapturedOverlay, kCapturedOverlayPriority);
            m_Layers.Invalidate();
        }
        // Must come before _CarryOut, which takes the old layers out of the list and reloads their
        // sprites.
        m_Transition.Start(mode, frames);
        if (captured) m_Layers.Remove(&m_CapturedOverlay);
    }
    _CarryOut();
    // Otherwise the next Commit would carry out the same requests again, perhaps with drawables
    // that are gone by then.
    _ClearRequests();
}

void CAdvScreen::_ClearRequests()
{
    m_BaseRequests.fill(BaseRequest{});
    m_RequestColor = 0;
    m_PictureRequests.fill(PictureRequest{});
    m_OverlayRequests.fill(OverlayRequest{});
}

void CAdvScreen::_ShowBlackBackground()
{
    // Sized from the current screen, because _BuildComposite takes this box as covering all of it.
    m_ColorBox.SetRect(0, 0, m_Width, m_Height);
    m_ColorBox.SetColor(0);
    m_BaseShown[0] = &m_ColorBox;
}

RECT CAdvScreen::_SlotArea(int slot)
{
    IDrawable* shown = m_BaseShown[slot];
    if (shown == nullptr) return RECT{0, 0, 0, 0};
    // A drawable the screen cannot place may cover anything.
    if (!IsPlaceable(shown)) return RECT{0, 0, m_Width, m_Height};
    // Joins the present size with the position last set by _PlaceBaseSlots, so the answer depends
    // on when it is called.
    const SIZE size = SizeOf(shown);
    const POINT at = m_BasePosition[slot];
    return RECT{at.x, at.y, at.x + size.cx, at.y + size.cy};
}

void CAdvScreen::_PlaceBaseSlots()
{
    for (int slot = 0; slot < kBaseSlots; ++slot) {
        IDrawable* shown = m_BaseShown[slot];
        if (shown == nullptr) continue;
        const int width = SizeOf(shown).cx;
        int x = 0;
        // Slot 1 is centred, slots 2 and 3 stand a quarter of the screen to its left and right. On
        // a 640 wide screen a 200 wide character gets x 220, 60 or 380; one 800 wide is centred at
        // -80.
        if (slot == 1) x = (m_Width - width) / 2;
        if (slot == 2) x = (m_Width - width) / 2 - m_Width / 4;
        if (slot == 3) x = (m_Width - width) / 2 + m_Width / 4;
        m_BasePosition[slot] = POINT{x, 0};
        // Done for every slot at each commit, also without a request, so a position or alpha set
        // by a drawable's owner does not last.
        Place(shown, x, 0, 256);
    }
}

void CAdvScreen::_CarryOut()
{
    // What leaves the list goes while it still covers its area, so that the area is drawn again.
    for (int i = 0; i < kPictures; ++i) {
        // A drawable requested again goes out as well; _SyncLayerList then adds it as a new entry.
        if (m_PictureRequests[i].code != AdvRequestNone && m_PictureShown[i].drawable != nullptr)
            m_Layers.Remove(m_PictureShown[i].drawable);
    }
    for (int i = 0; i < kOverlays; ++i) {
        if (m_OverlayRequests[i].code != AdvRequestNone && m_OverlayShown[i] != nullptr) m_Layers.Remove(m_OverlayShown[i]);
    }

    // Background and characters.
    bool changed[kBaseSlots] = {};
    RECT before[kBaseSlots];
    // Measured before any sprite is released or loaded, since afterwards the old size is lost.
    for (int slot = 0; slot < kBaseSlots; ++slot) before[slot] = _SlotArea(slot);
    for (int slot = 0; slot < kBaseSlots; ++slot) {
        const BaseRequest& request = m_BaseRequests[slot];
        CSprite& sprite = m_BaseSprites[slot];
        switch (request.code) {
        case AdvRequestColor:
            sprite.Release();
            m_ColorBox.SetRect(0, 0, m_Width, m_Height);
            m_ColorBox.SetColor(m_RequestColor);
            m_BaseShown[slot] = &m_ColorBox;
            break;
        case AdvRequestFile:
            if (sprite.LoadImage(request.name.c_str(), 0, false)) {
                m_BaseShown[slot] = &sprite;
            } else {
                // A background that fails to load turns black, while a character that fails leaves
                // its slot empty.
                sprite.Release();
                m_BaseShown[slot] = nullptr;
                if (slot == 0) _ShowBlackBackground();
            }
            break;
        case AdvRequestDrawable:
            sprite.Release();
            m_BaseShown[slot] = request.drawable;
            break;
        case AdvRequestRemove:
            sprite.Release();
            m_BaseShown[slot] = nullptr;
            if (slot == 0) _ShowBlackBackground();
            break;
        default:
            // Goes on to the next slot, past the line that marks this one as changed.
            continue;
        }
        changed[slot] = true;
    }
    // Must come before the areas are taken again, since _SlotArea reads the positions set here.
    _PlaceBaseSlots();
    // Covers both the old and the new place: on a 640 wide screen, a centred 200 by 480 character
    // replaced by one of 300 by 400 gives {170, 0, 470, 480}.
    for (int slot = 0; slot < kBaseSlots; ++slot) m_ChangedArea[slot] = changed[slot] ? Union(before[slot], _SlotArea(slot)) : RECT{0, 0, 0, 0};
    _BuildComposite(false, changed);

    // Pictures.
    for (int i = 0; i < kPictures; ++i) {
        const PictureRequest& request = m_PictureRequests[i];
        CSprite& sprite = m_PictureSprites[i];
        PictureShown& shown = m_PictureShown[i];
        switch (request.code) {
        case AdvRequestFile:
            sprite.LoadImage(request.name.c_str(), 0, false);
            shown = PictureShown{&sprite, request.x, request.y};
            break;
        case AdvRequestDrawable:
            sprite.Release();
            shown = PictureShown{request.drawable, request.x, request.y};
            break;
        case AdvRequestRemove:
            sprite.Release();
            shown = PictureShown{};
            break;
        default:
            break;
        }
        // Only a requested picture is placed, so one that stays keeps its position, unlike the
        // background and characters.
        if (request.code != AdvRequestNone && shown.drawable != nullptr) Place(shown.drawable, shown.x, shown.y, 256);
    }

    // Overlays.
    for (int i = 0; i < kOverlays; ++i) {
        const OverlayRequest& request = m_OverlayRequests[i];
        if (request.code == AdvRequestDrawable) m_OverlayShown[i] = request.drawable;
        if (request.code == AdvRequestRemove) m_OverlayShown[i] = nullptr;
        // Overlays have no position of their own in a request and start at the top left corner.
        if (request.code != AdvRequestNone && m_OverlayShown[i] != nullptr) Place(m_OverlayShown[i], 0, 0, 256);
    }
    _SyncLayerList();
}

void CAdvScreen::_SyncLayerList()
{
    // The list holds the composite, every picture and every overlay shown, at their priorities;
    // entries that stay are not taken out, so an unchanged layer is not drawn again.
    struct Wanted {
        IDrawable* drawable;
        int priority;
    };
    std::vector<Wanted> wanted;
    // The composite is missing here when its image could not be created; pictures and overlays are
    // shown all the same.
    if (m_Composite.IsValid()) wanted.push_back({&m_Composite, kCompositePriority});
    for (int i = 0; i < kPictures; ++i) {
        if (m_PictureShown[i].drawable != nullptr) wanted.push_back({m_PictureShown[i].drawable, PicturePriority(i)});
    }
    for (int i = 0; i < kOverlays; ++i) {
        if (m_OverlayShown[i] != nullptr) wanted.push_back({m_OverlayShown[i], OverlayPriority(i)});
    }
    // Anything held that is no longer wanted leaves first.
    for (IDrawable* held : m_Held) {
        // m_Held is what the last sync put in the list. Entries are matched by drawable alone, so
        // one that moves to another index stays and only its priority changes.
        const bool keep = std::any_of(wanted.begin(), wanted.end(), [&](const Wanted& w) { return w.drawable == held; });
        if (!keep) m_Layers.Remove(held);
    }
    m_Held.clear();
    for (const Wanted& w : wanted) {
        if (m_Layers.Contains(w.drawable)) {
            // A drawable shown in two places is one entry, and the later place wins: as picture 0
            // and overlay 0 it ends at 410.
            if (m_Layers.GetPriority(w.drawable) != w.priority) m_Layers.SetPriority(w.drawable, w.priority);
            // Undoes the hiding done by Commit for the old picture.
            m_Layers.SetHidden(w.drawable, false);
        } else {
            m_Layers.Add(w.drawable, w.priority);
        }
        m_Held.push_back(w.drawable);
    }
}

// Redraws the part of the composite that changed, or all of it when whole is set or the image is
// new. The slots must already be placed, and m_ChangedArea filled in for each slot marked as
// changed.
void CAdvScreen::_BuildComposite(bool whole, const bool changed[kBaseSlots])
{
    const bool fresh = !m_Composite.IsValid() || m_Composite.GetSize().cx != m_Width || m_Composite.GetSize().cy != m_Height;
    if (fresh) {
        // Without an image there is nothing to draw into, and _SyncLayerList leaves out a
        // composite that is not valid.
        if (!m_Composite.CreateImage(m_Width, m_Height, 0, false)) return;
        whole = true;
    }
    m_Composite.SetPosition(0, 0);
    m_Composite.SetAlpha(256);
    const RECT screen{0, 0, m_Width, m_Height};
    RECT area{0, 0, 0, 0};
    for (int slot = 0; slot < kBaseSlots && !whole; ++slot) {
        if (changed[slot]) {
            // The new drawable's dirty list cannot tell where the old one stood, so the area
            // worked out by _CarryOut is used.
            area = Union(area, m_ChangedArea[slot]);
            continue;
        }
        // A slot left as it was reports what changed in its drawable since it was drawn in.
        IDrawable* shown = m_BaseShown[slot];
        const int count = shown != nullptr ? shown->GetDirtyRectCount() : 0;
        for (int i = 0; i < count; ++i) {
            RECT r;
            shown->GetDirtyRect(&r, i);
            area = Union(area, r);
        }
    }
    if (whole) area = screen;
    // A character wider than the screen reaches past its edges, for instance from x -80, and the
    // image ends at the screen.
    area = Intersect(area, screen);
    // With nothing changed the composite is not marked dirty, so the layer list need not draw it
    // again.
    if (IsEmpty(area)) return;

    auto* image = static_cast<CSurface*>(m_Composite.GetImage());
    // Where no opaque background covers the area it reads black.
    IDrawable* background = m_BaseShown[0];
    auto* sprite = dynamic_cast<CSprite*>(background);
    // A sprite counts only when it is opaque, unclipped and reaches over the whole area: a 320
    // wide one at x 0 covers an area up to x 300 but not one up to 640. Any other drawable counts
    // as not covering, which costs no more than an extra fill.
    const bool covered = background == &m_ColorBox ||
                         (sprite != nullptr && sprite->GetImage() != nullptr && (sprite->GetImage()->GetBlitKind() & 3) == 0 &&
                          sprite->GetAlpha() >= 255 && !sprite->IsBlended() && !sprite->HasClip() && Contains(sprite->GetDestRect(), area));
    // Otherwise the old character would remain visible wherever the background does not paint over
    // it.
    if (!covered) image->Fill(0, area.left, area.top, area.right, area.bottom);
    // A list just for this drawing puts the slots in order: background, left, right, then centre.
    CRenderList slots;
    for (int slot = 0; slot < kBaseSlots; ++slot) {
        if (m_BaseShown[slot] != nullptr) slots.Add(m_BaseShown[slot], kCharacterPriority[slot]);
    }
    slots.Draw(image, area.left, area.top, area.right, area.bottom);
    // Taking them out of the list would mark them dirty again; the list's end leaves them alone.
    // The slots' own changes are drawn in now: an empty area only empties their dirty lists.
    for (int slot = 0; slot < kBaseSlots; ++slot) {
        if (m_BaseShown[slot] != nullptr) m_BaseShown[slot]->Draw(image, 0, 0, 0, 0);
    }
    if (whole) {
        m_Composite.Invalidate();
    } else {
        // Only the redrawn area is reported, so the layer list can leave the rest of the screen as
        // it is.
        m_Composite.GetDirtyRectList()->AddRect(area.left, area.top, area.right, area.bottom);
    }
}

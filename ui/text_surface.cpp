/*
 * Turns a string into an image with one alpha value per pixel and keeps finished pictures for
 * reuse. Render first asks the shared cache for a picture under the same key; on a miss it draws
 * the glyph coverage, enlarged for the supersampled styles, and averages it down into the alpha
 * plane. Shadow and outline styles first render a plain or supersampled base in a scratch surface,
 * then blit it several times into the final image. The result is put in the cache, and the surface
 * registers itself so that Restore can render the same text again. The cache is shared between
 * threads behind a mutex, while the work buffers are per thread.
 */
#include "ui/text_surface.h"

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <list>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "graphics/surface/dib_surface.h"
#include "graphics/surface/pixel_rows.h"
#include "graphics/surface/surface_registry.h"
#include "platform/gdi/text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

struct Offset {
    int x, y;
};

// The outline copies of the four-digit styles by their first two digits, and of 6 to 8 (all sides).
struct OutlineSides {
    // Equals style / 100, so 0 stands for styles 6 to 8 and 11 to 16 for the four-digit codes.
    int code;
    int count;
    Offset copies[4];
};

// Offsets are positions in an image two pixels larger than the text, whose own place is (1, 1). So
// {0, 1} is the copy one pixel to the left, {1, 0} the one above, {1, 2} the one below and {2, 1}
// the one to the right.
constexpr OutlineSides kOutlines[] = {
    {0, 4, {{0, 1}, {1, 0}, {1, 2}, {2, 1}}},
    {11, 3, {{0, 1}, {1, 2}, {2, 1}}},
    {12, 3, {{0, 1}, {1, 0}, {2, 1}}},
    {13, 3, {{1, 0}, {1, 2}, {2, 1}}},
    {14, 3, {{0, 1}, {1, 0}, {1, 2}}},
    {15, 2, {{0, 1}, {2, 1}}},
    {16, 2, {{1, 0}, {1, 2}}},
};

// Null means the style has no outline, which _RenderCopies takes as a drop shadow. For example
// 1207 passes because 1207 % 100 is 7, and its row is the one with code 1207 / 100 = 12; 1209
// fails on its last digits.
const OutlineSides* OutlineOf(int style)
{
    if (style >= 6 && style <= 8) return &kOutlines[0];
    if (style < 1106 || style > 1608) return nullptr;
    const int last = style % 100;
    if (last < 6 || last > 8) return nullptr;
    for (const OutlineSides& o : kOutlines)
        if (o.code == style / 100) return &o;
    return nullptr;
}

// The base of a shadow or outline style: 0 plain, 1 two by two, 2 four by four.
int BaseOf(int style) { return style < 10 ? style % 3 : style % 10 - 6; }

// Rendered pictures, by everything that decides their pixels: a string is rendered once per font,
// style, colours and depth, and the message text renders the same characters again and again.
// The most recently used pictures are kept up to a memory budget.
class CRenderCache {
public:
    static CRenderCache& Get()
    {
        static auto* cache = new CRenderCache;  // outlives every surface destroyed at exit
        return *cache;
    }

    // Whatever changes the pixels must be part of the key, or Fetch would return a wrong picture.
    // The device-context flag is left out because it only affects how the image is created, and
    // Fetch passes it on separately. The shadow settings count for every style, so changing them
    // also makes a plain text miss.
    static std::string Key(const std::string& text, int style, int bpp, const CFont& font, COLORREF shadowColor,
                           int shadowX, int shadowY, int shadowAlpha)
    {
        // Font smoothing is a system setting that changes the glyph edges, so pictures made before
        // and after a switch must have different keys.
        BOOL smoothing = TRUE;
        SystemParametersInfoA(SPI_GETFONTSMOOTHING, 0, &smoothing, 0);
        int height = 0, width = 0;
        font.GetSize(&height, &width);
        // One int per setting, with the yes/no settings packed into bits 0 to 3 of a single field:
        // italic with smoothing on gives 1 + 8 = 9.
        const int fields[] = {style,
                              bpp,
                              height,
                              width,
                              font.GetWeight(),
                              font.GetEscapement(),
                              font.IsItalic() | font.IsUnderline() << 1 | font.IsStrikeOut() << 2 | (smoothing != 0) << 3,
                              font.GetQuality(),
                              font.GetLineSpacing(),
                              static_cast<int>(font.GetColor()),
                              static_cast<int>(shadowColor),
                              shadowX,
                              shadowY,
                              shadowAlpha,
                              static_cast<int>(text.size())};
        // The key is binary: the array of ints has no padding, so equal settings give equal bytes.
        // It may contain zero bytes, so it must be handled with its length and not as a C string.
        std::string key(reinterpret_cast<const char*>(fields), sizeof fields);
        key += font.GetFace();
        // Marks where the face name ends, so that its last letters cannot be mistaken for the
        // start of the text.
        key += '\0';
        key += text;
        return key;
    }

    // A hit here does not count as a use: the order of eviction stays as it was, and the picture
    // may be gone by the time Fetch asks for it.
    bool Has(const std::string& key)
    {
        std::lock_guard lock(m_Lock);
        return m_Index.count(key) != 0;
    }

    // Copies a kept picture into the image; false when there is none.
    bool Fetch(const std::string& key, CSurface& image, int bpp, bool flag, int* marginX, int* marginY)
    {
        // Held until the copying is done, since another thread's Keep could otherwise evict the
        // entry while its rows are being read.
        std::lock_guard lock(m_Lock);
        auto it = m_Index.find(key);
        if (it == m_Index.end()) return false;
        // Moves the entry to the front as the most recently used. Splicing relinks the list node
        // without copying it, so the iterator stored in m_Index stays valid.
        m_Entries.splice(m_Entries.begin(), m_Entries, it->second);
        const Entry& e = *it->second;
        if (!image.Create(e.width, e.height, bpp, flag)) return false;
        image.FillAlpha(0);
        CSurfaceLock lock2(&image);
        BYTE* bits = image.GetBits();
        BYTE* alpha = image.GetAlphaBits();
        if (bits == nullptr || alpha == nullptr || !lock2.IsLocked()) {
            // Drops the half-made image; Render then draws the text as if nothing had been kept.
            image.Release();
            return false;
        }
        // Kept rows are packed while image rows follow the image's own pitch, so they are copied
        // one by one. At 3 bytes a pixel, a row 5 pixels wide takes 15 bytes here, but 16 in a
        // bitmap whose rows are aligned to 4 bytes. The depth is part of the key, so bpp matches
        // the kept pixels.
        const size_t rowBytes = static_cast<size_t>(e.width) * static_cast<size_t>(BytesPerPixel(bpp));
        for (int y = 0; y < e.height; ++y) {
            std::memcpy(bits + y * image.GetPitch(), e.pixels.data() + y * rowBytes, rowBytes);
            std::memcpy(alpha + y * image.GetAlphaPitch(), e.alpha.data() + static_cast<size_t>(y) * e.width,
                        static_cast<size_t>(e.width));
        }
        *marginX = e.marginX;
        *marginY = e.marginY;
        return true;
    }

    // Copies the finished picture before taking the cache lock, so other threads wait only for the
    // insertion. If the pixels cannot be read, the picture is simply not kept and the caller's
    // image stays as it is.
    void Keep(const std::string& key, ISurface& image, int marginX, int marginY)
    {
        Entry e;
        image.GetDimensions(&e.width, &e.height);
        const int bytes = BytesPerPixel(image.GetBpp());
        CSurfaceLock lock(&image);
        const BYTE* bits = image.GetBits();
        const BYTE* alpha = image.GetAlphaBits();
        if (bits == nullptr || alpha == nullptr || bytes == 0 || !lock.IsLocked()) return;
        const size_t rowBytes = static_cast<size_t>(e.width) * static_cast<size_t>(bytes);
        e.pixels.resize(rowBytes * static_cast<size_t>(e.height));
        e.alpha.resize(static_cast<size_t>(e.width) * static_cast<size_t>(e.height));
        for (int y = 0; y < e.height; ++y) {
            std::memcpy(e.pixels.data() + y * rowBytes, bits + y * image.GetPitch(), rowBytes);
            std::memcpy(e.alpha.data() + static_cast<size_t>(y) * e.width, alpha + y * image.GetAlphaPitch(),
                        static_cast<size_t>(e.width));
        }
        e.marginX = marginX;
        e.marginY = marginY;
        e.key = key;
        const size_t size = e.pixels.size() + e.alpha.size() + key.size();
        // The limit is 1 MB. At 4 bytes of colour and 1 of alpha per pixel, a 600 x 400 picture
        // needs 1,200,000 bytes and is not kept. It also means that the eviction below cannot
        // reach the entry just added.
        if (size > kBudget / 8) return;  // a picture that large is not worth keeping
        std::lock_guard lock2(m_Lock);
        // Another thread may have kept the same picture since this one missed it. A second list
        // entry would have no index entry of its own, and evicting either one would remove the
        // index entry of the other.
        if (m_Index.count(key)) return;
        m_Entries.push_front(std::move(e));
        m_Index.emplace(key, m_Entries.begin());
        m_Bytes += size;
        // Evicts from the least recently used end. The amount subtracted must be made up of the
        // same three sizes as the amount added above, or m_Bytes would drift from what is really
        // held.
        while (m_Bytes > kBudget && !m_Entries.empty()) {
            const Entry& last = m_Entries.back();
            m_Bytes -= last.pixels.size() + last.alpha.size() + last.key.size();
            // Must come before pop_back, which destroys the entry that last refers to.
            m_Index.erase(last.key);
            m_Entries.pop_back();
        }
    }

private:
    static constexpr size_t kBudget = 8u << 20;

    struct Entry {
        // A second copy of the index key, needed to find the index entry when this one is evicted
        // from the back of the list.
        std::string key;
        int width = 0;
        int height = 0;
        int marginX = 0;
        int marginY = 0;
        std::vector<BYTE> pixels;  // rows without padding
        std::vector<BYTE> alpha;
    };

    // Guards the list, the index and the byte count, which have to change together.
    std::mutex m_Lock;
    std::list<Entry> m_Entries;  // most recently used first
    // Holding list iterators is sound because adding, moving or removing other entries does not
    // invalidate them.
    std::unordered_map<std::string, std::list<Entry>::iterator> m_Index;
    size_t m_Bytes = 0;
};

// Alpha of each of the w x h pixels: the sum of its k x k block of the coverage plane, shifted
// right by 4 (k = 4) or 2 (k = 2): the block's average, truncated. The k rows of a block are first
// summed column by column (sixteen at a time where the processor allows), then the k column sums
// of each block are added.
void AverageBlocks(const BYTE* plane, int pitch, int k, BYTE* alpha, int alphaPitch, int w, int h)
{
    const int shift = k == 4 ? 4 : k == 2 ? 2 : 0;
    // Without supersampling each coverage byte is already the alpha, and only the two pitches may
    // differ.
    if (k == 1) {
        for (int y = 0; y < h; ++y) std::memcpy(alpha + static_cast<ptrdiff_t>(y) * alphaPitch, plane + static_cast<ptrdiff_t>(y) * pitch, static_cast<size_t>(w));
        return;
    }
    const size_t bytes = static_cast<size_t>(k * w);
    // One buffer per thread that grows to the widest row seen and is then reused, so small glyph
    // pictures do not allocate each time.
    thread_local std::vector<std::uint16_t> columns;
    if (columns.size() < bytes + 16) columns.resize(bytes + 16);
    std::uint16_t* const sum = columns.data();
    // Sixteen bits are enough for a column sum: four rows of 255 give 1020. A full 4 x 4 block
    // then gives 4080, and 4080 >> 4 is 255. A 2 x 2 block with two covered pixels gives 510 >> 2
    // = 127.
    for (int y = 0; y < h; ++y) {
        const BYTE* rows[4];
        for (int j = 0; j < k; ++j) rows[j] = plane + static_cast<ptrdiff_t>(k * y + j) * pitch;
        size_t b = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        for (; b + 16 <= bytes; b += 16) {
            __m128i lo = zero, hi = zero;
            for (int j = 0; j < k; ++j) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[j] + b));
                // Interleaving with zero widens the bytes to 16 bits, the low eight into lo and
                // the high eight into hi, so that the additions cannot wrap at 255.
                lo = _mm_add_epi16(lo, _mm_unpacklo_epi8(v, zero));
                hi = _mm_add_epi16(hi, _mm_unpackhi_epi8(v, zero));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(sum + b), lo);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(sum + b + 8), hi);
        }
#endif
        // Takes the bytes left after the last full sixteen, or the whole row without SSE2. With k
        // = 2 and w = 9 the row has 18 bytes: 16 are summed above and 2 here.
        for (; b < bytes; ++b) {
            unsigned s = 0;
            for (int j = 0; j < k; ++j) s += rows[j][b];
            sum[b] = static_cast<std::uint16_t>(s);
        }
        BYTE* out = alpha + static_cast<ptrdiff_t>(y) * alphaPitch;
        if (k == 4) {
            for (int x = 0; x < w; ++x) {
                const std::uint16_t* block = sum + static_cast<size_t>(4 * x);
                out[x] = static_cast<BYTE>((block[0] + block[1] + block[2] + block[3]) >> 4);
            }
        } else {
            for (int x = 0; x < w; ++x) {
                const std::uint16_t* block = sum + static_cast<size_t>(2 * x);
                out[x] = static_cast<BYTE>((block[0] + block[1]) >> shift);
            }
        }
    }
}

}  // namespace

bool IsTextStyle(int style) { return (style >= 0 && style <= 8) || OutlineOf(style) != nullptr; }

// The image must not restore itself, because the text surface does so by rendering the text again.
CTextSurface::CTextSurface() { m_Image.SetAutoRestore(false); }

CTextSurface::~CTextSurface() { CTextSurface::Release(); }

bool CTextSurface::Create(int, int, int, bool) { return false; }
bool CTextSurface::Load(const char*, int, bool) { return false; }
bool CTextSurface::SaveBmp(const char* fileName) { return m_Image.SaveBmp(fileName); }

// The font and the shadow settings survive, so the next Render uses them; only what belongs to the
// current picture is cleared.
void CTextSurface::Release()
{
    // The registry is a list walked to the end for a surface it lacks: one never added is not
    // looked for (scratches and the first render of each glyph).
    if (m_Added) CSurfaceRegistry::Remove(this);
    m_Image.Release();
    m_Text.clear();
    m_Style = 0;
    m_Flag = false;
    m_MarginX = 0;
    m_MarginY = 0;
}

void CTextSurface::SetColorKeyEnabled(bool enabled) { m_Image.SetColorKeyEnabled(enabled); }
void CTextSurface::SetAlphaEnabled(bool enabled) { m_Image.SetAlphaEnabled(enabled); }
bool CTextSurface::IsColorKeyEnabled() { return m_Image.IsColorKeyEnabled(); }
bool CTextSurface::IsAlphaEnabled() { return m_Image.IsAlphaEnabled(); }
void CTextSurface::SetColorKey(COLORREF colour) { m_Image.SetColorKey(colour); }
DWORD CTextSurface::GetColorKey() { return m_Image.GetColorKey(); }
bool CTextSurface::IsCreated() { return m_Image.IsCreated(); }
bool CTextSurface::HasAlphaPlane() { return m_Image.HasAlphaPlane(); }

BlitKind CTextSurface::GetBlitKind()
{
    return CalcBlitKind(kBlitBaseText, m_Image.IsCreated(), m_Image.GetBpp(), m_Image.IsAlphaEnabled(),
                        m_Image.HasAlphaPlane(), m_Image.IsColorKeyEnabled());
}

SIZE CTextSurface::GetSize() { return m_Image.GetSize(); }
void CTextSurface::GetDimensions(int* width, int* height) { m_Image.GetDimensions(width, height); }
int CTextSurface::GetBpp() { return m_Image.GetBpp(); }
HBITMAP CTextSurface::GetBitmap() { return m_Image.GetBitmap(); }
HDC CTextSurface::GetDC() { return m_Image.GetDC(); }
void CTextSurface::ReleaseDC() { m_Image.ReleaseDC(); }
bool CTextSurface::Lock() { return m_Image.Lock(); }
void CTextSurface::Unlock() { m_Image.Unlock(); }
BYTE* CTextSurface::GetBits() { return m_Image.GetBits(); }
int CTextSurface::GetPitch() { return m_Image.GetPitch(); }
BYTE* CTextSurface::GetAlphaBits() { return m_Image.GetAlphaBits(); }
int CTextSurface::GetAlphaPitch() { return m_Image.GetAlphaPitch(); }
void CTextSurface::FillAll(COLORREF colour) { m_Image.FillAll(colour); }
void CTextSurface::Fill(COLORREF colour, int left, int top, int right, int bottom)
{
    m_Image.Fill(colour, left, top, right, bottom);
}
void CTextSurface::FillAlpha(int value) { m_Image.FillAlpha(value); }
void CTextSurface::FillAlphaRect(int value, int left, int top, int right, int bottom)
{
    m_Image.FillAlphaRect(value, left, top, right, bottom);
}
void CTextSurface::CopyAlpha(ISurface* source, int destLeft, int destTop, int destRight, int destBottom, int srcLeft,
                             int srcTop, int srcRight, int srcBottom)
{
    m_Image.CopyAlpha(source, destLeft, destTop, destRight, destBottom, srcLeft, srcTop, srcRight, srcBottom);
}
void CTextSurface::SetOwner(HWND owner) { m_Image.SetOwner(owner); }
HWND CTextSurface::GetOwner() { return m_Image.GetOwner(); }

bool CTextSurface::Restore()
{
    // With no picture there is nothing to bring back, which counts as success.
    if (!m_Image.IsCreated()) return true;
    // These must be copies: Render takes the text by reference and starts with Release, which
    // clears m_Text and the other members read here.
    const std::string text = m_Text;
    const int style = m_Style;
    const bool flag = m_Flag;
    const DWORD key = m_Image.GetColorKey();
    const bool keyed = m_Image.IsColorKeyEnabled(), alpha = m_Image.IsAlphaEnabled();
    if (!Render(text, style, 0, flag)) return false;
    // The key is read back with red and blue in the opposite order to the one SetColorKey takes,
    // so it is swapped before being set again.
    m_Image.SetColorKey(SwapRedBlue(key));
    m_Image.SetColorKeyEnabled(keyed);
    // Render switches alpha on, so the earlier setting has to be put back afterwards.
    m_Image.SetAlphaEnabled(alpha);
    return true;
}

bool CTextSurface::Render(const std::string& text, int style, int bpp, bool flag)
{
    // Also takes the surface out of the registry, so rendering again does not register it twice.
    Release();
    bool done = false;
    if (IsTextStyle(style)) {
        // Resolved before the key is built, so that 0 and the desktop's depth given outright share
        // one kept picture, and a change of the desktop's depth leads to a new one.
        const int depth = bpp == 0 ? GetScreenBpp() : bpp;
        std::string key;
        if (m_Keep) {
            key = CRenderCache::Key(text, style, depth, m_Font, m_ShadowColor, m_ShadowOffsetX, m_ShadowOffsetY,
                                    m_ShadowAlpha);
            done = CRenderCache::Get().Fetch(key, m_Image, depth, flag, &m_MarginX, &m_MarginY);
        }
        if (!done) {
            if (style == 0) done = _RenderPlain(text, depth, flag);
            else if (style == 1) done = _RenderSupersampled(text, 2, depth, flag);
            else if (style == 2) done = _RenderSupersampled(text, 4, depth, flag);
            else done = _RenderCopies(text, style, depth, flag);
            if (done && m_Keep) CRenderCache::Get().Keep(key, m_Image, m_MarginX, m_MarginY);
        }
    }
    if (done) m_Image.SetAlphaEnabled(true);
    if (!done) {
        // Clears what a failed step may have left behind, such as margins or an image already
        // created.
        Release();
        return false;
    }
    m_Text = text;
    m_Style = style;
    m_Flag = flag;
    if (m_AutoRestore) {
        // Done only after success, so the registry does not hold a text surface that has no
        // picture to restore.
        CSurfaceRegistry::Add(this, m_Image.GetOwner());
        m_Added = true;
    }
    return true;
}

bool CTextSurface::_RenderPlain(const std::string& text, int bpp, bool flag)
{
    return _RenderSupersampled(text, 1, bpp, flag);
}

// The plain base is the k = 1 case: the text's coverage is drawn, as white on black, into a plane
// k times the size, and each image pixel's alpha is the average of its k x k block.
bool CTextSurface::_RenderSupersampled(const std::string& text, int k, int bpp, bool flag)
{
    int w = 0, h = 0;
    // Measured with the normal font, so the three bases of a text have the same size and differ
    // only in how smooth the edges are.
    m_Font.GetTextExtent(text, &w, &h);
    // The enlarged plane is checked too, before its byte count is computed. A text of 100 x 20 at
    // k = 4 needs a plane of 400 x 80, which is 32,000 bytes.
    if (!SurfaceSizeFits(k * w, k * h, 24) || !m_Image.Create(w, h, bpp, flag)) {
        m_Image.Release();
        return false;
    }
    m_MarginX = 0;
    m_MarginY = 0;
    const int pitch = k * w;
    const size_t planeBytes = static_cast<size_t>(pitch) * static_cast<size_t>(k * h);
    thread_local std::vector<BYTE> plane;
    if (plane.size() < planeBytes) plane.resize(planeBytes);
    // The buffer is reused between calls and may still hold an earlier text, so the part used now
    // is cleared.
    std::memset(plane.data(), 0, planeBytes);
    // Works on a copy because m_Font must keep its normal size for later measuring and for the
    // cache key.
    CFont drawing(m_Font);
    if (k > 1) {
        int height = 0, width = 0;
        m_Font.GetSize(&height, &width);
        drawing.SetSize(height * k, width * k);
        // Line spacing has to grow with the glyphs, or the lines of a text with several would end
        // up in the wrong blocks.
        drawing.SetLineSpacing(m_Font.GetLineSpacing() * k);
    }
    drawing.DrawCoverage(plane.data(), pitch, k * w, k * h, 0, 0, text);

    m_Image.FillAlpha(0);
    BYTE* alpha = m_Image.GetAlphaBits();
    if (alpha == nullptr) {
        m_Image.Release();
        return false;
    }
    AverageBlocks(plane.data(), pitch, k, alpha, m_Image.GetAlphaPitch(), w, h);
    // The whole plane gets the font's colour and the letter shapes exist in alpha alone, which is
    // why SetColor can recolour without rendering.
    m_Image.FillAll(m_Font.GetColor());
    m_Image.SetAlphaEnabled(true);
    return true;
}

bool CTextSurface::_RenderCopies(const std::string& text, int style, int bpp, bool flag)
{
    // The base picture is drawn over and thrown away: it is neither restored nor kept.
    CTextSurface scratch;
    scratch.SetAutoRestore(false);
    scratch.m_Keep = false;
    *scratch.GetFont() = m_Font;
    scratch.Render(text, BaseOf(style), bpp, flag);
    int w = 0, h = 0;
    scratch.GetDimensions(&w, &h);

    Offset copies[4];
    int count = 0;
    // The text sits one pixel in from the top left and the image grows by two each way, even for
    // styles that outline only some sides. The text therefore has the same position in every
    // outline style.
    Offset at{1, 1};
    int width = w + 2, height = h + 2, marginX = 2, marginY = 2;
    if (const OutlineSides* outline = OutlineOf(style)) {
        count = outline->count;
        std::copy(outline->copies, outline->copies + count, copies);
    } else {
        // The drop shadow: the image grows by the offset; the shadow or the text moves to keep both
        // inside it.
        const int dx = m_ShadowOffsetX, dy = m_ShadowOffsetY;
        // With an offset of (2, -3) and a text of 50 x 20, the shadow goes to (2, 0), the text to
        // (0, 3), and the image becomes 52 x 23. Positive offsets move the shadow, negative ones
        // the text, so no coordinate is below 0.
        copies[0] = Offset{dx > 0 ? dx : 0, dy > 0 ? dy : 0};
        count = 1;
        at = Offset{dx > 0 ? 0 : -dx, dy > 0 ? 0 : -dy};
        marginX = std::abs(dx);
        marginY = std::abs(dy);
        width = w + marginX;
        height = h + marginY;
    }
    if (!m_Image.Create(width, height, bpp, flag)) {
        m_Image.Release();
        return false;
    }
    m_MarginX = marginX;
    m_MarginY = marginY;
    m_Image.FillAll(0);
    m_Image.FillAlpha(0);
    m_Image.SetAlphaEnabled(true);
    // Only the scratch's colour changes; its alpha keeps the letter shapes, so one base picture
    // serves for the shadow or outline and then for the text.
    scratch.FillAll(m_ShadowColor);
    for (int i = 0; i < count; ++i) m_Image.Blt(&scratch, copies[i].x, copies[i].y, m_ShadowAlpha);
    scratch.FillAll(GetColor());
    // Comes after the copies so that the text lies on top of them.
    m_Image.Blt(&scratch, at.x, at.y, 256);
    return true;
}

// Only a head start for later renders: if a picture is evicted after being skipped here, Render
// still draws it, just without that help.
void CTextSurface::PrepareGlyphs(const std::vector<std::string>& texts, int style, int bpp)
{
    if (!IsTextStyle(style)) return;
    const int depth = bpp == 0 ? GetScreenBpp() : bpp;
    // Measuring takes every character and the space (the line height); the supersampled bases
    // draw with the font enlarged k times.
    std::string glyphs = " ";
    for (const std::string& text : texts) {
        // Must be built from the same settings as the key in Render, or pictures would be wrongly
        // taken as kept or as lacking.
        const std::string key = CRenderCache::Key(text, style, depth, m_Font, m_ShadowColor, m_ShadowOffsetX,
                                                  m_ShadowOffsetY, m_ShadowAlpha);
        if (!CRenderCache::Get().Has(key)) glyphs += text;
    }
    // Only the space is left, so the pictures are all kept or the texts are empty, and there is no
    // work to start.
    if (glyphs.size() == 1) return;
    const int base = style <= 2 ? style : BaseOf(style);
    // The same enlargement Render will use: style 5 has base 5 % 3 = 2 and so k = 4, and style
    // 1207 has base 7 - 6 = 1 and so k = 2.
    const int k = base == 2 ? 4 : base == 1 ? 2 : 1;
    if (k == 1) {
        m_Font.PrepareGlyphs(glyphs);
        return;
    }
    CFont enlarged(m_Font);
    int height = 0, width = 0;
    m_Font.GetSize(&height, &width);
    enlarged.SetSize(height * k, width * k);
    // Both fonts are needed, since rendering measures with the normal one and draws with the
    // enlarged one.
    m_Font.PrepareGlyphs(glyphs, &enlarged);
}

// Leaves the alpha plane alone, so the letter shapes stay. The kept picture is not affected, since
// the image holds its own copy of the pixels.
void CTextSurface::SetColor(COLORREF colour)
{
    m_Font.SetColor(colour);
    if (m_Image.IsCreated()) m_Image.FillAll(colour);
}

COLORREF CTextSurface::GetColor() { return m_Font.GetColor(); }

void CTextSurface::SetShadowOffset(int x, int y)
{
    m_ShadowOffsetX = x;
    m_ShadowOffsetY = y;
}

// Either pointer may be null when the caller wants just one of the two values.
void CTextSurface::GetShadowOffset(int* x, int* y)
{
    if (x != nullptr) *x = m_ShadowOffsetX;
    if (y != nullptr) *y = m_ShadowOffsetY;
}

void CTextSurface::SetShadowColor(COLORREF colour) { m_ShadowColor = colour; }
COLORREF CTextSurface::GetShadowColor() { return m_ShadowColor; }
void CTextSurface::SetShadowAlpha(int alpha) { m_ShadowAlpha = std::clamp(alpha, 0, 255); }
int CTextSurface::GetShadowAlpha() { return m_ShadowAlpha; }
int CTextSurface::GetStyle() { return m_Style; }
CFont* CTextSurface::GetFont() { return &m_Font; }
// Zero for the plain and supersampled styles, (2, 2) for outlines, and the absolute shadow offset
// for drop shadows.
SIZE CTextSurface::GetMargin() { return SIZE{m_MarginX, m_MarginY}; }

void CTextSurface::GetMargin(int* x, int* y)
{
    if (x != nullptr) *x = m_MarginX;
    if (y != nullptr) *y = m_MarginY;
}

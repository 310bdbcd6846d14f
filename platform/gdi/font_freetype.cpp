// The text engine's faces and glyphs over FreeType, matched with fontconfig.
//
// Caches, all under one engine lock:
// - faces, by file and index, opened once and kept for the life of the process;
// - realised fonts (a face sized for one logical font, with its metrics and fallbacks), the 48 used
//   most recently: the system makes and deletes a GDI font around every measure and draw;
// - glyphs per realised font (advance and coverage), dropped in one go past 4096 entries.
//
// Glyphs asked for ahead (PrepareGlyphs) are rasterised by a few worker threads, each with its own
// FreeType library, faces and sizes for the same files and the same load flags, so they come out
// as the engine's own would. Lock order: the engine lock, then the workers' lock; a worker takes
// only the workers' lock (to take a job and to hand its glyph back), so the engine, which waits
// for a job under its lock, never waits on itself. The engine moves a finished job's glyph into
// its cache when the glyph is first asked for.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#include <tmmintrin.h>
#endif
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/gdi/font_engine.h"
#include "platform/gdi/pixel_rows.h"
#include "platform/kernel/log.h"

namespace platform::gdi {

namespace {

constexpr size_t kRecentFonts = 48;
constexpr size_t kGlyphsPerFont = 4096;
// Glyphs made ahead and not asked for yet, per font (a few texts' worth).
constexpr size_t kPendingGlyphs = 1024;
constexpr int kDefaultCellHeight = 16;
// Sizes beyond this are drawn at this em size: a glyph is a few megabytes there already.
constexpr double kMaxPpem = 1024.0;
// The slant of simulated italics, as a 16.16 shear (about 12 degrees).
constexpr FT_Fixed kObliqueShear = 0x0366A;

std::atomic<bool> s_FontSmoothing{true};

struct SizedFace {
    FT_Face face = nullptr;
    FT_Size size = nullptr;
    bool embolden = false;
    bool oblique = false;
    FT_F26Dot6 charWidth = 0;
    FT_F26Dot6 charHeight = 0;
};

struct GlyphData {
    int advance = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    bool found = false;  // some face has the character
    bool drawn = false;  // coverage (and its box) rasterised; else only the advance is known
    std::vector<std::uint8_t> coverage;  // rows x width, 0 to 255
};

std::recursive_mutex& EngineLock()
{
    static auto* lock = new std::recursive_mutex;
    return *lock;
}

FT_Library Library()
{
    static FT_Library library = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) {
            LogDiagnostic("font engine: FreeType could not be initialised");
            return static_cast<FT_Library>(nullptr);
        }
        return l;
    }();
    return library;
}

std::set<CRealizedFont*>& LiveFonts();
bool s_FontconfigEnded = false;
void EndFontconfig();

// Fontconfig is initialised at the first match and finished at exit (which frees what its
// configuration holds); every font set and pattern taken from it is given back first.
bool FontconfigReady()
{
    static const bool ready = [] {
        if (FcInit() != FcTrue) return false;
        std::atexit(&EndFontconfig);
        return true;
    }();
    return ready && !s_FontconfigEnded;
}

FT_Face OpenFace(const std::string& file, int index)
{
    static auto* faces = new std::map<std::pair<std::string, int>, FT_Face>;
    const auto key = std::make_pair(file, index);
    auto it = faces->find(key);
    if (it != faces->end()) return it->second;
    FT_Face face = nullptr;
    if (Library() == nullptr || FT_New_Face(Library(), file.c_str(), index, &face) != 0) face = nullptr;
    if (face != nullptr && !FT_IS_SCALABLE(face)) {
        FT_Done_Face(face);
        face = nullptr;
    }
    if (face != nullptr && FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        FT_Done_Face(face);
        face = nullptr;
    }
    (*faces)[key] = face;  // a file that failed is not tried again
    return face;
}

int FaceWeight(FT_Face face)
{
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 != nullptr && os2->version != 0xFFFF && os2->usWeightClass > 0) return os2->usWeightClass;
    return (face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400;
}

// Sizes a face at the em size in pixels; false when FreeType refuses.
bool SizeFace(SizedFace& sized, FT_Face face, double ppemX, double ppemY, int weight, bool italic)
{
    sized.face = face;
    if (FT_New_Size(face, &sized.size) != 0) {
        sized.size = nullptr;
        return false;
    }
    FT_Activate_Size(sized.size);
    sized.charWidth = std::lround(ppemX * 64);
    sized.charHeight = std::lround(ppemY * 64);
    if (FT_Set_Char_Size(face, sized.charWidth, sized.charHeight, 72, 72) != 0) {
        FT_Done_Size(sized.size);
        sized.size = nullptr;
        return false;
    }
    sized.embolden = weight >= 600 && FaceWeight(face) < 600;
    sized.oblique = italic && !(face->style_flags & FT_STYLE_FLAG_ITALIC);
    return true;
}

std::string PatternString(FcPattern* pattern, const char* object)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || value == nullptr) return {};
    return reinterpret_cast<const char*>(value);
}

// Rasterises one glyph of a sized face: its advance and, when draw, its coverage (0 to 255, rows x
// width). A glyph only measured is loaded (and hinted) the same way, so its advance is the same.
void Rasterize(GlyphData& glyph, FT_Face face, FT_Size size, bool embolden, bool oblique, bool antialias,
               FT_UInt glyphIndex, bool draw)
{
    glyph.drawn = draw;
    glyph.left = glyph.top = glyph.width = glyph.rows = 0;
    glyph.coverage.clear();
    FT_Activate_Size(size);
    const FT_Int32 flags = FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH |
                           (antialias ? FT_LOAD_TARGET_LIGHT : FT_LOAD_TARGET_MONO);
    if (FT_Load_Glyph(face, glyphIndex, flags) != 0) return;
    FT_GlyphSlot slot = face->glyph;
    glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return;
    if (embolden) glyph.advance += 1;
    if (!draw) return;
    if (embolden) FT_Outline_EmboldenXY(&slot->outline, 64, 0);
    if (oblique) {
        FT_Matrix shear{0x10000, kObliqueShear, 0, 0x10000};
        FT_Outline_Transform(&slot->outline, &shear);
    }
    if (FT_Render_Glyph(slot, antialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0) return;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.width == 0 || bitmap.rows == 0 || bitmap.buffer == nullptr) return;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.rows = static_cast<int>(bitmap.rows);
    glyph.coverage.assign(static_cast<size_t>(glyph.width) * glyph.rows, 0);
    for (int y = 0; y < glyph.rows; ++y) {
        const int pitch = bitmap.pitch;
        const unsigned char* row = pitch >= 0 ? bitmap.buffer + y * pitch : bitmap.buffer + (glyph.rows - 1 - y) * -pitch;
        std::uint8_t* out = glyph.coverage.data() + static_cast<size_t>(y) * glyph.width;
        if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
            for (int x = 0; x < glyph.width; ++x) out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        } else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            const int levels = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
            if (levels == 255) {
                std::memcpy(out, row, static_cast<size_t>(glyph.width));
            } else {
                for (int x = 0; x < glyph.width; ++x) out[x] = static_cast<std::uint8_t>(row[x] * 255 / levels);
            }
        }
    }
}

// One glyph to rasterise on a worker: what decides its pixels, and the result.
struct GlyphJob {
    enum State { kQueued, kRunning, kDone, kClaimed };
    std::string file;
    int index = 0;
    FT_F26Dot6 charWidth = 0;  // as SizeFace sets them
    FT_F26Dot6 charHeight = 0;
    bool embolden = false;
    bool oblique = false;
    bool antialias = true;
    FT_UInt glyphIndex = 0;
    bool draw = true;  // else the advance only (a glyph for measuring)
    State state = kQueued;  // under the workers' lock
    bool sized = false;     // the worker had the face at the size: else the engine renders it
    GlyphData glyph;        // written by the worker, read after kDone
};

// A worker's own FreeType objects. Sizes are few (a font and its enlarged drawing copies); past a
// handful they are dropped together.
class CWorkerFaces {
public:
    CWorkerFaces()
    {
        if (FT_Init_FreeType(&m_Library) != 0) m_Library = nullptr;
    }
    ~CWorkerFaces()
    {
        if (m_Library != nullptr) FT_Done_FreeType(m_Library);  // also every face and size
    }
    CWorkerFaces(const CWorkerFaces&) = delete;
    CWorkerFaces& operator=(const CWorkerFaces&) = delete;

    void Run(GlyphJob& job)
    {
        FT_Face face = Face(job.file, job.index);
        if (face == nullptr) return;
        FT_Size size = Size(face, job.charWidth, job.charHeight);
        if (size == nullptr) return;
        job.sized = true;
        Rasterize(job.glyph, face, size, job.embolden, job.oblique, job.antialias, job.glyphIndex, job.draw);
    }

private:
    static constexpr size_t kSizes = 16;

    FT_Face Face(const std::string& file, int index)
    {
        const auto key = std::make_pair(file, index);
        auto it = m_Faces.find(key);
        if (it != m_Faces.end()) return it->second;
        FT_Face face = nullptr;
        if (m_Library == nullptr || FT_New_Face(m_Library, file.c_str(), index, &face) != 0) face = nullptr;
        m_Faces[key] = face;
        return face;
    }

    FT_Size Size(FT_Face face, FT_F26Dot6 width, FT_F26Dot6 height)
    {
        const auto key = std::make_tuple(face, width, height);
        auto it = m_Sizes.find(key);
        if (it != m_Sizes.end()) return it->second;
        if (m_Sizes.size() >= kSizes) {
            for (auto& [k, size] : m_Sizes)
                if (size != nullptr) FT_Done_Size(size);
            m_Sizes.clear();
        }
        FT_Size size = nullptr;
        if (FT_New_Size(face, &size) != 0) size = nullptr;
        if (size != nullptr) {
            FT_Activate_Size(size);
            if (FT_Set_Char_Size(face, width, height, 72, 72) != 0) {
                FT_Done_Size(size);
                size = nullptr;
            }
        }
        m_Sizes[key] = size;
        return size;
    }

    FT_Library m_Library = nullptr;
    std::map<std::pair<std::string, int>, FT_Face> m_Faces;
    std::map<std::tuple<FT_Face, FT_F26Dot6, FT_F26Dot6>, FT_Size> m_Sizes;
};

// The worker threads, started at the first job and joined at exit. The pool itself is never
// destroyed, so that a text drawn by a destructor at exit still works: a job handed in after the
// workers stopped stays queued, and the engine claims and renders it.
class CGlyphWorkers {
public:
    static CGlyphWorkers& Get()
    {
        static CGlyphWorkers* workers = [] {
            auto* w = new CGlyphWorkers;
            std::atexit([] { Get().Stop(); });
            return w;
        }();
        return *workers;
    }

    void Stop()
    {
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(m_Lock);
            m_Stop = true;
            threads.swap(m_Threads);
        }
        m_Work.notify_all();
        for (std::thread& t : threads) t.join();
    }

    void Add(std::vector<std::shared_ptr<GlyphJob>>& jobs)
    {
        if (jobs.empty()) return;
        {
            std::lock_guard lock(m_Lock);
            if (m_Stop) return;  // left queued for the engine
            if (m_Threads.empty()) Start();
            for (auto& job : jobs) m_Queue.push_back(std::move(job));
        }
        jobs.clear();
        m_Work.notify_all();
    }

    // Takes a job back that no worker has started; false when one has (then Wait for it).
    bool Claim(GlyphJob& job)
    {
        std::lock_guard lock(m_Lock);
        if (job.state != GlyphJob::kQueued) return false;
        job.state = GlyphJob::kClaimed;
        return true;
    }

    void Wait(GlyphJob& job)
    {
        std::unique_lock lock(m_Lock);
        m_Done.wait(lock, [&] { return job.state == GlyphJob::kDone; });
    }

    CGlyphWorkers(const CGlyphWorkers&) = delete;
    CGlyphWorkers& operator=(const CGlyphWorkers&) = delete;

private:
    CGlyphWorkers() = default;

    void Start()
    {
        const unsigned cores = std::thread::hardware_concurrency();
        const unsigned count = std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 8u);
        for (unsigned i = 0; i < count; ++i) m_Threads.emplace_back([this] { Loop(); });
    }

    void Loop()
    {
        pthread_setname_np(pthread_self(), "zt-glyphs");
        CWorkerFaces faces;
        std::unique_lock lock(m_Lock);
        for (;;) {
            m_Work.wait(lock, [&] { return m_Stop || !m_Queue.empty(); });
            if (m_Stop) return;
            std::shared_ptr<GlyphJob> job = std::move(m_Queue.front());
            m_Queue.pop_front();
            if (job->state != GlyphJob::kQueued) continue;  // claimed by the engine
            job->state = GlyphJob::kRunning;
            lock.unlock();
            faces.Run(*job);
            lock.lock();
            job->state = GlyphJob::kDone;
            m_Done.notify_all();
        }
    }

    std::mutex m_Lock;
    std::condition_variable m_Work;
    std::condition_variable m_Done;
    std::deque<std::shared_ptr<GlyphJob>> m_Queue;
    std::vector<std::thread> m_Threads;
    bool m_Stop = false;
};

}  // namespace

class CRealizedFont {
public:
    CRealizedFont(const LogicalFont& logical, bool antialias) : m_Logical(logical), m_Antialias(antialias)
    {
        std::lock_guard lock(EngineLock());
        LiveFonts().insert(this);
    }
    ~CRealizedFont()
    {
        std::lock_guard lock(EngineLock());
        LiveFonts().erase(this);
        if (m_Primary.size != nullptr) FT_Done_Size(m_Primary.size);
        for (auto& [key, sized] : m_FallbackFaces)
            if (sized.size != nullptr) FT_Done_Size(sized.size);
        if (m_Sorted != nullptr) FcFontSetDestroy(m_Sorted);
        if (m_Pattern != nullptr) FcPatternDestroy(m_Pattern);
    }

    bool Realize();
    // The character's glyph, with its coverage when draw (a glyph only measured so far is then
    // rasterised in place: references to it stay valid).
    const GlyphData& Glyph(std::uint32_t codePoint, bool draw);
    // Gives back what fontconfig lent; later fallbacks are not looked for.
    void DropFontconfig()
    {
        if (m_Sorted != nullptr) FcFontSetDestroy(m_Sorted);
        if (m_Pattern != nullptr) FcPatternDestroy(m_Pattern);
        m_Sorted = nullptr;
        m_Pattern = nullptr;
        m_SortTried = true;
    }
    // Called at the start of each string: drops the glyph cache when it has grown too large (never
    // in the middle of a string, whose glyph references must stay valid).
    void Trim()
    {
        if (m_Glyphs.size() > kGlyphsPerFont) m_Glyphs.clear();
        if (m_FallbackOf.size() > kGlyphsPerFont) m_FallbackOf.clear();
    }
    // Hands the character's glyph to the workers when it is the primary face's and not cached.
    void Prepare(std::uint32_t codePoint, bool draw, std::vector<std::shared_ptr<GlyphJob>>& jobs);

    LogicalFont m_Logical;
    bool m_Antialias;
    int m_CodePage = 936;
    FontMetrics m_Metrics;
    std::unordered_map<std::uint32_t, std::shared_ptr<GlyphJob>> m_Pending;  // handed to the workers
    std::string m_Family;
    std::string m_File;

private:
    bool Match(std::string* file, int* index);
    SizedFace* Fallback(std::uint32_t codePoint, FT_UInt* glyphIndex);
    void Render(GlyphData& glyph, std::uint32_t codePoint, bool draw);

    int m_Weight = 400;
    int m_FileIndex = 0;
    double m_PpemX = 0;
    double m_PpemY = 0;
    SizedFace m_Primary;
    FcPattern* m_Pattern = nullptr;  // the configured request, for the fallback order
    FcFontSet* m_Sorted = nullptr;
    bool m_SortTried = false;
    std::map<std::pair<std::string, int>, SizedFace> m_FallbackFaces;
    std::unordered_map<std::uint32_t, std::pair<std::string, int>> m_FallbackOf;  // empty file: none
    std::unordered_map<std::uint32_t, GlyphData> m_Glyphs;
};

namespace {

std::set<CRealizedFont*>& LiveFonts()
{
    static auto* fonts = new std::set<CRealizedFont*>;
    return *fonts;
}

void EndFontconfig()
{
    std::lock_guard lock(EngineLock());
    for (CRealizedFont* font : LiveFonts()) font->DropFontconfig();
    s_FontconfigEnded = true;
    FcFini();
}

}  // namespace

bool CRealizedFont::Match(std::string* file, int* index)
{
    if (!FontconfigReady()) return false;
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return false;
    const std::string family = CodePageStringToUtf8(m_CodePage, m_Logical.face);
    if (!family.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(LanguageOfCharset(m_Logical.charset)));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(m_Weight));
    FcPatternAddInteger(pattern, FC_SLANT, m_Logical.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (match == nullptr) {
        FcPatternDestroy(pattern);
        return false;
    }
    *file = PatternString(match, FC_FILE);
    int i = 0;
    if (FcPatternGetInteger(match, FC_INDEX, 0, &i) != FcResultMatch) i = 0;
    *index = i;
    m_Family = PatternString(match, FC_FAMILY);
    FcPatternDestroy(match);
    m_Pattern = pattern;
    return !file->empty();
}

bool CRealizedFont::Realize()
{
    m_CodePage = CodePageOfCharset(m_Logical.charset);
    m_Weight = m_Logical.weight <= 0 ? 400 : std::min(m_Logical.weight, 1000);
    std::string file;
    int index = 0;
    FT_Face face = Match(&file, &index) ? OpenFace(file, index) : nullptr;
    if (face == nullptr) {
        LogDiagnostic("font engine: no face for \"%s\"", CodePageStringToUtf8(m_CodePage, m_Logical.face).c_str());
        return false;
    }
    m_File = file;
    m_FileIndex = index;

    // GDI's cell: the Windows ascent and descent of the face when it has them.
    const double upem = face->units_per_EM > 0 ? face->units_per_EM : 2048;
    double winAscent = face->ascender, winDescent = -face->descender;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        winAscent = os2->usWinAscent;
        winDescent = os2->usWinDescent;
    }
    if (winAscent + winDescent <= 0) {
        winAscent = upem * 0.8;
        winDescent = upem * 0.2;
    }
    const double cellUnits = winAscent + winDescent;
    int height = m_Logical.height;
    if (height == 0) height = kDefaultCellHeight;
    FontMetrics& m = m_Metrics;
    if (height > 0) {
        m_PpemY = height * upem / cellUnits;
        m.height = height;
        m.ascent = static_cast<int>(std::lround(winAscent * height / cellUnits));
        m.descent = height - m.ascent;
    } else {
        m_PpemY = -static_cast<double>(height);
        m.ascent = static_cast<int>(std::lround(winAscent * m_PpemY / upem));
        m.descent = static_cast<int>(std::lround(winDescent * m_PpemY / upem));
        m.height = m.ascent + m.descent;
    }
    m_PpemX = m_PpemY;
    if (m_Logical.width != 0) {
        const double average = os2 != nullptr && os2->version != 0xFFFF && os2->xAvgCharWidth > 0
                                   ? os2->xAvgCharWidth
                                   : upem / 2;
        m_PpemX = std::abs(m_Logical.width) * upem / average;
    }
    m_PpemX = std::clamp(m_PpemX, 1.0, kMaxPpem);
    m_PpemY = std::clamp(m_PpemY, 1.0, kMaxPpem);
    if (!SizeFace(m_Primary, face, m_PpemX, m_PpemY, m_Weight, m_Logical.italic)) return false;

    const double sy = m_PpemY / upem, sx = m_PpemX / upem;
    m.internalLeading = std::max(0, m.height - static_cast<int>(std::lround(m_PpemY)));
    auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    if (hhea != nullptr) {
        const double gap = hhea->Line_Gap - (cellUnits - (hhea->Ascender - hhea->Descender));
        m.externalLeading = std::max(0, static_cast<int>(std::lround(gap * sy)));
    }
    m.aveCharWidth = static_cast<int>(std::lround(
        (os2 != nullptr && os2->version != 0xFFFF && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : upem / 2) * sx));
    m.maxCharWidth = static_cast<int>(std::lround(face->max_advance_width * sx)) + (m_Primary.embolden ? 1 : 0);
    m.weight = m_Weight;
    m.charset = m_Logical.charset;
    m.italic = m_Logical.italic;
    m.underline = m_Logical.underline;
    m.strikeOut = m_Logical.strikeOut;

    const int underlineThickness = std::max(1, static_cast<int>(std::lround(face->underline_thickness * sy)));
    int underlineTop = m.ascent - static_cast<int>(std::lround(face->underline_position * sy)) - underlineThickness / 2;
    if (face->underline_thickness <= 0) underlineTop = m.ascent + 1;
    m.underlineThickness = underlineThickness;
    m.underlineTop = std::clamp(underlineTop, 0, std::max(0, m.height - underlineThickness));

    double strikePosition = upem * 0.25, strikeSize = face->underline_thickness > 0 ? face->underline_thickness : upem / 20;
    if (os2 != nullptr && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
        strikePosition = os2->yStrikeoutPosition;
        strikeSize = os2->yStrikeoutSize;
    }
    m.strikeOutThickness = std::max(1, static_cast<int>(std::lround(strikeSize * sy)));
    m.strikeOutTop = std::clamp(m.ascent - static_cast<int>(std::lround(strikePosition * sy)), 0,
                                std::max(0, m.height - m.strikeOutThickness));
    return true;
}

SizedFace* CRealizedFont::Fallback(std::uint32_t codePoint, FT_UInt* glyphIndex)
{
    *glyphIndex = 0;
    auto known = m_FallbackOf.find(codePoint);
    if (known == m_FallbackOf.end()) {
        std::pair<std::string, int> found{std::string(), 0};
        if (!m_SortTried) {
            m_SortTried = true;
            FcResult result = FcResultNoMatch;
            if (m_Pattern != nullptr) m_Sorted = FcFontSort(nullptr, m_Pattern, FcTrue, nullptr, &result);
        }
        for (int i = 0; m_Sorted != nullptr && i < m_Sorted->nfont; ++i) {
            FcPattern* font = m_Sorted->fonts[i];
            FcCharSet* charset = nullptr;
            if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch || charset == nullptr) continue;
            if (!FcCharSetHasChar(charset, codePoint)) continue;
            const std::string file = PatternString(font, FC_FILE);
            int index = 0;
            if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
            if (file.empty() || (file == m_File && index == m_FileIndex)) continue;
            FT_Face face = OpenFace(file, index);
            if (face == nullptr || FT_Get_Char_Index(face, codePoint) == 0) continue;
            found = {file, index};
            break;
        }
        known = m_FallbackOf.emplace(codePoint, found).first;
    }
    if (known->second.first.empty()) return nullptr;
    auto sized = m_FallbackFaces.find(known->second);
    if (sized == m_FallbackFaces.end()) {
        SizedFace s;
        FT_Face face = OpenFace(known->second.first, known->second.second);
        if (face == nullptr || !SizeFace(s, face, m_PpemX, m_PpemY, m_Weight, m_Logical.italic)) s = SizedFace{};
        sized = m_FallbackFaces.emplace(known->second, s).first;
    }
    if (sized->second.size == nullptr) return nullptr;
    *glyphIndex = FT_Get_Char_Index(sized->second.face, codePoint);
    return *glyphIndex != 0 ? &sized->second : nullptr;
}

void CRealizedFont::Render(GlyphData& glyph, std::uint32_t codePoint, bool draw)
{
    SizedFace* sized = &m_Primary;
    FT_UInt index = codePoint != 0 ? FT_Get_Char_Index(m_Primary.face, codePoint) : 0;
    if (index == 0 && codePoint != 0) {
        FT_UInt fallbackIndex = 0;
        if (SizedFace* fallback = Fallback(codePoint, &fallbackIndex)) {
            sized = fallback;
            index = fallbackIndex;
        }
    }
    glyph.found = index != 0;
    // A character no face has is drawn as the face's missing-glyph box, as GDI does.
    Rasterize(glyph, sized->face, sized->size, sized->embolden, sized->oblique, m_Antialias, index, draw);
}

const GlyphData& CRealizedFont::Glyph(std::uint32_t codePoint, bool draw)
{
    auto it = m_Glyphs.find(codePoint);
    if (it != m_Glyphs.end()) {
        if (draw && !it->second.drawn) Render(it->second, codePoint, true);
        return it->second;
    }
    GlyphData& glyph = m_Glyphs[codePoint];
    if (auto pending = m_Pending.find(codePoint); pending != m_Pending.end()) {
        const std::shared_ptr<GlyphJob> job = std::move(pending->second);
        m_Pending.erase(pending);
        // A job no worker has started yet is quicker done here than waited for.
        if (!CGlyphWorkers::Get().Claim(*job)) {
            CGlyphWorkers::Get().Wait(*job);
            if (job->sized && (job->glyph.drawn || !draw)) {
                glyph = std::move(job->glyph);
                return glyph;
            }
        }
    }
    Render(glyph, codePoint, draw);
    return glyph;
}

void CRealizedFont::Prepare(std::uint32_t codePoint, bool draw, std::vector<std::shared_ptr<GlyphJob>>& jobs)
{
    if (codePoint == 0 || m_Glyphs.count(codePoint) != 0 || m_Pending.count(codePoint) != 0) return;
    const FT_UInt index = FT_Get_Char_Index(m_Primary.face, codePoint);
    if (index == 0) return;  // a fallback's: found and drawn when asked for
    auto job = std::make_shared<GlyphJob>();
    job->file = m_File;
    job->index = m_FileIndex;
    job->charWidth = m_Primary.charWidth;
    job->charHeight = m_Primary.charHeight;
    job->embolden = m_Primary.embolden;
    job->oblique = m_Primary.oblique;
    job->antialias = m_Antialias;
    job->glyphIndex = index;
    job->draw = draw;
    job->glyph.found = true;
    m_Pending.emplace(codePoint, job);
    jobs.push_back(std::move(job));
}

void PrepareGlyphs(CRealizedFont* const* fonts, int count, const char* text, int length)
{
    if (text == nullptr || length <= 0 || count <= 0) return;
    std::lock_guard lock(EngineLock());
    for (int f = 0; f < count; ++f) {
        fonts[f]->Trim();
        // Glyphs prepared but never asked for are given up rather than kept.
        if (fonts[f]->m_Pending.size() > kPendingGlyphs) fonts[f]->m_Pending.clear();
    }
    // Character by character, every font's glyph in turn: the order the renders ask for them.
    std::vector<std::shared_ptr<GlyphJob>> jobs;
    size_t i = 0;
    const size_t n = static_cast<size_t>(length);
    while (i < n) {
        std::uint32_t codePoint = 0;
        const int used = DecodeCharacter(fonts[0]->m_CodePage, text + i, n - i, &codePoint);
        if (used == 0) break;
        i += static_cast<size_t>(used);
        // With several fonts the first is the one measured: its glyphs need only their advances.
        for (int f = 0; f < count; ++f) fonts[f]->Prepare(codePoint, count == 1 || f > 0, jobs);
    }
    CGlyphWorkers::Get().Add(jobs);
}

namespace {

struct CachedFont {
    LogicalFont logical;
    bool antialias;
    std::shared_ptr<CRealizedFont> font;
};

std::list<CachedFont>& RecentFonts()
{
    static auto* list = new std::list<CachedFont>;
    return *list;
}

}  // namespace

std::shared_ptr<CRealizedFont> RealizeFont(const LogicalFont& logical)
{
    const int q = logical.quality;
    const bool antialias = q == 3 ? false : q >= 4 ? true : s_FontSmoothing.load();
    std::lock_guard lock(EngineLock());
    std::list<CachedFont>& recent = RecentFonts();
    for (auto it = recent.begin(); it != recent.end(); ++it) {
        if (it->antialias == antialias && it->logical == logical) {
            if (it != recent.begin()) recent.splice(recent.begin(), recent, it);
            return recent.front().font;
        }
    }
    auto font = std::make_shared<CRealizedFont>(logical, antialias);
    if (!font->Realize()) return nullptr;
    recent.push_front(CachedFont{logical, antialias, font});
    if (recent.size() > kRecentFonts) recent.pop_back();
    return font;
}

const FontMetrics& GetFontMetrics(const CRealizedFont& font) { return font.m_Metrics; }
std::string GetFontFamily(const CRealizedFont& font) { return font.m_Family; }
std::string GetFontFile(const CRealizedFont& font) { return font.m_File; }

bool GetFontSmoothing() { return s_FontSmoothing.load(); }
void SetFontSmoothing(bool on) { s_FontSmoothing.store(on); }

// ---- Strings ------------------------------------------------------------------------------------

namespace {

struct Rgb {
    int r, g, b;
};

Rgb FromColorRef(COLORREF c) { return Rgb{static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF)}; }

// A channel of coverage a over bg is (fg * a + bg * (255 - a) + 127) / 255. MixPacked works it out
// on the three channels at once, one to a 16-bit lane (red, green, blue from the bottom): no
// lane can carry into the next, as fg * a + bg * (255 - a) + 128 stays below 65536, and
// x / 255 = (x + 1 + ((x + 1) >> 8)) >> 8 exactly for every such x.
inline std::uint64_t Pack(Rgb c)
{
    return static_cast<std::uint64_t>(c.r) | static_cast<std::uint64_t>(c.g) << 16 | static_cast<std::uint64_t>(c.b) << 32;
}
inline Rgb Unpack(std::uint64_t v)
{
    return Rgb{static_cast<int>(v & 0xFF), static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 32) & 0xFF)};
}
inline std::uint64_t MixPacked(std::uint64_t fg, std::uint64_t bg, unsigned a)
{
    constexpr std::uint64_t kOnes = 0x000000010001'0001ull;
    constexpr std::uint64_t kLow = 0x000000FF00FF'00FFull;
    const std::uint64_t y = fg * a + bg * (255 - a) + 128 * kOnes;
    return ((y + ((y >> 8) & kLow)) >> 8) & kLow;
}

// One pixel format's reads and writes, widening with the low bits 0 and narrowing by truncation.
struct Format555 {
    static constexpr int kBytes = 2;
    static Rgb Read(const BYTE* p)
    {
        const WORD v = static_cast<WORD>(p[0] | p[1] << 8);
        return Rgb{(v >> 7) & 0xF8, (v >> 2) & 0xF8, (v << 3) & 0xF8};
    }
    static void Write(BYTE* p, Rgb c)
    {
        const WORD v = static_cast<WORD>((c.r & 0xF8) << 7 | (c.g & 0xF8) << 2 | c.b >> 3);
        p[0] = static_cast<BYTE>(v);
        p[1] = static_cast<BYTE>(v >> 8);
    }
};
struct Format565 {
    static constexpr int kBytes = 2;
    static Rgb Read(const BYTE* p)
    {
        const WORD v = static_cast<WORD>(p[0] | p[1] << 8);
        return Rgb{(v >> 8) & 0xF8, (v >> 3) & 0xFC, (v << 3) & 0xF8};
    }
    static void Write(BYTE* p, Rgb c)
    {
        const WORD v = static_cast<WORD>((c.r & 0xF8) << 8 | (c.g & 0xFC) << 3 | c.b >> 3);
        p[0] = static_cast<BYTE>(v);
        p[1] = static_cast<BYTE>(v >> 8);
    }
};
struct Format888 {
    static constexpr int kBytes = 3;
    static Rgb Read(const BYTE* p) { return Rgb{p[2], p[1], p[0]}; }
    static void Write(BYTE* p, Rgb c)
    {
        p[0] = static_cast<BYTE>(c.b);
        p[1] = static_cast<BYTE>(c.g);
        p[2] = static_cast<BYTE>(c.r);
    }
};
struct Format8888 {
    static constexpr int kBytes = 4;
    static Rgb Read(const BYTE* p) { return Rgb{p[2], p[1], p[0]}; }
    static void Write(BYTE* p, Rgb c)
    {
        p[0] = static_cast<BYTE>(c.b);
        p[1] = static_cast<BYTE>(c.g);
        p[2] = static_cast<BYTE>(c.r);
        p[3] = 0;
    }
};

// One byte of coverage a pixel, drawn only in white: a channel of the 24-bit form.
struct FormatCoverage {
    static constexpr int kBytes = 1;
    static Rgb Read(const BYTE* p) { return Rgb{p[0], p[0], p[0]}; }
    static void Write(BYTE* p, Rgb c) { p[0] = static_cast<BYTE>(c.b); }
};

RECT Intersect(const RECT& a, const RECT& b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.right <= r.left || r.bottom <= r.top) return RECT{0, 0, 0, 0};
    return r;
}

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

void Union(RECT& into, const RECT& r)
{
    if (IsEmpty(r)) return;
    if (IsEmpty(into)) {
        into = r;
        return;
    }
    into.left = std::min(into.left, r.left);
    into.top = std::min(into.top, r.top);
    into.right = std::max(into.right, r.right);
    into.bottom = std::max(into.bottom, r.bottom);
}

template <class F>
void FillRect(const PixelView& view, const RECT& r, Rgb colour)
{
    for (LONG y = r.top; y < r.bottom; ++y) {
        BYTE* p = view.top + y * view.stride + r.left * F::kBytes;
        for (LONG x = r.left; x < r.right; ++x, p += F::kBytes) F::Write(p, colour);
    }
}

// Coverage 0 over a 24-bit pixel mixes to the same bytes and 255 to the colour, so sixteen
// 24-bit pixels with some coverage are mixed byte by byte, without a branch on each pixel (the
// edges of antialiased glyphs are a random walk of values that no branch predicts): each byte with
// its pixel's coverage and its channel of the colour. Sixteen pixels are 48 bytes, three whole
// periods of the colour's three channels. The scalar loop is the reference and every tail; the
// vector forms follow the level of the row conversions (pixel_rows.h), SSSE3 with AVX2.
void BlendTail888(BYTE* row, const std::uint8_t* cov, int x, int n, Rgb colour)
{
    const std::uint8_t channels[3] = {static_cast<std::uint8_t>(colour.b), static_cast<std::uint8_t>(colour.g),
                                      static_cast<std::uint8_t>(colour.r)};
    for (; x < n; ++x) {
        const unsigned a = cov[x];
        if (a == 0) continue;
        for (int c = 0; c < 3; ++c) {
            BYTE* p = row + 3 * x + c;
            const unsigned v = channels[c] * a + *p * (255 - a) + 128;
            *p = static_cast<BYTE>((v + (v >> 8)) >> 8);
        }
    }
}

#if defined(__SSE2__)
// (f * a + d * (255 - a) + 127) / 255 on eight 16-bit lanes, with x / 255 = (x + 1 + ((x + 1) >> 8)) >> 8.
inline __m128i Mix16(__m128i f, __m128i d, __m128i a)
{
    const __m128i v = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(f, a), _mm_mullo_epi16(d, _mm_sub_epi16(_mm_set1_epi16(255), a))),
                                    _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), 8);
}

// Sixteen bytes of pixels p with their coverage bytes a and colour bytes f.
inline void Blend16(BYTE* p, __m128i a, __m128i f)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i lo = Mix16(_mm_unpacklo_epi8(f, zero), _mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(a, zero));
    const __m128i hi = Mix16(_mm_unpackhi_epi8(f, zero), _mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(a, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(lo, hi));
}

void ColourBytes(Rgb colour, __m128i f[3])
{
    alignas(16) std::uint8_t colours[48];
    for (int i = 0; i < 16; ++i) {
        colours[3 * i] = static_cast<std::uint8_t>(colour.b);
        colours[3 * i + 1] = static_cast<std::uint8_t>(colour.g);
        colours[3 * i + 2] = static_cast<std::uint8_t>(colour.r);
    }
    for (int i = 0; i < 3; ++i) f[i] = _mm_load_si128(reinterpret_cast<const __m128i*>(colours + 16 * i));
}

int BlendRow888Sse2(BYTE* row, const std::uint8_t* cov, int n, const __m128i f[3])
{
    int x = 0;
    for (; x + 16 <= n; x += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cov + x));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(a, _mm_setzero_si128())) == 0xFFFF) continue;
        // Each coverage byte three times; four bytes stored at a time, the fourth overwritten next.
        alignas(16) std::uint8_t spread[52];
        for (int i = 0; i < 16; ++i) {
            const std::uint32_t three = cov[x + i] * 0x010101u;
            std::memcpy(spread + 3 * i, &three, 4);
        }
        BYTE* p = row + 3 * x;
        for (int i = 0; i < 3; ++i) Blend16(p + 16 * i, _mm_load_si128(reinterpret_cast<const __m128i*>(spread + 16 * i)), f[i]);
    }
    return x;
}

__attribute__((target("ssse3"))) int BlendRow888Ssse3(BYTE* row, const std::uint8_t* cov, int n, const __m128i f[3])
{
    const __m128i spread0 = _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
    const __m128i spread1 = _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10);
    const __m128i spread2 = _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15);
    int x = 0;
    for (; x + 16 <= n; x += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cov + x));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(a, _mm_setzero_si128())) == 0xFFFF) continue;
        BYTE* p = row + 3 * x;
        Blend16(p, _mm_shuffle_epi8(a, spread0), f[0]);
        Blend16(p + 16, _mm_shuffle_epi8(a, spread1), f[1]);
        Blend16(p + 32, _mm_shuffle_epi8(a, spread2), f[2]);
    }
    return x;
}
#endif

void BlendGlyph888(const PixelView& view, const RECT& r, int gx, int gy, const GlyphData& g, Rgb colour)
{
    const int n = static_cast<int>(r.right - r.left);
    const SimdLevel level = GetConversionLevel();
#if defined(__SSE2__)
    __m128i f[3];
    ColourBytes(colour, f);
#endif
    for (LONG y = r.top; y < r.bottom; ++y) {
        BYTE* row = view.top + y * view.stride + r.left * 3;
        const std::uint8_t* cov = g.coverage.data() + static_cast<size_t>(y - gy) * g.width + (r.left - gx);
        int x = 0;
#if defined(__SSE2__)
        if (level == SimdLevel::Avx2) x = BlendRow888Ssse3(row, cov, n, f);
        else if (level == SimdLevel::Sse2) x = BlendRow888Sse2(row, cov, n, f);
#endif
        BlendTail888(row, cov, x, n, colour);
    }
}

// White over a coverage plane: each byte as BlendTail888 mixes one channel with 255, sixteen at a
// time where the processor allows.
void BlendGlyphCoverage(const PixelView& view, const RECT& r, int gx, int gy, const GlyphData& g)
{
    const int n = static_cast<int>(r.right - r.left);
    for (LONG y = r.top; y < r.bottom; ++y) {
        BYTE* row = view.top + y * view.stride + r.left;
        const std::uint8_t* cov = g.coverage.data() + static_cast<size_t>(y - gy) * g.width + (r.left - gx);
        int x = 0;
#if defined(__SSE2__)
        const __m128i white = _mm_set1_epi8(static_cast<char>(0xFF));
        for (; x + 16 <= n; x += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cov + x));
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(a, _mm_setzero_si128())) == 0xFFFF) continue;
            Blend16(row + x, a, white);
        }
#endif
        for (; x < n; ++x) {
            const unsigned a = cov[x];
            if (a == 0) continue;
            const unsigned v = 255 * a + row[x] * (255 - a) + 128;
            row[x] = static_cast<BYTE>((v + (v >> 8)) >> 8);
        }
    }
}

template <class F>
void BlendCoverage(const PixelView& view, const RECT& r, int gx, int gy, const GlyphData& g, Rgb colour)
{
    const LONG n = r.right - r.left;
    if constexpr (std::is_same_v<F, Format888>) {
        BlendGlyph888(view, r, gx, gy, g, colour);
        return;
    }
    if constexpr (std::is_same_v<F, FormatCoverage>) {
        BlendGlyphCoverage(view, r, gx, gy, g);
        return;
    }
    const std::uint64_t fg = Pack(colour);
    for (LONG y = r.top; y < r.bottom; ++y) {
        const std::uint8_t* cov = g.coverage.data() + static_cast<size_t>(y - gy) * g.width + (r.left - gx);
        BYTE* row = view.top + y * view.stride + r.left * F::kBytes;
        LONG x = 0;
        while (x < n) {
            // Most of a glyph's box is empty: skip it eight bytes at a time.
            if (x + 8 <= n) {
                std::uint64_t eight;
                std::memcpy(&eight, cov + x, 8);
                if (eight == 0) {
                    x += 8;
                    continue;
                }
            }
            const int a = cov[x];
            BYTE* p = row + x * F::kBytes;
            ++x;
            if (a == 0) continue;
            if (a == 255) {
                F::Write(p, colour);
            } else {
                F::Write(p, Unpack(MixPacked(fg, Pack(F::Read(p)), static_cast<unsigned>(a))));
            }
        }
    }
}

template <class F>
RECT DrawWithFormat(CRealizedFont& font, const PixelView& view, const RECT& bounds, int x, int y,
                    const std::vector<const GlyphData*>& glyphs, int width, Rgb fg, Rgb bg, bool opaque)
{
    const FontMetrics& m = font.m_Metrics;
    RECT changed{0, 0, 0, 0};
    const RECT cell{x, y, x + width, y + m.height};
    if (opaque) {
        const RECT r = Intersect(cell, bounds);
        if (!IsEmpty(r)) FillRect<F>(view, r, bg);
        Union(changed, r);
    }
    int pen = x;
    const int baseline = y + m.ascent;
    for (const GlyphData* g : glyphs) {
        if (!g->coverage.empty()) {
            const int gx = pen + g->left, gy = baseline - g->top;
            const RECT r = Intersect(RECT{gx, gy, gx + g->width, gy + g->rows}, bounds);
            if (!IsEmpty(r)) {
                BlendCoverage<F>(view, r, gx, gy, *g, fg);
                Union(changed, r);
            }
        }
        pen += g->advance;
    }
    if (m.underline) {
        const RECT r = Intersect(RECT{x, y + m.underlineTop, x + width, y + m.underlineTop + m.underlineThickness}, bounds);
        if (!IsEmpty(r)) FillRect<F>(view, r, fg);
        Union(changed, r);
    }
    if (m.strikeOut) {
        const RECT r = Intersect(RECT{x, y + m.strikeOutTop, x + width, y + m.strikeOutTop + m.strikeOutThickness}, bounds);
        if (!IsEmpty(r)) FillRect<F>(view, r, fg);
        Union(changed, r);
    }
    return changed;
}

// The glyphs of a string in order, and the sum of their advances. Glyph references stay valid
// until the next string (the cache only trims at a string's start).
int LayOut(CRealizedFont& font, const char* text, int length, std::vector<const GlyphData*>* glyphs, bool draw)
{
    font.Trim();
    int width = 0;
    size_t i = 0;
    const size_t n = length > 0 ? static_cast<size_t>(length) : 0;
    while (i < n) {
        std::uint32_t codePoint = 0;
        const int used = DecodeCharacter(font.m_CodePage, text + i, n - i, &codePoint);
        if (used == 0) break;  // a lead byte without its trail byte
        i += static_cast<size_t>(used);
        const GlyphData& g = font.Glyph(codePoint, draw);
        width += g.advance;
        if (glyphs != nullptr) glyphs->push_back(&g);
    }
    return width;
}

}  // namespace

SIZE MeasureString(CRealizedFont& font, const char* text, int length)
{
    std::lock_guard lock(EngineLock());
    const int width = text != nullptr ? LayOut(font, text, length, nullptr, false) : 0;
    return SIZE{width, font.m_Metrics.height};
}

bool HasAllGlyphs(CRealizedFont& font, const char* text, int length)
{
    std::lock_guard lock(EngineLock());
    std::vector<const GlyphData*> glyphs;
    LayOut(font, text, length, &glyphs, false);
    return std::all_of(glyphs.begin(), glyphs.end(), [](const GlyphData* g) { return g->found; });
}

RECT DrawString(CRealizedFont& font, const PixelView& view, const RECT& clip, int x, int y, const char* text,
                int length, COLORREF foreground, COLORREF back, bool opaque)
{
    if (view.top == nullptr || view.width <= 0 || view.height <= 0 || text == nullptr) return RECT{0, 0, 0, 0};
    const RECT bounds = Intersect(clip, RECT{0, 0, view.width, view.height});
    if (IsEmpty(bounds)) return RECT{0, 0, 0, 0};
    std::lock_guard lock(EngineLock());
    thread_local std::vector<const GlyphData*> glyphs;
    glyphs.clear();
    const int width = LayOut(font, text, length, &glyphs, true);
    const Rgb fg = FromColorRef(foreground), bg = FromColorRef(back);
    switch (view.format) {
    case PixelFormat::Rgb555: return DrawWithFormat<Format555>(font, view, bounds, x, y, glyphs, width, fg, bg, opaque);
    case PixelFormat::Rgb565: return DrawWithFormat<Format565>(font, view, bounds, x, y, glyphs, width, fg, bg, opaque);
    case PixelFormat::Rgb888: return DrawWithFormat<Format888>(font, view, bounds, x, y, glyphs, width, fg, bg, opaque);
    case PixelFormat::Xrgb8888: return DrawWithFormat<Format8888>(font, view, bounds, x, y, glyphs, width, fg, bg, opaque);
    case PixelFormat::None: break;
    }
    return RECT{0, 0, 0, 0};
}

RECT DrawStringCoverage(CRealizedFont& font, BYTE* plane, int pitch, int width, int height, int x, int y,
                        const char* text, int length)
{
    if (plane == nullptr || width <= 0 || height <= 0 || text == nullptr) return RECT{0, 0, 0, 0};
    const PixelView view{plane, pitch, width, height, PixelFormat::None};
    const RECT bounds{0, 0, width, height};
    std::lock_guard lock(EngineLock());
    thread_local std::vector<const GlyphData*> glyphs;
    glyphs.clear();
    const int advance = LayOut(font, text, length, &glyphs, true);
    const Rgb white{255, 255, 255};
    return DrawWithFormat<FormatCoverage>(font, view, bounds, x, y, glyphs, advance, white, white, false);
}

}  // namespace platform::gdi

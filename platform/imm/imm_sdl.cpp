// Input contexts over SDL's text events. The window system offers each text event to the open
// context of its window, which queues it and posts WM_IME_DELIVER; when the window's procedure
// passes that message on to DefWindowProcA, the context takes the oldest queued piece, updates its
// strings and sends the IME messages for it. So the messages keep their order with the key
// messages around them, and the strings read while one is handled are the ones it announced.
#include <SDL.h>
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "platform/imm/imm.h"
#include "platform/user/ime_hook.h"
#include "platform/user/window.h"

namespace {

constexpr LPARAM kCompositionChange = GCS_COMPSTR | GCS_COMPATTR | GCS_COMPCLAUSE | GCS_CURSORPOS | GCS_DELTASTART;
constexpr LPARAM kResult = GCS_RESULTSTR | GCS_RESULTCLAUSE | GCS_RESULTREADSTR | GCS_RESULTREADCLAUSE;

struct Piece {
    bool result;       // committed text, else the composition as edited
    std::string text;  // in the game's code page
    int cursor;        // bytes into text
};

struct Context {
    HWND window = nullptr;
    bool open = false;
    bool composing = false;
    std::string composition;
    int cursor = 0;
    std::string result;
    COMPOSITIONFORM form{};
    std::deque<Piece> pending;
};

std::recursive_mutex& Lock()
{
    static auto* lock = new std::recursive_mutex;
    return *lock;
}

std::map<HWND, Context*>& Contexts()
{
    static auto* contexts = new std::map<HWND, Context*>;
    return *contexts;
}

std::set<const Context*>& Live()
{
    static auto* live = new std::set<const Context*>;
    return *live;
}

Context* Find(HIMC handle)
{
    auto* context = reinterpret_cast<Context*>(handle);
    return Live().count(context) ? context : nullptr;
}

Context* FindByWindow(HWND window)
{
    auto it = Contexts().find(window);
    return it != Contexts().end() ? it->second : nullptr;
}

bool IsLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// UTF-8 to the game's code page; a character it cannot hold becomes "?". The converter is made once.
std::string ToCodePage(const char* utf8)
{
    std::lock_guard lock(Lock());  // one converter for every thread
    static iconv_t converter = iconv_open("CP936", "UTF-8");
    std::string out;
    if (converter == reinterpret_cast<iconv_t>(-1)) return out;
    char* in = const_cast<char*>(utf8);
    size_t inLeft = std::strlen(utf8);
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
        char buffer[256];
        char* o = buffer;
        size_t oLeft = sizeof buffer;
        const size_t r = iconv(converter, &in, &inLeft, &o, &oLeft);
        out.append(buffer, static_cast<size_t>(o - buffer));
        if (r != static_cast<size_t>(-1) || errno == E2BIG) continue;
        // Not in the code page, or not UTF-8: skip one sequence, as far as its continuation bytes
        // go, so that a stray or cut-off byte never takes the characters after it along.
        const auto lead = static_cast<unsigned char>(*in);
        size_t skip = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 1;
        skip = std::min(skip, inLeft);
        for (size_t i = 1; i < skip; ++i) {
            if ((static_cast<unsigned char>(in[i]) & 0xC0) != 0x80) {
                skip = i;
                break;
            }
        }
        in += skip;
        inLeft -= skip;
        out += '?';
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

// The byte offset of the n-th character of a code-page string (its length when n is beyond it).
int ByteOffsetOfCharacter(const std::string& text, int n)
{
    size_t i = 0;
    for (int c = 0; c < n && i < text.size(); ++c) i += IsLead(static_cast<unsigned char>(text[i])) ? 2 : 1;
    return static_cast<int>(std::min(i, text.size()));
}

WPARAM FirstCharacter(const std::string& text)
{
    if (text.empty()) return 0;
    const auto a = static_cast<unsigned char>(text[0]);
    if (IsLead(a) && text.size() > 1) return static_cast<WPARAM>(a << 8 | static_cast<unsigned char>(text[1]));
    return a;
}

// Queues a piece for the window's open context and posts the message that brings it back.
bool Offer(HWND window, Piece piece)
{
    {
        std::lock_guard lock(Lock());
        Context* context = FindByWindow(window);
        if (context == nullptr || !context->open) return false;
        context->pending.push_back(std::move(piece));
    }
    PostMessageA(window, WM_IME_DELIVER, 0, 0);
    return true;
}

bool OfferText(HWND window, const char* utf8)
{
    if (utf8 == nullptr || utf8[0] == '\0') return false;
    return Offer(window, Piece{true, ToCodePage(utf8), 0});
}

bool OfferEditing(HWND window, const char* utf8, int cursor)
{
    if (utf8 == nullptr) return false;
    std::string text = ToCodePage(utf8);
    const int bytes = ByteOffsetOfCharacter(text, std::max(0, cursor));
    return Offer(window, Piece{false, std::move(text), bytes});
}

// Updates the context under the lock, then sends one message without it (the handler reads the
// context back).
template <class Update>
void Announce(HWND window, UINT message, WPARAM wParam, LPARAM lParam, Update update)
{
    {
        std::lock_guard lock(Lock());
        Context* context = FindByWindow(window);
        if (context == nullptr) return;
        update(*context);
    }
    SendMessageA(window, message, wParam, lParam);
}

bool IsComposing(HWND window)
{
    std::lock_guard lock(Lock());
    Context* context = FindByWindow(window);
    return context != nullptr && context->composing;
}

void StartComposition(HWND window)
{
    Announce(window, WM_IME_STARTCOMPOSITION, 0, 0, [](Context& c) {
        c.composing = true;
        c.composition.clear();
        c.cursor = 0;
        c.result.clear();
    });
}

void EndComposition(HWND window, const std::string& result)
{
    if (!result.empty()) {
        Announce(window, WM_IME_COMPOSITION, FirstCharacter(result), kResult, [&](Context& c) {
            c.composition.clear();
            c.cursor = 0;
            c.result = result;
        });
    }
    Announce(window, WM_IME_ENDCOMPOSITION, 0, 0, [&](Context& c) {
        c.composing = false;
        c.composition.clear();
        c.cursor = 0;
        c.result = result;
    });
}

LRESULT Deliver(HWND window, WPARAM, LPARAM)
{
    Piece piece;
    {
        std::lock_guard lock(Lock());
        Context* context = FindByWindow(window);
        if (context == nullptr || context->pending.empty()) return 0;
        piece = std::move(context->pending.front());
        context->pending.pop_front();
    }
    if (piece.result) {
        if (!IsComposing(window)) StartComposition(window);
        EndComposition(window, piece.text);
    } else if (!piece.text.empty()) {
        if (!IsComposing(window)) StartComposition(window);
        const WPARAM last = piece.text.empty() ? 0 : FirstCharacter(piece.text);
        Announce(window, WM_IME_COMPOSITION, last, kCompositionChange, [&](Context& c) {
            c.composition = piece.text;
            c.cursor = piece.cursor;
        });
    } else if (IsComposing(window)) {
        // The input method dropped its composition.
        Announce(window, WM_IME_COMPOSITION, 0, kCompositionChange, [](Context& c) {
            c.composition.clear();
            c.cursor = 0;
        });
        EndComposition(window, std::string());
    }
    return 0;
}

void InstallHooks()
{
    static const bool installed = [] {
        platform::user::ImeHooks hooks;
        hooks.text = &OfferText;
        hooks.editing = &OfferEditing;
        hooks.deliver = &Deliver;
        platform::user::SetImeHooks(hooks);
        return true;
    }();
    (void)installed;
}

// Ends a composition for a cancel or a commit, and drops the edits still queued for it.
void FinishComposition(Context* context, bool commit)
{
    HWND window = nullptr;
    std::string result;
    {
        std::lock_guard lock(Lock());
        for (auto it = context->pending.begin(); it != context->pending.end();)
            it = it->result ? std::next(it) : context->pending.erase(it);
        if (!context->composing) return;
        window = context->window;
        if (commit) result = context->composition;
    }
    SDL_ClearComposition();
    EndComposition(window, result);
}

template <class T>
LONG CopyOut(const T* data, size_t bytes, void* buffer, DWORD length)
{
    if (buffer == nullptr || length == 0) return static_cast<LONG>(bytes);
    const size_t n = std::min<size_t>(bytes, length);
    std::memcpy(buffer, data, n);
    return static_cast<LONG>(n);
}

}  // namespace

HIMC ImmGetContext(HWND window)
{
    if (window == nullptr || !IsWindow(window)) return nullptr;
    InstallHooks();
    std::lock_guard lock(Lock());
    // Contexts of windows that are gone are dropped before their handles can come back.
    for (auto it = Contexts().begin(); it != Contexts().end();) {
        if (it->first != window && !IsWindow(it->first)) {
            Live().erase(it->second);
            delete it->second;
            it = Contexts().erase(it);
        } else {
            ++it;
        }
    }
    Context*& context = Contexts()[window];
    if (context == nullptr) {
        context = new Context;
        context->window = window;
        Live().insert(context);
    }
    return reinterpret_cast<HIMC>(context);
}

BOOL ImmReleaseContext(HWND window, HIMC handle)
{
    std::lock_guard lock(Lock());
    Context* context = Find(handle);
    return context != nullptr && context->window == window ? TRUE : FALSE;
}

BOOL ImmGetOpenStatus(HIMC handle)
{
    std::lock_guard lock(Lock());
    Context* context = Find(handle);
    return context != nullptr && context->open ? TRUE : FALSE;
}

BOOL ImmSetOpenStatus(HIMC handle, BOOL open)
{
    Context* context = nullptr;
    {
        std::lock_guard lock(Lock());
        context = Find(handle);
        if (context == nullptr) return FALSE;
        if (open) {
            context->open = true;
            return TRUE;
        }
    }
    FinishComposition(context, false);
    std::lock_guard lock(Lock());
    context->open = false;
    return TRUE;
}

BOOL ImmNotifyIME(HIMC handle, DWORD action, DWORD index, DWORD)
{
    Context* context = nullptr;
    {
        std::lock_guard lock(Lock());
        context = Find(handle);
    }
    if (context == nullptr || action != NI_COMPOSITIONSTR) return FALSE;
    if (index == CPS_CANCEL) {
        FinishComposition(context, false);
        return TRUE;
    }
    if (index == CPS_COMPLETE) {
        FinishComposition(context, true);
        return TRUE;
    }
    return FALSE;
}

BOOL ImmSetCompositionWindow(HIMC handle, const COMPOSITIONFORM* form)
{
    std::lock_guard lock(Lock());
    Context* context = Find(handle);
    if (context == nullptr || form == nullptr) return FALSE;
    context->form = *form;
    return TRUE;
}

BOOL ImmGetCompositionWindow(HIMC handle, COMPOSITIONFORM* form)
{
    std::lock_guard lock(Lock());
    Context* context = Find(handle);
    if (context == nullptr || form == nullptr) return FALSE;
    *form = context->form;
    return TRUE;
}

LONG ImmGetCompositionStringA(HIMC handle, DWORD index, void* buffer, DWORD length)
{
    std::lock_guard lock(Lock());
    Context* context = Find(handle);
    if (context == nullptr) return IMM_ERROR_GENERAL;
    switch (index) {
    case GCS_COMPSTR:
    case GCS_COMPREADSTR: return CopyOut(context->composition.data(), context->composition.size(), buffer, length);
    case GCS_RESULTSTR:
    case GCS_RESULTREADSTR: return CopyOut(context->result.data(), context->result.size(), buffer, length);
    case GCS_CURSORPOS: return context->cursor;
    case GCS_DELTASTART: return 0;
    case GCS_COMPATTR:
    case GCS_COMPREADATTR: {
        const std::string attributes(context->composition.size(), '\0');  // all input, not converted
        return CopyOut(attributes.data(), attributes.size(), buffer, length);
    }
    case GCS_COMPCLAUSE:
    case GCS_RESULTCLAUSE: {
        const std::string& s = index == GCS_COMPCLAUSE ? context->composition : context->result;
        if (s.empty()) return 0;
        const DWORD clause[2] = {0, static_cast<DWORD>(s.size())};
        return CopyOut(clause, sizeof clause, buffer, length);
    }
    default: return IMM_ERROR_GENERAL;
    }
}

namespace platform::test {

bool InjectImeText(HWND window, const char* utf8) { return OfferText(window, utf8); }
bool InjectImeEditing(HWND window, const char* utf8, int cursor) { return OfferEditing(window, utf8, cursor); }

}  // namespace platform::test

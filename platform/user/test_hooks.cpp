// Test hooks for end-to-end runs: frame counting, the frame limit, injected input and framebuffer
// shots (see test_hooks.h and the README's testing section).
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <time.h>

#include "platform/kernel/thread.h"
#include "platform/user/framebuffer.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/test_hooks.h"
#include "platform/user/user_state_sdl.h"

namespace platform::user {
namespace {

enum class EventKind { Move, Down, Up, Click, Wheel, KeyDown, KeyUp, KeyPress, Text, Close, FocusIn, FocusOut, Minimize, Maximize, Restore, Expose };

// One parsed script line. The meaning of the numbers depends on kind; ParseLine fills them and
// Deliver reads them back by the same scheme, so the two have to change together.
struct ScriptEvent {
    unsigned frame = 0;
    EventKind kind = EventKind::Move;
    int a = 0;  // x, button, steps or key
    // For Down, Up and Click this is x, because a holds the button.
    int b = 0;  // y
    int c = 0;  // y for buttons
    // When false, Deliver uses the cursor's position at that moment.
    bool hasPoint = false;
    std::string text;
};

struct Shot {
    // The frame whose finished picture is wanted: it is saved when the following pump begins.
    // Frame 0 is therefore saved at the very first pump.
    unsigned frame;
    std::string path;
    bool written = false;
};

struct HookState {
    bool environmentRead = false;
    // The number of the current pump, raised at its start; 0 before the first.
    unsigned frame = 0;
    unsigned frameLimit = 0;
    bool limitReached = false;
    std::vector<ScriptEvent> script;
    // Index of the first event not yet passed. This works only because ParseScript sorts the
    // script by frame.
    size_t next = 0;
    std::vector<Shot> shots;
    // Keyed by the thread that registered the handler; BeginPump looks up the thread that is
    // pumping.
    std::map<DWORD, std::pair<platform::ForcedCloseHandler, void*>> closeHandlers;
    FILE* costs = nullptr;  // ZANTORIE_TEST_FRAME_COSTS
    long long lastCpuUs = 0, lastWallUs = 0;
};

HookState& H()
{
    static HookState* state = new HookState;
    return *state;
}

// Changes ASCII letters only, whatever the locale: 'A' (65) becomes 'a' (97), and the bytes of
// UTF-8 characters stay as they are.
std::string Lower(std::string s)
{
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return s;
}

bool ParseNumber(const std::string& word, long* value)
{
    if (word.empty()) return false;
    char* end = nullptr;
    // Base 0 takes the base from the prefix: "0x1B" is 27 and "010" is 8. The whole word must be a
    // number, so "12a" is refused, and value is left alone on failure.
    const long v = std::strtol(word.c_str(), &end, 0);
    if (end == nullptr || *end != '\0') return false;
    *value = v;
    return true;
}

// A key by name or number.
int ParseKey(const std::string& word)
{
    static const std::map<std::string, int> names = {
        {"enter", VK_RETURN}, {"return", VK_RETURN}, {"esc", VK_ESCAPE}, {"escape", VK_ESCAPE}, {"space", VK_SPACE},
        {"tab", VK_TAB}, {"backspace", VK_BACK}, {"left", VK_LEFT}, {"up", VK_UP}, {"right", VK_RIGHT},
        {"down", VK_DOWN}, {"shift", VK_LSHIFT}, {"ctrl", VK_LCONTROL}, {"control", VK_LCONTROL}, {"alt", VK_LMENU},
        {"home", VK_HOME}, {"end", VK_END}, {"pageup", VK_PRIOR}, {"pagedown", VK_NEXT}, {"insert", VK_INSERT},
        {"delete", VK_DELETE}};
    const std::string w = Lower(word);
    const auto it = names.find(w);
    if (it != names.end()) return it->second;
    // A single letter or digit is tried before a plain number, so "5" is the key 5 (code 0x35). To
    // name key code 5 itself, write "0x5".
    if (w.size() == 1 && ((w[0] >= 'a' && w[0] <= 'z') || (w[0] >= '0' && w[0] <= '9'))) {
        // Virtual key codes of letters are their capital ASCII codes: 'a' (97) gives 65.
        return (w[0] >= 'a') ? w[0] - 32 : w[0];
    }
    if (w.size() >= 2 && w[0] == 'f') {
        long n = 0;
        // "f5" gives VK_F1 + 4. "f13" is out of range and is not a number either, so it ends as
        // unknown.
        if (ParseNumber(w.substr(1), &n) && n >= 1 && n <= 12) return VK_F1 + static_cast<int>(n) - 1;
    }
    long n = 0;
    if (ParseNumber(word, &n) && n > 0 && n < 256) return static_cast<int>(n);
    // 0 stands for an unknown key, which ParseLine turns into an error.
    return 0;
}

int ParseButton(const std::string& word)
{
    const std::string w = Lower(word);
    if (w == "left" || w == "1") return 1;
    if (w == "right" || w == "2") return 2;
    if (w == "middle" || w == "3") return 3;
    return 0;
}

// Reads one line of the form FRAME KIND ARGUMENTS. On success the event is filled; on failure
// reason holds the text that ParseScript puts after the line number.
bool ParseLine(const std::string& line, ScriptEvent* event, std::string* reason)
{
    std::istringstream in(line);
    std::string frameWord;
    std::string kind;
    in >> frameWord >> kind;
    long frame = 0;
    // The first pump is number 1, so an event for frame 0 could not be delivered.
    if (!ParseNumber(frameWord, &frame) || frame < 1) {
        *reason = "the frame must be a number from 1";
        return false;
    }
    event->frame = static_cast<unsigned>(frame);
    std::vector<std::string> args;
    std::string word;
    kind = Lower(kind);
    // Handled before the rest is split into words, so that case and inner spaces survive: "3 text
    // a  b" types "a  b". Only the blanks in front are dropped.
    if (kind == "text") {
        std::string rest;
        std::getline(in, rest);
        const size_t start = rest.find_first_not_of(" \t");
        event->kind = EventKind::Text;
        event->text = (start == std::string::npos) ? std::string() : rest.substr(start);
        return true;
    }
    while (in >> word) args.push_back(word);
    // Reads exactly count numbers after the first from words; a missing or extra word fails.
    // Values must fit a signed 16-bit number, the size of a coordinate in a mouse message's
    // lParam.
    const auto numbers = [&](size_t from, size_t count, int* out) {
        if (args.size() != from + count) return false;
        for (size_t i = 0; i < count; ++i) {
            long v = 0;
            if (!ParseNumber(args[from + i], &v) || v < -32768 || v > 32767) return false;
            out[i] = static_cast<int>(v);
        }
        return true;
    };
    int v[2] = {0, 0};
    if (kind == "move") {
        if (!numbers(0, 2, v)) {
            *reason = "move takes X Y";
            return false;
        }
        event->kind = EventKind::Move;
        event->a = v[0];
        event->b = v[1];
        return true;
    }
    if (kind == "down" || kind == "up" || kind == "click") {
        event->kind = kind == "down" ? EventKind::Down : kind == "up" ? EventKind::Up : EventKind::Click;
        event->a = args.empty() ? 0 : ParseButton(args[0]);
        // The button may stand alone or be followed by both coordinates. "down left" and "down
        // left 10 20" pass, "down left 10" does not.
        if (event->a == 0 || !(args.size() == 1 || numbers(1, 2, v))) {
            *reason = kind + " takes left, right or middle and an optional X Y";
            return false;
        }
        event->hasPoint = args.size() == 3;
        event->b = v[0];
        event->c = v[1];
        return true;
    }
    if (kind == "wheel") {
        if (!numbers(0, 1, v) || v[0] == 0) {
            *reason = "wheel takes a non-zero number of steps";
            return false;
        }
        event->kind = EventKind::Wheel;
        event->a = v[0];
        return true;
    }
    if (kind == "key" || kind == "keypress") {
        // "keypress a" is the short form of "key press a": the action is preset and the key is the
        // first word instead of the second.
        std::string which = "press";
        size_t keyIndex = 0;
        if (kind == "key") {
            if (args.empty()) {
                *reason = "key takes down, up or press and a key";
                return false;
            }
            which = Lower(args[0]);
            keyIndex = 1;
        }
        if (args.size() != keyIndex + 1 || (which != "down" && which != "up" && which != "press")) {
            *reason = "key takes down, up or press and a key";
            return false;
        }
        event->a = ParseKey(args[keyIndex]);
        if (event->a == 0) {
            *reason = "unknown key '" + args[keyIndex] + "'";
            return false;
        }
        event->kind = which == "down" ? EventKind::KeyDown : which == "up" ? EventKind::KeyUp : EventKind::KeyPress;
        return true;
    }
    static const std::map<std::string, EventKind> plain = {
        {"close", EventKind::Close}, {"minimize", EventKind::Minimize}, {"maximize", EventKind::Maximize},
        {"restore", EventKind::Restore}, {"expose", EventKind::Expose}};
    // These kinds take no arguments. "close now" falls through to the unknown event error at the
    // end.
    if (plain.count(kind) != 0 && args.empty()) {
        event->kind = plain.at(kind);
        return true;
    }
    if (kind == "focus" && args.size() == 1 && (Lower(args[0]) == "in" || Lower(args[0]) == "out")) {
        event->kind = Lower(args[0]) == "in" ? EventKind::FocusIn : EventKind::FocusOut;
        return true;
    }
    *reason = "unknown event '" + kind + "'";
    return false;
}

bool ParseScript(const std::string& text, std::vector<ScriptEvent>* events, std::string* error)
{
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank lines and comments are counted too, so the number in an error is the line's place
        // in the script.
        ++number;
        // Scripts are read in binary mode, so a file with CRLF line ends leaves a carriage return
        // here that would otherwise be typed at the end of a text event.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        ScriptEvent e;
        std::string reason;
        if (!ParseLine(line.substr(start), &e, &reason)) {
            if (error) *error = "line " + std::to_string(number) + ": " + reason;
            // Events from earlier lines are already in the list at this point, so a caller has to
            // discard it on failure.
            return false;
        }
        events->push_back(e);
    }
    // Delivered in frame order; lines of one frame keep their order.
    std::stable_sort(events->begin(), events->end(), [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    return true;
}

bool ParseShots(const std::string& list, std::vector<Shot>* shots, std::string* error)
{
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        const std::string item = list.substr(start, end - start);
        // Stepping past the comma also ends the loop: in "0:a,5:b" (7 characters) the last item
        // ends at 7, start becomes 8 and the condition fails. Empty items, as from a trailing
        // comma, are skipped.
        start = end + 1;
        if (item.empty()) {
            if (end == list.size()) break;
            continue;
        }
        // The first colon separates frame and path, so the path may contain more colons, but no
        // comma.
        const size_t colon = item.find(':');
        long frame = 0;
        if (colon == std::string::npos || !ParseNumber(item.substr(0, colon), &frame) || frame < 0 || colon + 1 >= item.size()) {
            if (error) *error = "'" + item + "' is not FRAME:PATH";
            return false;
        }
        shots->push_back(Shot{static_cast<unsigned>(frame), item.substr(colon + 1)});
    }
    return true;
}

// A run with a bad hook value would run without the limit or shots its caller counts on: it ends
// at once with 2. _Exit, not exit: the other threads of the run are still going and must not see
// the statics destroyed under them.
[[noreturn]] void EndBadRun()
{
    // _Exit does not flush the standard streams, so what they still hold is written here.
    std::fflush(nullptr);
    std::_Exit(2);
}

void ReadEnvironment()
{
    HookState& h = H();
    if (h.environmentRead) return;
    // Set before the reading, so that the environment is applied once. The setters in
    // platform::test call this function first, so that a later first pump does not overwrite their
    // values.
    h.environmentRead = true;
    if (const char* frames = std::getenv("ZANTORIE_TEST_FRAMES"); frames != nullptr && frames[0] != '\0') {
        long n = 0;
        if (ParseNumber(frames, &n) && n > 0) {
            h.frameLimit = static_cast<unsigned>(n);
        } else {
            std::fprintf(stderr, "ZANTORIE_TEST_FRAMES: '%s' is not a number of frames\n", frames);
            EndBadRun();
        }
    }
    if (const char* path = std::getenv("ZANTORIE_TEST_INPUT")) {
        std::ifstream file(path, std::ios::binary);
        std::stringstream content;
        content << file.rdbuf();
        std::string error;
        if (!file) {
            // A script that cannot be read or parsed is reported and the run continues without
            // scripted input, whereas a bad frame limit, cost file or shot list ends it.
            std::fprintf(stderr, "ZANTORIE_TEST_INPUT: cannot read %s\n", path);
        } else if (!ParseScript(content.str(), &h.script, &error)) {
            std::fprintf(stderr, "ZANTORIE_TEST_INPUT: %s: %s\n", path, error.c_str());
            // The lines before the faulty one were already added; without this half a script would
            // run.
            h.script.clear();
        }
    }
    if (const char* path = std::getenv("ZANTORIE_TEST_FRAME_COSTS"); path != nullptr && path[0] != '\0') {
        h.costs = std::fopen(path, "w");
        if (h.costs == nullptr) {
            std::fprintf(stderr, "ZANTORIE_TEST_FRAME_COSTS: cannot write %s\n", path);
            EndBadRun();
        }
        // Line buffering hands each finished frame's line to the system at once, so the lines
        // written so far survive an abrupt end of the process.
        setvbuf(h.costs, nullptr, _IOLBF, 0);
    }
    if (const char* shots = std::getenv("ZANTORIE_TEST_SHOTS")) {
        std::string error;
        if (!ParseShots(shots, &h.shots, &error)) {
            std::fprintf(stderr, "ZANTORIE_TEST_SHOTS: %s\n", error.c_str());
            EndBadRun();
        }
    }
}

long long ClockUs(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    // 2 seconds and 500000 nanoseconds give 2000500.
    return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

// One line per frame that ended: its number, the process's CPU time and the wall time it took (µs),
// and the wall clock (µs since the epoch) at its end.
void WriteFrameCost(HookState& h, unsigned endedFrame)
{
    const long long cpu = ClockUs(CLOCK_PROCESS_CPUTIME_ID), wall = ClockUs(CLOCK_MONOTONIC);
    // The first pump ends no frame; it only stores the starting values. After that each line holds
    // differences: a CPU clock of 5000 at one pump and 9000 at the next writes 4000.
    if (endedFrame > 0)
        std::fprintf(h.costs, "%u %lld %lld %lld\n", endedFrame, cpu - h.lastCpuUs, wall - h.lastWallUs, ClockUs(CLOCK_REALTIME));
    h.lastCpuUs = cpu;
    h.lastWallUs = wall;
}

void WriteShot(HWND window, Shot& shot)
{
    // Marked before the attempt, so a shot that fails is reported once and WriteRemainingShots
    // does not try it again.
    shot.written = true;
    if (!platform::SaveWindowFramebufferBmp(window, shot.path.c_str())) {
        std::fprintf(stderr, "ZANTORIE_TEST_SHOTS: cannot write %s\n", shot.path.c_str());
    }
}

void Deliver(HWND window, const ScriptEvent& e)
{
    POINT cursor{0, 0};
    GetCursorPos(&cursor);
    // The cursor is read in screen coordinates and turned into the window's own, the form in which
    // script points are given.
    ScreenToClient(window, &cursor);
    const int x = e.hasPoint ? e.b : cursor.x;
    const int y = e.hasPoint ? e.c : cursor.y;
    switch (e.kind) {
    case EventKind::Move: InputPointerMove(window, e.a, e.b); break;
    case EventKind::Down: InputButton(window, e.a, true, 1, x, y); break;
    case EventKind::Up: InputButton(window, e.a, false, 1, x, y); break;
    case EventKind::Click:
        InputButton(window, e.a, true, 1, x, y);
        InputButton(window, e.a, false, 1, x, y);
        break;
    case EventKind::Wheel: InputWheel(window, e.a); break;
    case EventKind::KeyDown: InputKey(window, e.a, false, true, false); break;
    case EventKind::KeyUp: InputKey(window, e.a, false, false, false); break;
    case EventKind::KeyPress:
        InputKey(window, e.a, false, true, false);
        InputKey(window, e.a, false, false, false);
        break;
    case EventKind::Text: InputText(window, e.text.c_str()); break;
    case EventKind::Close: InputClose(window); break;
    case EventKind::FocusIn: InputFocus(window, true, true); break;
    case EventKind::FocusOut: InputFocus(window, false, true); break;
    case EventKind::Minimize: InputMinimize(window); break;
    case EventKind::Maximize: InputMaximize(window); break;
    case EventKind::Restore: InputRestore(window); break;
    case EventKind::Expose: InputExpose(window); break;
    }
}

// Appends the lowest byte first, whatever the host's byte order: 54 in four bytes becomes 36 00 00
// 00 in hex.
void WriteLE(std::vector<unsigned char>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

}  // namespace

// Starts a new frame of the run. PeekMessageA calls it without StateLock on the video thread; what
// is due is gathered under the lock and carried out after it is released. Shots come before close
// and input, so that they show the frame that ended and not the effect of the new one's events.
void BeginPump()
{
    HWND main = nullptr;
    std::vector<Shot*> shots;
    std::vector<ScriptEvent> events;
    bool close = false;
    platform::ForcedCloseHandler handler = nullptr;
    void* context = nullptr;
    unsigned frame = 0;
    {
        Guard g(StateLock());
        ReadEnvironment();
        HookState& h = H();
        frame = ++h.frame;
        if (h.costs != nullptr) WriteFrameCost(h, frame - 1);
        if (const Window* w = MainWindow()) main = w->handle;
        for (Shot& s : h.shots) {
            // A shot for frame 5 is taken at the start of pump 6, when everything frame 5 drew is
            // in the framebuffer.
            if (!s.written && s.frame + 1 == frame) shots.push_back(&s);
        }
        // With a limit of 3 the close comes at the start of pump 4, after three whole frames.
        // limitReached keeps it to a single request.
        if (h.frameLimit != 0 && frame == h.frameLimit + 1 && !h.limitReached) {
            h.limitReached = true;
            close = true;
            const auto it = h.closeHandlers.find(GetCurrentThreadId());
            if (it != h.closeHandlers.end()) {
                handler = it->second.first;
                context = it->second.second;
            }
        }
        while (h.next < h.script.size() && h.script[h.next].frame <= frame) {
            // Events of frames already past are skipped, not delivered late. A script loaded
            // during frame 10 drops its line for frame 4.
            if (h.script[h.next].frame == frame) events.push_back(h.script[h.next]);
            ++h.next;
        }
    }
    if (main != nullptr) {
        // Without a main window a shot stays unwritten, and WriteRemainingShots can still save it.
        for (Shot* s : shots) WriteShot(main, *s);
    }
    if (close) {
        if (handler != nullptr) {
            // A registered handler takes the place of WM_CLOSE and runs without StateLock held.
            handler(context);
        } else if (main != nullptr) {
            // The active window comes first, so that a dialog in front of the main window gets the
            // close. It is posted, so it arrives through the normal message loop.
            HWND target = ActiveWindow();
            PostMessageA(target != nullptr ? target : main, WM_CLOSE, 0, 0);
        }
    }
    if (main != nullptr) {
        for (const ScriptEvent& e : events) Deliver(main, e);
    }
}

// Saves each shot not attempted yet, whatever its frame number, so such a shot shows what the
// window holds at the time of this call.
void WriteRemainingShots(HWND window)
{
    std::vector<Shot*> shots;
    {
        Guard g(StateLock());
        for (Shot& s : H().shots) {
            if (!s.written) shots.push_back(&s);
        }
    }
    for (Shot* s : shots) WriteShot(window, *s);
}

}  // namespace platform::user

using namespace platform::user;

namespace platform {

// Has to be called on the thread that pumps messages, since the handler is stored under the
// caller's thread id. A null handler removes the entry.
void SetForcedCloseHandler(ForcedCloseHandler handler, void* context)
{
    Guard g(StateLock());
    if (handler) {
        H().closeHandlers[GetCurrentThreadId()] = {handler, context};
    } else {
        H().closeHandlers.erase(GetCurrentThreadId());
    }
}

bool SaveWindowFramebufferBmp(HWND window, const char* hostPath)
{
    if (hostPath == nullptr) return false;
    // The whole file is built in memory while the framebuffer is locked and written after the lock
    // is released, so slow storage does not hold up drawing.
    std::vector<unsigned char> file;
    {
        ScopedWindowFramebuffer fb(window);
        if (!fb.IsLocked()) return false;
        const WindowFramebuffer& f = fb.Get();
        // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes
        // 16, a width of 4 needs 12 and takes 12.
        const std::uint32_t rowBytes = (static_cast<std::uint32_t>(f.width) * 3 + 3) & ~3u;
        const std::uint32_t imageBytes = rowBytes * static_cast<std::uint32_t>(f.height);
        file.reserve(54 + imageBytes);
        file.push_back('B');
        file.push_back('M');
        // 54 is the 14-byte file header plus the 40-byte info header; the pixels start right after
        // them.
        WriteLE(file, 54 + imageBytes, 4);
        WriteLE(file, 0, 4);
        WriteLE(file, 54, 4);
        WriteLE(file, 40, 4);
        WriteLE(file, static_cast<std::uint32_t>(f.width), 4);
        WriteLE(file, static_cast<std::uint32_t>(f.height), 4);  // bottom-up
        WriteLE(file, 1, 2);
        WriteLE(file, 24, 2);
        WriteLE(file, 0, 4);  // BI_RGB
        WriteLE(file, imageBytes, 4);
        WriteLE(file, 2835, 4);
        WriteLE(file, 2835, 4);
        WriteLE(file, 0, 4);
        WriteLE(file, 0, 4);
        // A positive height in the header means that the bottom row comes first. The pitch is in
        // bytes, hence the cast before the row offset is added.
        for (int y = f.height - 1; y >= 0; --y) {
            const std::uint32_t* row = reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const char*>(f.pixels) + static_cast<size_t>(y) * f.pitch);
            for (int x = 0; x < f.width; ++x) {
                // The file wants blue, green, red: a pixel of 0x00112233 is written as 33 22 11.
                file.push_back(static_cast<unsigned char>(row[x]));
                file.push_back(static_cast<unsigned char>(row[x] >> 8));
                file.push_back(static_cast<unsigned char>(row[x] >> 16));
            }
            for (std::uint32_t pad = static_cast<std::uint32_t>(f.width) * 3; pad < rowBytes; ++pad) file.push_back(0);
        }
    }
    // Written beside and renamed, so that a reader never sees half a file.
    const std::string temporary = std::string(hostPath) + ".part";
    FILE* out = std::fopen(temporary.c_str(), "wb");
    if (out == nullptr) return false;
    const bool ok = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    // fclose comes first so that the file is closed in every case, and its answer counts because
    // buffered data may fail to reach the disk only then. The rename happens only after a complete
    // write.
    if (std::fclose(out) != 0 || !ok || std::rename(temporary.c_str(), hostPath) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace platform

namespace platform::test {

unsigned GetFrameCount()
{
    Guard g(StateLock());
    return H().frame;
}

void InjectPointerMove(HWND window, int x, int y) { InputPointerMove(window, x, y); }
void InjectButton(HWND window, int button, bool down, int x, int y) { InputButton(window, button, down, 1, x, y); }
void InjectWheel(HWND window, int steps) { InputWheel(window, steps); }
void InjectKey(HWND window, int virtualKey, bool down, bool repeat) { InputKey(window, virtualKey, false, down, repeat); }
void InjectText(HWND window, const char* utf8) { InputText(window, utf8); }
void InjectCloseButton(HWND window) { InputClose(window); }
void InjectFocus(HWND window, bool gained) { InputFocus(window, gained, true); }
void InjectExpose(HWND window) { InputExpose(window); }
void InjectMinimize(HWND window) { InputMinimize(window); }
void InjectMaximize(HWND window) { InputMaximize(window); }
void InjectRestore(HWND window) { InputRestore(window); }

bool LoadInputScript(const std::string& text, std::string* error)
{
    std::vector<ScriptEvent> events;
    // Parsed into a local list first, so a faulty script leaves the one in force untouched.
    if (!ParseScript(text, &events, error)) return false;
    Guard g(StateLock());
    ReadEnvironment();
    H().script = std::move(events);
    // Starts from the first event again, but frame numbers still count from the beginning of the
    // run, not from this call.
    H().next = 0;
    return true;
}

bool SetShots(const std::string& list, std::string* error)
{
    std::vector<Shot> shots;
    if (!ParseShots(list, &shots, error)) return false;
    Guard g(StateLock());
    // Must come before the assignment: the first reading of the environment could otherwise add
    // its own shots to these later.
    ReadEnvironment();
    H().shots = std::move(shots);
    return true;
}

// The limit counts from the start of the run, and 0 removes it. BeginPump tests for exactly one
// pump past the limit, so the value must not be below the current frame count: at frame 10 a limit
// of 10 closes at the next pump.
void SetFrameLimit(unsigned frames)
{
    Guard g(StateLock());
    ReadEnvironment();
    H().frameLimit = frames;
    H().limitReached = false;
}

}  // namespace platform::test

namespace platform::user {
namespace {

// Atomic because SetShownPixelsKept stores it without taking StateLock.
std::atomic<bool> g_shownKeptOff{false};

// Without a display nothing shows what SDL was handed: a copy of it is kept for ReadShownPixels.
bool KeepingShown()
{
    if (g_shownKeptOff.load()) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    // These two SDL drivers have no visible output. Before SDL's video part is started there is no
    // driver name, and the answer is false.
    return driver != nullptr && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

// Converts the part r of the surface into 32-bit pixels of the form 0x00RRGGBB. The rectangle must
// lie inside the surface, since only its start is computed here; both pitches are in bytes, and to
// points at the place for the rectangle's first pixel.
bool ReadSurface(SDL_Surface* surface, const SDL_Rect& r, std::uint32_t* to, int toPitch)
{
    const auto* from = static_cast<const std::uint8_t*>(surface->pixels) + static_cast<size_t>(r.y) * surface->pitch +
                       static_cast<size_t>(r.x) * surface->format->BytesPerPixel;
    return SDL_ConvertPixels(r.w, r.h, surface->format->format, from, surface->pitch, SDL_PIXELFORMAT_RGB888, to, toPitch) == 0;
}

}  // namespace

void NoteShown(HWND window, SDL_Surface* surface, bool all, const SDL_Rect* rects, int count)
{
    Guard g(StateLock());  // the framebuffer's mutex is held: the order allows it
    Window* w = FindWindow(window);
    if (w == nullptr) return;
    if (!KeepingShown()) {
        // Swapping with an empty vector gives the memory back, which clear would not do.
        std::vector<std::uint32_t>().swap(w->shown);
        return;
    }
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    // The first copy and a changed size need the whole surface. After that only the rectangles
    // just presented are read, so the copy keeps the older pixels elsewhere, as a screen would.
    if (all || w->shownWidth != surface->w || w->shownHeight != surface->h || w->shown.empty()) {
        w->shownWidth = surface->w;
        w->shownHeight = surface->h;
        w->shown.assign(static_cast<size_t>(surface->w) * surface->h, 0);
        ReadSurface(surface, SDL_Rect{0, 0, surface->w, surface->h}, w->shown.data(), surface->w * 4);
    } else {
        for (int i = 0; i < count; ++i) {
            SDL_Rect r = rects[i];
            if (r.w <= 0 || r.h <= 0) continue;
            // The rectangle goes to the same position in the copy: with a width of 640, a
            // rectangle at (10, 2) starts at pixel 2 * 640 + 10 = 1290.
            ReadSurface(surface, r, w->shown.data() + static_cast<size_t>(r.y) * w->shownWidth + r.x, w->shownWidth * 4);
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
}

}  // namespace platform::user

// Switching it off frees nothing yet: the next NoteShown drops a window's copy, and until then
// ReadShownPixels ignores it.
void platform::test::SetShownPixelsKept(bool kept) { g_shownKeptOff.store(!kept); }

bool platform::test::ReadShownPixels(HWND window, std::vector<std::uint32_t>* pixels, int* width, int* height)
{
    // The shared pointer keeps the framebuffer alive between the two locked parts.
    std::shared_ptr<Framebuffer> fb;
    {
        Guard g(StateLock());
        const Window* w = FindWindow(window);
        if (w == nullptr || w->sdl == nullptr || !OnVideoThread() || !w->framebuffer) return false;
        fb = w->framebuffer;
    }
    // The framebuffer's mutex has to be taken before StateLock, so the lookup lock was released
    // first. In that gap the window may have gone or received another framebuffer, which is why
    // both are checked again below.
    std::lock_guard<std::recursive_mutex> lock(fb->mutex);
    Guard g(StateLock());
    Window* w = FindWindow(window);
    if (w == nullptr || w->sdl == nullptr || w->framebuffer != fb) return false;
    if (KeepingShown() && !w->shown.empty()) {
        *pixels = w->shown;
        *width = w->shownWidth;
        *height = w->shownHeight;
        return true;
    }
    // Nothing presented yet: what the surface holds.
    SDL_Surface* surface = TakeWindowSurface(*w, *fb);
    if (surface == nullptr) return false;
    pixels->assign(static_cast<size_t>(surface->w) * surface->h, 0);
    *width = surface->w;
    *height = surface->h;
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    const bool converted = ReadSurface(surface, SDL_Rect{0, 0, surface->w, surface->h}, pixels->data(), surface->w * 4);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return converted;
}

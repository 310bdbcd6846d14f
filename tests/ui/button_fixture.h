// Buttons for tests: a five-row state image (one colour a state) and a listener that records the
// events it hears.
#pragma once

#include <string>
#include <vector>

#include "screen_fixture.h"
#include "ui/button.h"

namespace testing_support {

inline const std::vector<DWORD> kStateColours = {
    Rgb(60, 60, 160),   // normal
    Rgb(90, 90, 230),   // hover
    Rgb(200, 60, 40),   // pressed
    Rgb(240, 120, 40),  // pressed-hover (the plain button's fourth row)
    Rgb(110, 110, 110), // disabled
};
constexpr int kCellWidth = 40;
constexpr int kCellHeight = 20;

// The state image of the test buttons: 40 x 20 cells, one row a state.
inline bool MakeStateImage(CSurface& image) { return MakeRows(image, kCellWidth, kCellHeight, kStateColours); }

class CRecorder : public IButtonListener {
public:
    void OnPress(CButton* b) override { _Add("press", b); }
    void OnRelease(CButton* b) override { _Add("release", b); }
    void OnHover(CButton* b) override { _Add("hover", b); }

    // The events since the last call, joined by spaces ("" for none).
    std::string Take()
    {
        std::string out;
        for (const std::string& e : m_Events) out += (out.empty() ? "" : " ") + e;
        m_Events.clear();
        return out;
    }
    CButton* Last() const { return m_Last; }

private:
    void _Add(const char* event, CButton* b)
    {
        m_Events.emplace_back(event);
        m_Last = b;
    }

    std::vector<std::string> m_Events;
    CButton* m_Last = nullptr;
};

}  // namespace testing_support

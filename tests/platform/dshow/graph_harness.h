// A renderer that records what it is handed, and a graph built as the texture movie builds it.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/com/com.h"
#include "platform/dshow/dshow.h"
#include "platform/kernel/time.h"
#include "tests/platform/dshow/movie_fixtures.h"
#include "tests/support/wait_until.h"

namespace movie_fixtures {

inline constexpr CLSID kRecorderClass = {0x1D9E4F00, 0x1111, 0x2222, {0x33, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66}};

class CRecordingRenderer : public CBaseVideoRenderer {
public:
    explicit CRecordingRenderer(HRESULT* result, bool acceptsRgb24 = true)
        : CBaseVideoRenderer(kRecorderClass, nullptr, nullptr, result), m_AcceptsRgb24(acceptsRgb24)
    {
    }

    HRESULT CheckMediaType(const CMediaType* type) override
    {
        const bool rgb24 = *type->Type() == MEDIATYPE_Video && *type->FormatType() == FORMAT_VideoInfo &&
                           *type->Subtype() == MEDIASUBTYPE_RGB24;
        return rgb24 && m_AcceptsRgb24 ? S_OK : E_FAIL;
    }
    HRESULT SetMediaType(const CMediaType* type) override
    {
        const auto* header = reinterpret_cast<const VIDEOINFOHEADER*>(type->Format());
        std::lock_guard<std::mutex> lock(m_Lock);
        header_ = *header;
        return S_OK;
    }
    HRESULT DoRenderSample(IMediaSample* sample) override
    {
        BYTE* data = nullptr;
        sample->GetPointer(&data);
        REFERENCE_TIME start = 0, end = 0;
        sample->GetTime(&start, &end);
        std::lock_guard<std::mutex> lock(m_Lock);
        last_.assign(data, data + sample->GetActualDataLength());
        lastStart_ = start;
        lastEnd_ = end;
        starts_.push_back(start);
        ++count;
        return S_OK;
    }

    VIDEOINFOHEADER Header()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return header_;
    }
    std::vector<BYTE> Last()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return last_;
    }
    REFERENCE_TIME LastStart()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return lastStart_;
    }
    REFERENCE_TIME LastEnd()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return lastEnd_;
    }
    std::vector<REFERENCE_TIME> Starts()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return starts_;
    }
    // The red byte of the last picture's first pixel in memory: the picture's number for the
    // lossless pattern (the first row in memory is the bottom of the picture).
    int LastPictureNumber()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return last_.size() >= 3 ? last_[2] : -1;
    }

    std::atomic<int> count{0};

private:
    bool m_AcceptsRgb24;
    std::mutex m_Lock;
    VIDEOINFOHEADER header_{};
    std::vector<BYTE> last_;
    REFERENCE_TIME lastStart_ = -1, lastEnd_ = -1;
    std::vector<REFERENCE_TIME> starts_;
};

// COM, the layer's classes and the hand-moved clock for every graph test.
class GraphTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        platform::RegisterDirectShow();
        g_Milliseconds = 1000;
        platform::SetTestClock(&TestClock);
        m_Folder = TestFolder();
    }
    void TearDown() override
    {
        Close();
        platform::SetTestClock(nullptr);
        CoUninitialize();
    }

    // Builds the graph as the texture movie does: renderer "TextureRenderer", source "SOURCE", its
    // pin "Output" rendered. Answers Render's result (or the first failure before it).
    HRESULT Build(const std::string& hostPath, bool acceptsRgb24 = true)
    {
        Close();
        HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                      reinterpret_cast<void**>(&graph));
        if (FAILED(hr)) return hr;
        HRESULT made = E_FAIL;
        renderer = new CRecordingRenderer(&made, acceptsRgb24);
        if (FAILED(made)) return made;
        if (FAILED(hr = graph->AddFilter(renderer, L"TextureRenderer"))) return hr;
        if (FAILED(hr = graph->AddSourceFilter(WideName(hostPath).c_str(), L"SOURCE", &source))) return hr;
        IPin* output = nullptr;
        if (FAILED(hr = source->FindPin(L"Output", &output))) return hr;
        hr = graph->Render(output);
        output->Release();
        graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
        graph->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&position));
        graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events));
        return hr;
    }

    void Close()
    {
        for (IUnknown** p : {reinterpret_cast<IUnknown**>(&control), reinterpret_cast<IUnknown**>(&position),
                             reinterpret_cast<IUnknown**>(&events), reinterpret_cast<IUnknown**>(&source),
                             reinterpret_cast<IUnknown**>(&graph)}) {
            if (*p != nullptr) (*p)->Release();
            *p = nullptr;
        }
        if (renderer != nullptr) renderer->Release();
        renderer = nullptr;
    }

    std::string Movie(const std::string& name, const MovieSpec& spec) { return MakeMovie(m_Folder + "/" + name, spec); }

    static void Advance(int milliseconds) { g_Milliseconds += static_cast<DWORD>(milliseconds); }

    REFTIME Position()
    {
        REFTIME t = -1;
        EXPECT_EQ(position->get_CurrentPosition(&t), S_OK);
        return t;
    }

    // Waits until the renderer has been handed picture `number` (lossless pattern).
    bool WaitForPicture(int number)
    {
        return testing_support::WaitUntil([&] { return renderer->LastPictureNumber() == number; });
    }

    std::string m_Folder;
    IGraphBuilder* graph = nullptr;
    IMediaControl* control = nullptr;
    IMediaPosition* position = nullptr;
    IMediaEvent* events = nullptr;
    IBaseFilter* source = nullptr;
    CRecordingRenderer* renderer = nullptr;
};

inline constexpr REFERENCE_TIME kSecond = 10000000;

// The start of picture n at 30 a second, as the file's time stamps give it.
inline REFERENCE_TIME PictureStart(int n) { return (n * kSecond + 15) / 30; }

}  // namespace movie_fixtures

// The resolution pages as a property frame shows them, made by the server
// DLL and given a pin of a capture filter over a scripted camera: the size
// labels, the one-still rule of the two-resolution page, Apply setting the
// camera's indices (and the pin's offered size), a refused size reported,
// and the page's caption and texts in the frame's language (German here:
// the texts are chosen once per process).
#include <dshow.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dshow/fakes/stub_camera.h"
#include "dshow/pages/size_page_rules.h"
#include "dshow/server/filter_templates.h"
#include "tests/wine/page_host.h"

namespace {

using namespace vandrel;
using vandrel::testing::PageHost;
using vandrel::testing::ScriptedFilter;
using vandrel::testing::SimulatedFilter;

constexpr LCID kGerman = 0x0407;

// A camera of a given resolution list whose first `stillCount` entries are
// its still resolutions; it refuses a preview change while started, as the
// library does, and a still index beyond the still count.
class SizeCamera final : public dshow::test::StubCamera {
  public:
    SizeCamera(std::vector<SIZE> sizes, int stillCount, uint32_t previewIndex = 0)
        : sizes_(std::move(sizes)), stillCount_(stillCount), eSize(previewIndex) {}

    // The output is cleared first, so whether it was set afterwards decides the result: an unknown
    // id leaves null and E_NOINTERFACE.
    HRESULT QueryInterface(const Iid& iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid == kIidIStillImage) *out = static_cast<IStillImage*>(this);
        if (iid == kIidIInternal) *out = static_cast<IInternal*>(this);
        return *out ? S_OK : E_NOINTERFACE;
    }
    // The count travels in the HRESULT itself: two sizes return 2, a success code. The still
    // count, frame rate and bit depth below are returned in the same way.
    HRESULT get_ResolutionNumber() override { return static_cast<HRESULT>(sizes_.size()); }
    HRESULT get_Resolution(uint32_t index, uint32_t* w, uint32_t* h) override {
        if (index >= sizes_.size()) return E_INVALIDARG;
        if (w) *w = static_cast<uint32_t>(sizes_[index].cx);
        if (h) *h = static_cast<uint32_t>(sizes_[index].cy);
        return S_OK;
    }
    HRESULT get_eSize(uint32_t* index) override {
        *index = eSize;
        return S_OK;
    }
    // The call is counted before any check, so refused calls count too. A bad index gives
    // E_INVALIDARG even while started; a valid one then gives E_UNEXPECTED, including the index
    // already in force.
    HRESULT put_eSize(uint32_t index) override {
        ++putESizeCalls;
        if (index >= sizes_.size()) return E_INVALIDARG;
        if (started) return E_UNEXPECTED;
        eSize = index;
        return S_OK;
    }
    // The region is the whole frame of the current preview size, so it follows eSize.
    HRESULT get_Roi(uint32_t* x, uint32_t* y, uint32_t* w, uint32_t* h) override {
        if (x) *x = 0;
        if (y) *y = 0;
        return get_Resolution(eSize, w, h);
    }
    HRESULT get_StillResolutionNumber() override { return stillCount_; }
    // Stills share the preview list from its start: with three sizes and two stills, indices 0 and
    // 1 resolve to the first two sizes and index 2 is refused.
    HRESULT get_StillResolution(uint32_t index, uint32_t* w, uint32_t* h) override {
        return static_cast<int>(index) < stillCount_ ? get_Resolution(index, w, h) : E_INVALIDARG;
    }
    HRESULT get_eStillSize(uint32_t* index) override {
        if (stillCount_ <= 0) return E_INVALIDARG;
        *index = eStillSize;
        return S_OK;
    }
    // Unlike put_eSize this does not look at started, so the still size can change while the
    // camera runs.
    HRESULT put_eStillSize(uint32_t index) override {
        ++putEStillSizeCalls;
        if (static_cast<int>(index) >= stillCount_) return E_INVALIDARG;
        eStillSize = index;
        return S_OK;
    }
    HRESULT get_StillSize(uint32_t* w, uint32_t* h) override {
        return get_Resolution(eStillSize, w, h);
    }
    HRESULT get_MaxFrameRate(uint32_t) override { return 30; }
    HRESULT get_MonoMode() override { return 0; }
    HRESULT get_MaxBitDepth() override { return 8; }
    HRESULT get_BitDepth(int32_t* high) override {
        *high = 0;
        return S_OK;
    }
    HRESULT put_VignetEnable(int32_t) override { return S_OK; }

    // Public so that tests can put the camera in a given state and read what a page wrote to it.
    bool started = false;
    uint32_t eSize = 0, eStillSize = 0;
    int putESizeCalls = 0, putEStillSizeCalls = 0;

  private:
    std::vector<SIZE> sizes_;
    int stillCount_;
};

// Holds one COM reference and releases it on leaving the scope. A pointer assigned straight to p,
// such as the result of Pin(), is released as well, so it has to come with a reference of its own.
template <class T>
struct Com {
    T* p = nullptr;
    ~Com() {
        if (p) p->Release();
    }
    // Gives out the address for use as an output argument. Use it on an empty holder: a pointer
    // already held would be overwritten without a release.
    T** operator&() { return &p; }
    T* operator->() const { return p; }
};

class SizePages : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    }
    // Runs after the test body's locals are gone, so the COM pointers they hold are released
    // before COM shuts down on this thread.
    void TearDown() override { CoUninitialize(); }

    // The page of `pageClass` on the pin `pinName` of a filter over `camera`,
    // activated in German.
    void Open(PageHost& host, ScriptedFilter& filter, const char* pageClass,
              const wchar_t* pinName) {
        // The filter must be open before its pins are asked for, and the locale is set before the
        // page is connected and activated. A failed ASSERT here leaves just this helper, which is
        // why callers wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(filter.Open());
        ASSERT_EQ(host.Create(pageClass), S_OK) << pageClass;
        Com<IPin> pin;
        pin.p = filter.Pin(pinName);
        ASSERT_TRUE(pin.p);
        host.Site().locale = kGerman;
        ASSERT_EQ(host.Connect(pin.p), S_OK);
        ASSERT_EQ(host.Activate(), S_OK);
        ASSERT_TRUE(host.Dialog());
    }
};

const std::vector<SIZE> kTwo{{64, 48}, {32, 24}};

// Buttons 1034 and 1035 choose the preview size, 1038 and 1039 the still size. Picking the second
// preview enables the second still; going back to the first preview disables it again and moves
// the selection to the first still.
TEST_F(SizePages, TwoResolutionsAndOneStillOfferTheSecondStillOnlyWithTheSecondPreview) {
    SizeCamera camera(kTwo, 1);
    ScriptedFilter filter(camera);
    PageHost host;
    ASSERT_NO_FATAL_FAILURE(Open(host, filter, "CSize22PropertyPage", L"~Still"));

    for (int id : {1034, 1038}) EXPECT_EQ(host.Text(id), L"64 * 48") << id;
    for (int id : {1035, 1039}) EXPECT_EQ(host.Text(id), L"32 * 24") << id;
    EXPECT_TRUE(host.Checked(1034));
    EXPECT_TRUE(host.Checked(1038));
    EXPECT_FALSE(host.Enabled(1039));

    host.Click(1035);
    EXPECT_TRUE(host.Enabled(1039));
    host.Click(1039);
    EXPECT_TRUE(host.Checked(1039));
    host.Click(1034);
    EXPECT_FALSE(host.Checked(1039));
    EXPECT_TRUE(host.Checked(1038));
    EXPECT_FALSE(host.Enabled(1039));
    EXPECT_EQ(camera.putESizeCalls + camera.putEStillSizeCalls, 0)
        << "nothing reaches the camera before Apply";

    // The second preview is chosen but the still selection remains on the first, so Apply has to
    // write 1 and 0, two different indices.
    host.Click(1035);
    EXPECT_EQ(host.Apply(), S_OK);
    EXPECT_EQ(camera.eSize, 1u);
    EXPECT_EQ(camera.eStillSize, 0u);
    host.Screenshot("size22_page.bmp");
}

TEST_F(SizePages, OpenedAtTheSecondPreviewTheTwoResolutionPageSelectsTheFirstStill) {
    // The last argument starts the camera at preview index 1 while its still index is 0. The
    // second still is therefore enabled from the start but not selected.
    SizeCamera camera(kTwo, 1, 1);
    ScriptedFilter filter(camera);
    PageHost host;
    ASSERT_NO_FATAL_FAILURE(Open(host, filter, "CSize22PropertyPage", L"Preview"));
    EXPECT_TRUE(host.Checked(1035));
    EXPECT_TRUE(host.Checked(1038));
    EXPECT_FALSE(host.Checked(1039));
    EXPECT_TRUE(host.Enabled(1039));
}

TEST_F(SizePages, ApplyChangesThePinsOfferedSize) {
    SizeCamera camera(kTwo, 0);
    ScriptedFilter filter(camera);
    PageHost host;
    ASSERT_NO_FATAL_FAILURE(Open(host, filter, "CSize20PropertyPage", L"Preview"));
    EXPECT_EQ(host.Apply(), S_OK) << "no change";
    EXPECT_EQ(camera.putESizeCalls, 1) << "the current index is set again";
    host.Click(1035);
    EXPECT_EQ(camera.eSize, 0u) << "nothing before Apply";
    ASSERT_EQ(host.Apply(), S_OK);
    EXPECT_EQ(camera.eSize, 1u);

    // The pin is asked for its format after Apply, to show that the new size reached what it
    // offers and not just the camera's index: width 32 belongs to the second entry of kTwo.
    Com<IPin> pin;
    pin.p = filter.Pin(L"Preview");
    Com<IAMStreamConfig> config;
    ASSERT_EQ(pin->QueryInterface(IID_IAMStreamConfig, reinterpret_cast<void**>(&config)), S_OK);
    AM_MEDIA_TYPE* type = nullptr;
    ASSERT_EQ(config->GetFormat(&type), S_OK);
    // The format block may be read as a VIDEOINFOHEADER just when formattype says so, hence the
    // fatal check before the cast.
    ASSERT_TRUE(type->formattype == FORMAT_VideoInfo);
    EXPECT_EQ(reinterpret_cast<VIDEOINFOHEADER*>(type->pbFormat)->bmiHeader.biWidth, 32);
    // The format block is an allocation of its own and has to be freed before the structure that
    // points to it.
    if (type->pbFormat) CoTaskMemFree(type->pbFormat);
    CoTaskMemFree(type);
}

TEST_F(SizePages, ARefusedSizeIsReported) {
    // Three preview sizes but two stills, so the third still button leads to an index the camera
    // refuses.
    SizeCamera camera({{64, 48}, {32, 24}, {16, 12}}, 2);
    ScriptedFilter filter(camera);
    PageHost host;
    ASSERT_NO_FATAL_FAILURE(Open(host, filter, "CSize33PropertyPage", L"~Still"));
    // Set after the page has opened, so that opening and connecting meet a camera at rest.
    camera.started = true;  // the graph runs
    host.Click(1036);
    host.Click(1039);
    // The refused preview does not keep the still size from being written: Apply does both and
    // still returns the preview's error.
    EXPECT_EQ(host.Apply(), E_UNEXPECTED) << "the preview size stays";
    EXPECT_EQ(camera.eSize, 0u);
    EXPECT_EQ(camera.eStillSize, 1u) << "the still size takes effect at once";
    // Choosing the size in force is no failure, even while the camera runs.
    host.Click(1034);
    // This camera would refuse put_eSize(0) while started, so success here has to come from how
    // the page's side handles an unchanged size.
    EXPECT_EQ(host.Apply(), S_OK);
    // A still beyond the still count is refused.
    host.Click(1042);
    EXPECT_EQ(host.Apply(), E_INVALIDARG);
    EXPECT_EQ(camera.eStillSize, 1u);
}

// A renderer that needs no window, used to give the preview pin something to connect to.
const CLSID kNullRenderer = {
    0xC1F400A4, 0x3F08, 0x11D3, {0x9F, 0x0B, 0x00, 0x60, 0x08, 0x03, 0x9E, 0x37}};

// The camera is not started here and index 1 is valid, so SizeCamera itself would accept the
// change. The refusal comes from the connected pin, and the camera's index has to stay at 0.
TEST_F(SizePages, APreviewSizeAgainstAConnectedPinIsReported) {
    SizeCamera camera(kTwo, 0);
    ScriptedFilter filter(camera);
    ASSERT_TRUE(filter.Open());
    Com<IGraphBuilder> graph;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void**>(&graph)),
              S_OK);
    Com<IBaseFilter> renderer;
    ASSERT_EQ(CoCreateInstance(kNullRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                               reinterpret_cast<void**>(&renderer)),
              S_OK);
    // Both filters have to be in the graph before their pins can be connected. The null media type
    // in ConnectDirect leaves the pins to agree on one.
    ASSERT_EQ(graph->AddFilter(renderer.p, nullptr), S_OK);
    ASSERT_EQ(graph->AddFilter(filter.BaseFilter(), L"Capture"), S_OK);
    Com<IEnumPins> inputs;
    ASSERT_EQ(renderer->EnumPins(&inputs), S_OK);
    Com<IPin> input, preview;
    ASSERT_EQ(inputs->Next(1, &input, nullptr), S_OK);
    preview.p = filter.Pin(L"Preview");
    ASSERT_EQ(graph->ConnectDirect(preview.p, input.p, nullptr), S_OK);

    PageHost host;
    ASSERT_NO_FATAL_FAILURE(Open(host, filter, "CSize20PropertyPage", L"Preview"));
    host.Click(1035);
    EXPECT_EQ(host.Apply(), E_UNEXPECTED) << "the pin is connected at the first size";
    EXPECT_EQ(camera.eSize, 0u);
    host.Click(1034);
    EXPECT_EQ(host.Apply(), S_OK);

    // Disconnect ends just the side it is called on, so both pins need it. After that the capture
    // filter is taken out of the graph, while the objects behind it still exist.
    preview->Disconnect();
    input->Disconnect();
    graph->RemoveFilter(filter.BaseFilter());
}

TEST_F(SizePages, EveryPageLabelsItsButtonsWithTheSizes) {
    // One page class with a camera to match: the number of sizes, how many of them are stills, and
    // the ids of the last button in the preview and still columns.
    struct Case {
        const char* pageClass;
        int count, stills;
        int lastPreview, lastStill;  // 0: no still column
    };
    const Case cases[] = {
        {"CSize10PropertyPage", 1, 0, 1034, 0},
        {"CSize30PropertyPage", 3, 0, 1036, 0},
        {"CSize40PropertyPage", 4, 2, 1038, 0},
        {"CSize88PropertyPage", 8, 3, 1458, 1468},
    };
    for (const Case& c : cases) {
        std::vector<SIZE> sizes;
        // Sizes shrink by whole-number division, which gives distinct labels: of three the last is
        // 213 * 160, of eight 80 * 60. The camera starts at the last index, so the last preview
        // button has to be the checked one.
        for (int k = 0; k < c.count; ++k) sizes.push_back({640 / (k + 1), 480 / (k + 1)});
        SizeCamera camera(sizes, c.stills, static_cast<uint32_t>(c.count - 1));
        ScriptedFilter filter(camera);
        PageHost host;
        ASSERT_NO_FATAL_FAILURE(Open(host, filter, c.pageClass, L"Preview"));
        const std::wstring last =
            std::to_wstring(640 / c.count) + L" * " + std::to_wstring(480 / c.count);
        EXPECT_EQ(host.Text(c.lastPreview), last) << c.pageClass;
        EXPECT_TRUE(host.Checked(c.lastPreview)) << c.pageClass;
        // With eight sizes and three stills the last still button is labelled all the same,
        // although get_StillResolution(7) would fail. The labels of the still column thus cover
        // the full list, beyond the still count.
        if (c.lastStill) EXPECT_EQ(host.Text(c.lastStill), last) << c.pageClass;
        if (c.count == 8) host.Screenshot("size88_page.bmp");
    }
}

// The camera has two stills and the page sits on the still pin, yet no call to put_eStillSize may
// arrive, not even a refused one, since the counter would record it.
TEST_F(SizePages, TheFourResolutionPageSetsOnlyThePreviewEvenOnTheStillPin) {
    SizeCamera camera({{64, 48}, {32, 24}, {16, 12}, {8, 6}}, 2);
    ScriptedFilter filter(camera);
    PageHost host;
    ASSERT_NO_FATAL_FAILURE(Open(host, filter, "CSize40PropertyPage", L"~Still"));
    host.Click(1038);
    ASSERT_EQ(host.Apply(), S_OK);
    EXPECT_EQ(camera.eSize, 3u);
    EXPECT_EQ(camera.putEStillSizeCalls, 0);
}

TEST_F(SizePages, TheOneResolutionPageAlwaysAppliesTheFirst) {
    SizeCamera camera({{64, 48}}, 0);
    ScriptedFilter filter(camera);
    PageHost host;
    ASSERT_NO_FATAL_FAILURE(Open(host, filter, "CSize10PropertyPage", L"Preview"));
    // BM_SETCHECK changes the button without the notification a click sends. The page is left with
    // its one button unchecked, and Apply has to set index 0 regardless.
    SendMessageW(host.Control(1034), BM_SETCHECK, BST_UNCHECKED, 0);
    camera.eSize = 5;  // a camera that reports an index the page does not show
    ASSERT_EQ(host.Apply(), S_OK);
    EXPECT_EQ(camera.eSize, 0u);
}

TEST_F(SizePages, ThePageSpeaksTheFramesLanguage) {
    SizeCamera camera(kTwo, 1);
    ScriptedFilter filter(camera);
    PageHost host;
    ASSERT_NO_FATAL_FAILURE(Open(host, filter, "CSize22PropertyPage", L"~Still"));
    PROPPAGEINFO info{};
    ASSERT_EQ(host.Page()->GetPageInfo(&info), S_OK);
    EXPECT_STREQ(info.pszTitle, L"Gr\u00F6\u00DFe");
    EXPECT_GT(info.size.cx, 0);
    CoTaskMemFree(info.pszTitle);
    // The page may leave this string and the next null; CoTaskMemFree accepts null and does
    // nothing.
    CoTaskMemFree(info.pszDocString);
    CoTaskMemFree(info.pszHelpFile);

    // The group boxes have no id; find them by their translated texts.
    std::vector<std::wstring> texts;
    // The enumeration finishes before the call returns, so passing the address of the local vector
    // through the LPARAM is sound. Returning TRUE keeps it going to the next child; texts are cut
    // at 63 characters.
    EnumChildWindows(
        host.Dialog(),
        [](HWND child, LPARAM out) {
            wchar_t text[64] = {};
            GetWindowTextW(child, text, 64);
            reinterpret_cast<std::vector<std::wstring>*>(out)->push_back(text);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&texts));
    EXPECT_NE(std::find(texts.begin(), texts.end(), L"Vorschau"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), L"Aufnehmen"), texts.end());
}

// Covers connection without the helper Open: an object lacking the camera's interface is refused,
// and Apply fails before the host has connected the page. The filter itself is then accepted in
// place of a pin.
TEST_F(SizePages, ConnectionNeedsTheCameraInterfacesAndApplyASite) {
    SizeCamera camera(kTwo, 1);
    ScriptedFilter filter(camera);
    ASSERT_TRUE(filter.Open());
    PageHost host;
    ASSERT_EQ(host.Create("CSize22PropertyPage"), S_OK);
    // An object without the camera's interface: the site itself.
    vandrel::testing::PageSite other;
    ::IUnknown* object = &other;
    EXPECT_EQ(host.Page()->SetObjects(1, &object), E_NOINTERFACE);
    EXPECT_EQ(host.Page()->Apply(), E_UNEXPECTED) << "no site";

    // The filter has the camera's interface, but a still page needs the
    // still interface too, which the filter offers as well.
    EXPECT_EQ(host.Connect(filter.Filter()), S_OK);
    EXPECT_EQ(host.Apply(), S_OK);
    // No button was clicked, so this one call sets the index the camera already had.
    EXPECT_EQ(camera.putESizeCalls, 1) << "Apply applies without a change";
}

// The layout of the resolution page of `clsid`.
const pages::SizePageLayout* LayoutOfPage(const GUID& clsid) {
    // The cast relies on win::Guid having the same memory layout as the system's GUID.
    const dshow::FilterTemplate* entry =
        dshow::FindTemplate(reinterpret_cast<const win::Guid&>(clsid));
    if (!entry || !entry->pageClass) return nullptr;
    struct Kind {
        const char* pageClass;
        pages::SizePageKind kind;
    };
    const Kind kinds[] = {
        {"CSize10PropertyPage", pages::SizePageKind::kSize10},
        {"CSize20PropertyPage", pages::SizePageKind::kSize20},
        {"CSize30PropertyPage", pages::SizePageKind::kSize30},
        {"CSize40PropertyPage", pages::SizePageKind::kSize40},
        {"CSize22PropertyPage", pages::SizePageKind::kSize22},
        {"CSize33PropertyPage", pages::SizePageKind::kSize33},
        {"CSize88PropertyPage", pages::SizePageKind::kSize88},
    };
    for (const Kind& k : kinds)
        if (std::string(k.pageClass) == entry->pageClass) return &pages::SizeLayoutOf(k.kind);
    return nullptr;
}

// Here the number of sizes is not fixed by the test: the pin names its page, and that page's
// layout says how many buttons to compare with the camera's own answers.
TEST_F(SizePages, OnASimulatedCameraThePinsPageShowsAndSetsItsSizes) {
    SimulatedFilter filter;
    ASSERT_TRUE(filter.Open());
    Com<IPin> pin;
    pin.p = filter.Pin(L"Preview");
    ASSERT_TRUE(pin.p);
    Com<ISpecifyPropertyPages> specify;
    ASSERT_EQ(pin->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&specify)),
              S_OK);
    CAUUID offered{};
    ASSERT_EQ(specify->GetPages(&offered), S_OK);
    ASSERT_EQ(offered.cElems, 1u) << "the camera's resolution count has a page";
    // The id is copied out before the array that holds it is freed.
    const GUID clsid = offered.pElems[0];
    CoTaskMemFree(offered.pElems);
    const pages::SizePageLayout* layout = LayoutOfPage(clsid);
    ASSERT_TRUE(layout);

    PageHost host(vandrel::testing::kSimulatedServer);
    ASSERT_EQ(host.Create(clsid), S_OK);
    host.Site().locale = kGerman;
    ASSERT_EQ(host.Connect(pin.p), S_OK);
    ASSERT_EQ(host.Activate(), S_OK);
    ICam& cam = *filter.Cam();
    // 99 is a start value that no button position is expected to match, so an index left unwritten
    // would show up in the comparisons.
    uint32_t current = 99;
    ASSERT_GE(cam.get_eSize(&current), 0);
    for (int k = 0; k < layout->positions; ++k) {
        uint32_t w = 0, h = 0;
        ASSERT_GE(cam.get_Resolution(static_cast<uint32_t>(k), &w, &h), 0);
        EXPECT_EQ(host.Text(layout->previewButtons[k]),
                  std::to_wstring(w) + L" * " + std::to_wstring(h));
        // Compared for equality, so the button of the current index has to be checked and the
        // others have to be clear.
        EXPECT_EQ(host.Checked(layout->previewButtons[k]), static_cast<uint32_t>(k) == current);
    }
    // The next size, wrapping at the end: with three positions and current 2 the choice is 0. With
    // a single position it is the current size again, and the test still holds.
    const uint32_t chosen = (current + 1) % static_cast<uint32_t>(layout->positions);
    host.Click(layout->previewButtons[chosen]);
    ASSERT_EQ(host.Apply(), S_OK);
    uint32_t after = 99;
    ASSERT_GE(cam.get_eSize(&after), 0);
    EXPECT_EQ(after, chosen);
    host.Screenshot("size_page_simulated.bmp");
}

}  // namespace

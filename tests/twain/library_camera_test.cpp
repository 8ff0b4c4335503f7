// The camera device's binding to the camera library, on a simulated USB
// camera: opened by its text (the "@" of RGB white balance reaches the
// library), its model and resolutions read through the seam, closed when the
// seam goes; an identifier that is not plain text opens nothing.
#include <gtest/gtest.h>

#include "api/camera_fixture.h"
#include "twain/device/library_camera.h"

namespace vandrel::twain {
namespace {

class LibraryCameraTest : public test::CameraTest {
  protected:
    void SetUp() override {
        CameraTest::SetUp();
        catalog.Add(test::MakeModel("Test A", test::kCameraFlags, 2, 2, {{640, 480}, {320, 240}}),
                    {0x1001}, "ModelA");
    }
    static void Post(unsigned, void*) {}
};

TEST_F(LibraryCameraTest, OpensBindsAndCloses) {
    const usbsim::PlugSpec spec = Spec(1, 4, 0x1001);
    usbsim::Device sim = usbsim::Plug(spec);
    const std::string id = IdOf(spec);
    LibraryCameraOpener opener(&Post);
    {
        auto camera = opener.Open(win::WideString(id.begin(), id.end()) + VWTEXT(";registry="));
        ASSERT_TRUE(camera);
        EXPECT_TRUE(test::LastFactoryCall().temptint) << "no \"@\": temperature and tint";
        EXPECT_EQ(camera->ModelFlags(), test::kCameraFlags);
        const auto sizes = camera->PreviewResolutions();
        ASSERT_EQ(sizes.size(), 2u);
        EXPECT_EQ(sizes[0], (std::pair<uint32_t, uint32_t>{640, 480}));
        EXPECT_EQ(sizes[1], (std::pair<uint32_t, uint32_t>{320, 240}));
        uint32_t w = 0, h = 0;
        ASSERT_TRUE(camera->PreviewSize(&w, &h));
        EXPECT_EQ(w, 640u);
        EXPECT_EQ(camera->StillResolutionCount(), 2u);
        EXPECT_EQ(camera->StillResolutions().size(), 2u);
        EXPECT_TRUE(camera->SetPreviewIndex(1));
        uint32_t index = 0;
        ASSERT_TRUE(camera->PreviewIndex(&index));
        EXPECT_EQ(index, 1u);
        EXPECT_EQ(test::TestCamera::Live(), 1);
    }
    EXPECT_EQ(test::TestCamera::Live(), 0) << "closed with the seam";

    auto rgb =
        opener.Open(VWTEXT("@") + win::WideString(id.begin(), id.end()) + VWTEXT(";registry="));
    ASSERT_TRUE(rgb);
    EXPECT_FALSE(test::LastFactoryCall().temptint) << "\"@\": RGB gains";
    rgb.reset();

    EXPECT_EQ(opener.Open(VWTEXT("zx-1-4\u00e9;registry=")), nullptr);
    EXPECT_EQ(opener.Open(VWTEXT("zx-9-9-1351-39321;registry=")), nullptr) << "no such camera";
}

}  // namespace
}  // namespace vandrel::twain

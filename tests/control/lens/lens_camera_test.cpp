// The lens controller of an autofocus camera through the C interface: a
// camera object with the Model06 driver on a simulated camera whose lens
// adapter reports its moves on the event pipe, and whose frames carry the
// sharpness the simulated lens shows at its present position.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "api/models/lens_table.h"
#include "api/stream_fixture.h"
#include "sim/usb/profiles/lens_adapter_profile.h"

namespace vandrel::test {
namespace {

// Runs the lens functions of the C interface against a camera object whose simulated device
// carries a lens adapter. BuildWithLens plugs the device in, builds the camera and replaces two
// pipeline hooks, so each test calls it before start. For a frame, fillInfo stores the record in
// reading_, then read fetches the pixels and has the adapter write its sharpness into that record.
// The controller thus sees measures that follow its own lens moves. Adapter is the way from the
// tests and the read hook into the simulated lens.
class LensCamera : public StreamTest {
  protected:
    void SetUp() override {
        StreamTest::SetUp();
        InitLensTable();  // as the library's load does
        info.flag |= MF_AUTOFOCUS | MF_EVENT_HARDWARE;
    }

    StreamCamera& BuildWithLens(const char* params = "") {
        usbsim::PlugSpec spec;
        spec.bus = 1;
        spec.address = 21;
        spec.productId = modelids::Identity(modelids::kModel06).usb2[0];
        usbsim::SimLensConfig lens;
        lens.lensId = 36912;
        lens.peak = 2100;
        lens.startPosition = 700;
        spec.profile = std::make_shared<usbsim::LensAdapterProfile>(
            std::make_shared<usbsim::DirectCmosProfile>(modelids::kModel06), lens);
        cam = usbsim::Plug(spec);
        cam.SetJournalling(false);
        char id[64];
        // The id must name the device just plugged in, so it is built from the same spec: bus 1
        // and address 21 give "zx-1-21-" followed by the vendor and product ids.
        std::snprintf(id, sizeof id, "zx-%u-%u-%u-%u", spec.bus, spec.address, spec.vendorId,
                      spec.productId);
        camera = new StreamCamera(id, &info, params);
        // The camera measures sharpness over its focus window in each frame,
        // at the lens position the frame ends at.
        camera->pipeline.fillInfo = [this](FrameRecord& record) { reading_ = &record; };
        camera->pipeline.read = [this](uint8_t* data, uint32_t w, uint32_t h, const RunFlag* run) {
            const int32_t result = camera->model.ReadRawFrame(
                data, static_cast<int32_t>(w), static_cast<int32_t>(h), nullptr, run);
            // A measure is added only for a delivered frame (result 1), and only once fillInfo has
            // supplied a record to write to.
            if (result == 1 && reading_) {
                Adapter([&](usbsim::LensAdapterProfile& adapter) {
                    adapter.MeasureNow(reading_->info.focuscount, reading_->info.focussum);
                });
            }
            return result;
        };
        return *camera;
    }
    // The cast is unchecked and holds only because BuildWithLens plugged in a LensAdapterProfile;
    // call that first.
    template <class Use>
    void Adapter(Use use) {
        cam.Access([&](usbsim::CameraCore& core) {
            use(static_cast<usbsim::LensAdapterProfile&>(core.Profile()));
        });
    }
    int32_t LensPosition() {
        int32_t position = 0;
        Adapter([&](usbsim::LensAdapterProfile& a) {
            position = a.Lens().Position(usbsim::LensAdapterProfile::NowMs());
        });
        return position;
    }
    HVandrelcam Handle() { return HandleOf(static_cast<ICam*>(camera)); }
    FrameRecord* reading_ = nullptr;  // the grab thread's frame
    OrvixcamAFState State() {
        OrvixcamAFState state{};
        // EXPECT is used because ASSERT cannot return from a function with a result. If the call
        // fails, the caller goes on with the zeroed state.
        EXPECT_EQ(Vandrelcam_get_AFState(Handle(), &state), S_OK);
        return state;
    }
    OrvixcamLensInfo Info() {
        OrvixcamLensInfo info{};
        EXPECT_EQ(Vandrelcam_get_LensInfo(Handle(), &info), S_OK);
        return info;
    }
};

TEST_F(LensCamera, InitialisesTracksAndFocusesOnTheStream) {
    BuildWithLens();
    ASSERT_EQ(camera->start(PushCallbacks()), S_OK);
    ASSERT_NE(camera->Lens(), nullptr);

    // Initialisation starts with the first mode request, so the test waits for flags[0] before it
    // reads the end positions.
    ASSERT_EQ(Vandrelcam_put_AFMode(Handle(), 0), S_OK);
    ASSERT_TRUE(WaitFor([&] { return State().flags[0] == 1; }, 5000)) << "initialised";
    OrvixcamLensInfo info = Info();
    EXPECT_EQ(info.farpos, 3000);
    EXPECT_EQ(info.nearpos, 0);
    EXPECT_EQ(info.lensid, 36912);
    ASSERT_NE(info.lensname, nullptr);
    EXPECT_EQ(std::string(info.lensname), "Canon EF-S 18-135mm f/3.5-5.6 IS USM");
    EXPECT_EQ(info.fnumbercount, 23);

    ASSERT_EQ(Vandrelcam_put_AFFMPos(Handle(), 1200), S_OK);
    // The request is an index into the list of f-numbers, while curaperture reports the lens's own
    // code: index 4 comes back as 24.
    ASSERT_EQ(Vandrelcam_put_AFAperture(Handle(), 4), S_OK);
    ASSERT_TRUE(WaitFor(
        [&] { return std::abs(LensPosition() - 1200) < 6 && Info().curaperture == 24; }, 5000))
        << "tracking";

    ASSERT_EQ(Vandrelcam_put_AFMode(Handle(), 2), S_OK);
    ASSERT_TRUE(WaitFor(
        [&] {
            // One snapshot serves all three conditions, so mode and status belong to the same
            // moment. Mode 2 was requested, and the return to mode 1 shows that the search is
            // over.
            const OrvixcamAFState s = State();
            return s.mode == 1 && s.status != 0 && s.status != 8;
        },
        60000));
    EXPECT_EQ(State().status, 1u);
    EXPECT_LE(std::abs(LensPosition() - 2100), 20);
    EXPECT_LE(std::abs(Info().curpos - 2100), 20);

    EXPECT_EQ(Vandrelcam_put_AFMode(Handle(), 5), E_INVALIDARG);
    EXPECT_EQ(Vandrelcam_get_AFState(Handle(), nullptr), E_POINTER);
    camera->Close();  // joins the lens thread while it tracks
    camera = nullptr;
}

// SetUp still marks the model as autofocus, so the parameter alone keeps the controller from being
// created. The C functions then answer E_NOTIMPL.
TEST_F(LensCamera, DisableAfLeavesTheLensAlone) {
    BuildWithLens("disableaf=1");
    ASSERT_EQ(camera->start(PushCallbacks()), S_OK);
    EXPECT_EQ(camera->Lens(), nullptr);
    EXPECT_EQ(Vandrelcam_put_AFMode(Handle(), 0), E_NOTIMPL);
    OrvixcamLensInfo info{};
    EXPECT_EQ(Vandrelcam_get_LensInfo(Handle(), &info), E_NOTIMPL);
}

}  // namespace
}  // namespace vandrel::test

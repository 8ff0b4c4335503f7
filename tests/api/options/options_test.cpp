// Options by number on a simulated camera: the shared order of tests of
// put_Option and get_Option, and the rows of the library, pipeline, sensor,
// device and accessory options, through the C interface.
#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "api/camera/base_impl.h"
#include "api/camera/camera_interfaces.h"
#include "api/models/family_a_factories.h"
#include "api/models/model_table.h"
#include "api/models/model_table_rows.h"
#include "base/private_flags.h"
#include "settings/implcfg.h"
#include "sim/usb/profiles/direct_cmos_profile.h"
#include "sim/usb/usbsim.h"
#include "usb/model_ids.h"
#include "vandrelcam.h"

namespace vandrel::test {
namespace {

// The invalid-argument status, shortened for the tables. Its counterpart E_NOTIMPL marks something
// the model lacks, so swapping the two in a row changes which check the row proves.
constexpr HRESULT kNot = E_INVALIDARG;

// The table is built on the first call and kept for the whole process, so the returned reference
// stays valid across tests. The lookup uses the vendor id and the first USB 2 product id, and the
// result is dereferenced unchecked: a registered row for Model09 is a precondition.
const ModelEntry& Model09Row() {
    static const std::unique_ptr<ModelTable> table = [] {
        auto t = std::make_unique<ModelTable>();
        RegisterModelRows(*t);
        return t;
    }();
    return *table->Match(kModelVendorId, modelids::Identity(modelids::kModel09).usb2[0]);
}

// Events a host receives, counted by code.
struct Events {
    std::atomic<int> errors{0};
    // Static, so that it fits a plain callback pointer. The context must be the Events object that
    // StartPull hands over; events with other codes are ignored. The counter is atomic, so the
    // callback may run on another thread than the one reading it.
    static void Callback(unsigned code, void* context) {
        if (code == VANDRELCAM_EVENT_ERROR) static_cast<Events*>(context)->errors.fetch_add(1);
    }
};

// A thread spawner that starts nothing: it leaves the thread object untouched, drops the function
// and reports failure. Once installed, any start of a stream thread through it fails.
bool NoThread(std::thread&, std::function<void()>) {
    return false;
}

// The simulated Model09 with its real driver and pipeline object, its model
// flags widened by `extra` to reach the rows other models gate.
struct PutCase {
    uint32_t id;
    int32_t value;
    // Compared exactly, so a row tells S_OK (taken) from S_FALSE, for instance for a value that
    // was already set.
    HRESULT expected;
};

// Fixture that owns one simulated camera at a time. Build must run before Put, Get, Read or
// StartPull, because those use the handle or the camera pointer, which are null until then. Put
// and Get go through the C interface, while StartPull starts the camera object directly.
class OptionsTest : public ::testing::Test {
  protected:
    // Clears the simulated bus of whatever an earlier test left plugged and remembers the
    // process-wide private flags, which TearDown puts back so that one test cannot change the
    // next.
    void SetUp() override {
        usbsim::Reset();
        savedFlags_ = PrivateFlags();
    }
    // The camera closes before the bus is reset, so its device still exists while it shuts down.
    // The null check covers tests that built no camera or, like the failed-restart test, closed it
    // themselves and cleared the pointer.
    void TearDown() override {
        if (camera) camera->Close();
        g_privateFlags = savedFlags_;
        usbsim::Reset();
    }
    // Plugs the simulated device and creates the camera on it. Extra flags open rows that Model09
    // itself refuses; params is the text handed to the camera's configuration. A second call
    // overwrites the camera pointer, so the earlier camera has to be closed first.
    void Build(uint64_t extra = 0, const char* params = "") {
        usbsim::PlugSpec spec;
        spec.bus = 1;
        spec.address = 12;
        spec.productId = modelids::Identity(modelids::kModel09).usb2[0];
        spec.profile = std::make_shared<usbsim::DirectCmosProfile>(modelids::kModel09);
        device = usbsim::Plug(spec);
        device.SetJournalling(false);
        // A copy, so the added flags do not leak into the shared table row. The camera gets the
        // address of this member, and Vandrelcam_query_Model later returns that same address, so
        // the copy must outlive the camera.
        info = Model09Row().info;
        info.flag |= extra;
        char id[64];
        // The 1 and the 12 in the id repeat the bus and address set in the spec above; change them
        // together, or the id no longer names the plugged device.
        std::snprintf(id, sizeof id, "zx-1-12-%u-%u", spec.vendorId, spec.productId);
        // Ownership leaves the smart pointer here. From now on the fixture holds a bare pointer
        // and ends the camera through Close.
        camera = CreateModel09(id, std::make_unique<Implcfg>(info.name, params), &info).release();
        h = HandleOf(camera);
    }
    HRESULT Put(uint32_t id, int32_t value) { return Vandrelcam_put_Option(h, id, value); }
    // Each case in turn, on the same camera.
    void ExpectPuts(std::initializer_list<PutCase> cases) {
        // Order matters, since each row sees the state left by the rows before it: the same value
        // put twice can give S_OK and then S_FALSE. A failed row is reported with its id and
        // value, and the loop goes on.
        for (const PutCase& c : cases)
            EXPECT_EQ(Put(c.id, c.value), c.expected)
                << "id 0x" << std::hex << c.id << ", value " << std::dec << c.value;
    }
    HRESULT Get(uint32_t id, int32_t* value) { return Vandrelcam_get_Option(h, id, value); }
    int32_t Read(uint32_t id) {
        // A marker value rather than 0: if a get fails, or succeeds without writing, the caller's
        // comparison with the expected value fails too instead of passing by chance.
        int32_t v = -12345;
        EXPECT_EQ(Get(id, &v), S_OK) << std::hex << id;
        return v;
    }
    // Registers only the event callback, so no frames are delivered to the test. The events member
    // is passed as context and lives until after TearDown has closed the camera.
    HRESULT StartPull() {
        StreamCallbacks callbacks;
        callbacks.event = &Events::Callback;
        callbacks.eventContext = &events;
        return camera->start(callbacks);
    }

    OrvixcamModelInfo info{};
    usbsim::Device device;
    BaseImpl* camera = nullptr;
    HVandrelcam h = nullptr;
    Events events;

  private:
    uint32_t savedFlags_ = 0;
};

TEST_F(OptionsTest, IdsThatAreNoOptionAndReservedIdsAnswerDifferentlyForPutAndGet) {
    Build();
    // Unknown ids are invalid arguments, while the reserved ids of the next loop are known but not
    // implemented. The value 0 is used throughout, so the difference comes from the id alone.
    for (uint32_t id : {0x00u, 0x03u, 0x26u, 0x36u, 0x3Bu, 0x3Cu, 0x3Eu, 0x54u, 0x59u, 0x5Bu, 0x6Au,
                        0x1000u, 0x1002u, 0x08000000u})
        EXPECT_EQ(Put(id, 0), E_INVALIDARG) << std::hex << id;
    for (uint32_t id : {0x20u, 0x27u, 0x2Cu, 0x32u, 0x39u, 0x42u, 0x45u, 0x46u, 0x47u, 0x48u, 0x49u,
                        0x4Cu, 0x4Du, 0x50u, 0x5Cu})
        EXPECT_EQ(Put(id, 0), E_NOTIMPL) << std::hex << id;
    // Reserved for get: refused before the pointer is looked at.
    for (uint32_t id : {0x1Fu, 0x22u, 0x48u, 0x49u, 0x5Eu})
        EXPECT_EQ(Get(id, nullptr), E_NOTIMPL) << std::hex << id;
    // No option for get: the pointer first, then 0x80070057.
    int32_t v = 0;
    for (uint32_t id : {0x00u, 0x03u, 0x26u, 0x3Cu, 0x3Du, 0x59u, 0x6Au, 0x1000u}) {
        // The same id gives two answers: a null pointer is reported before the unknown id, and
        // only a valid pointer lets the id check speak.
        EXPECT_EQ(Get(id, nullptr), E_POINTER) << std::hex << id;
        EXPECT_EQ(Get(id, &v), E_INVALIDARG) << std::hex << id;
    }
    // A gate the model fails comes before the pointer; an ungated row does not.
    EXPECT_EQ(Get(VANDRELCAM_OPTION_FAN, nullptr), E_NOTIMPL);
    // The bit depth row is gated because this model has an 8-bit sensor. The no-frame timeout has
    // no gate, so there the null pointer itself is reported.
    EXPECT_EQ(Get(VANDRELCAM_OPTION_BITDEPTH, nullptr), E_NOTIMPL);
    EXPECT_EQ(Get(VANDRELCAM_OPTION_NOFRAME_TIMEOUT, nullptr), E_POINTER);
}

TEST_F(OptionsTest, LibraryOptionsOfAnIdleCamera) {
    Build();
    // These reads come before any put and pin the starting values, which the later puts change.
    EXPECT_EQ(Read(VANDRELCAM_OPTION_FRONTEND_DEQUE_LENGTH), 4);
    EXPECT_EQ(Read(VANDRELCAM_OPTION_BACKEND_DEQUE_LENGTH), 3);
    EXPECT_EQ(Read(VANDRELCAM_OPTION_THREAD_PRIORITY), -1);
    EXPECT_EQ(Read(VANDRELCAM_OPTION_NOFRAME_TIMEOUT), 0);
    EXPECT_EQ(Read(VANDRELCAM_OPTION_CALLBACK_THREAD), 0);  // a USB camera
    // The rows build on each other. The callback thread shows that any non-zero value counts as
    // on: 1 is stored with S_OK, then 7 means the same state and gives S_FALSE, and the read below
    // still returns 1.
    ExpectPuts({
        {VANDRELCAM_OPTION_NOFRAME_TIMEOUT, 499, kNot},
        {VANDRELCAM_OPTION_NOFRAME_TIMEOUT, 2, kNot},
        {VANDRELCAM_OPTION_NOFRAME_TIMEOUT, -1, kNot},
        {VANDRELCAM_OPTION_NOFRAME_TIMEOUT, 1, S_OK},
        {VANDRELCAM_OPTION_NOFRAME_TIMEOUT, 1, S_FALSE},
        // No-packet limits start at 500 ms; 0 is refused as well.
        {VANDRELCAM_OPTION_NOPACKET_TIMEOUT, 0, kNot},
        {VANDRELCAM_OPTION_NOPACKET_TIMEOUT, 499, kNot},
        {VANDRELCAM_OPTION_NOPACKET_TIMEOUT, 500, S_OK},
        {VANDRELCAM_OPTION_FRAMERATE, 64, kNot},
        {VANDRELCAM_OPTION_FRAMERATE, 30, S_OK},
        {VANDRELCAM_OPTION_FRONTEND_DEQUE_LENGTH, 1, kNot},
        {VANDRELCAM_OPTION_FRONTEND_DEQUE_LENGTH, 1025, kNot},
        {VANDRELCAM_OPTION_BACKEND_DEQUE_LENGTH, 6, S_OK},
        {VANDRELCAM_OPTION_CALLBACK_THREAD, 1, S_OK},
        {VANDRELCAM_OPTION_CALLBACK_THREAD, 7, S_FALSE},
        // The histogram switch always stores and reports 0.
        {VANDRELCAM_OPTION_HISTOGRAM, 1, S_OK},
        {VANDRELCAM_OPTION_HISTOGRAM, 1, S_OK},
        // Without a settings store there is nothing to save.
        {VANDRELCAM_OPTION_DUMP_CFG, 1, E_NOTIMPL},
        {VANDRELCAM_OPTION_FACTORY, 1, kNot},
        {VANDRELCAM_OPTION_RAW, 1, S_OK},
    });
    // Reading back shows that refused values left no trace: for the no-packet limit 0 and 499 were
    // refused and 500 was taken, so 500 is reported.
    EXPECT_EQ(Read(VANDRELCAM_OPTION_NOFRAME_TIMEOUT), 1);
    EXPECT_EQ(Read(VANDRELCAM_OPTION_NOPACKET_TIMEOUT), 500);
    EXPECT_EQ(Read(VANDRELCAM_OPTION_FRAMERATE), 30);
    EXPECT_EQ(Read(VANDRELCAM_OPTION_BACKEND_DEQUE_LENGTH), 6);
    EXPECT_EQ(Read(VANDRELCAM_OPTION_CALLBACK_THREAD), 1);
    EXPECT_EQ(Read(VANDRELCAM_OPTION_HISTOGRAM), 1);
    EXPECT_EQ(Read(VANDRELCAM_OPTION_RAW), 1);
    EXPECT_EQ(Get(VANDRELCAM_OPTION_DUMP_CFG, nullptr), E_NOTIMPL);
    // No stream has been started, so nothing can be waiting in either queue.
    EXPECT_EQ(Read(VANDRELCAM_OPTION_FRONTEND_QUEUED), 0);
    EXPECT_EQ(Read(VANDRELCAM_OPTION_BACKEND_QUEUED), 0);
    EXPECT_EQ(Read(VANDRELCAM_OPTION_FRAME_BACKLOG), 0);
}

TEST_F(OptionsTest, ThreadPriorityIsBoundedByTheSchedulerOfItsPolicy) {
    Build();
    // The limits are asked of the system instead of written down. On Linux SCHED_FIFO is 1 and its
    // priorities run from 1 to 99, so 65536 + 99 = 65635 is accepted, while 65636 and 65536 are
    // refused.
    const int fifoHighest = sched_get_priority_max(SCHED_FIFO);
    const int fifoLowest = sched_get_priority_min(SCHED_FIFO);
    // The value packs the policy into the upper 16 bits and the priority into the lower ones. The
    // first row shows that -1, which an untouched camera reports, cannot be put back.
    ExpectPuts({
        {VANDRELCAM_OPTION_THREAD_PRIORITY, -1, kNot},
        {VANDRELCAM_OPTION_THREAD_PRIORITY, 3 << 16, kNot},
        {VANDRELCAM_OPTION_THREAD_PRIORITY, (SCHED_OTHER << 16) | 1, kNot},
        {VANDRELCAM_OPTION_THREAD_PRIORITY, (SCHED_FIFO << 16) | (fifoHighest + 1), kNot},
        {VANDRELCAM_OPTION_THREAD_PRIORITY, (SCHED_FIFO << 16) | (fifoLowest - 1), kNot},
        {VANDRELCAM_OPTION_THREAD_PRIORITY, (SCHED_FIFO << 16) | fifoHighest, S_OK},
        {VANDRELCAM_OPTION_THREAD_PRIORITY, SCHED_OTHER << 16, S_OK},
    });
    // The last accepted row was SCHED_OTHER with priority 0. On Linux that policy is 0, so the
    // packed value is 0 and has replaced the earlier SCHED_FIFO setting.
    EXPECT_EQ(Read(VANDRELCAM_OPTION_THREAD_PRIORITY), 0);
}

TEST_F(OptionsTest, PipelineOptionsOfAColourEightBitModel) {
    Build();
    // Two kinds of refusal are kept apart: RGB 6 is no format at all and is an invalid argument,
    // while 3 and 1 are formats this model cannot deliver. The dynamic defect value packs two
    // numbers, with 9 too small for the upper half and 101 too large for the lower; (40 << 16) |
    // 20 is 2621460 and passes.
    ExpectPuts({
        {VANDRELCAM_OPTION_RGB, 6, kNot},
        {VANDRELCAM_OPTION_RGB, 3, E_NOTIMPL},  // grey output of a colour model
        {VANDRELCAM_OPTION_RGB, 1, E_NOTIMPL},  // 48 bits of an 8-bit sensor
        {VANDRELCAM_OPTION_RGB, 2, S_OK},
        {VANDRELCAM_OPTION_RGB, 2, S_FALSE},
        {VANDRELCAM_OPTION_LINEAR, 1, S_OK},
        {VANDRELCAM_OPTION_ROTATE, 45, kNot},
        {VANDRELCAM_OPTION_ROTATE, 180, S_OK},
        {VANDRELCAM_OPTION_AUTOEXP_THRESHOLD, 1, kNot},
        {VANDRELCAM_OPTION_AUTOEXP_THRESHOLD, 16, kNot},
        {VANDRELCAM_OPTION_AUTOEXP_THRESHOLD, 9, S_OK},
        {VANDRELCAM_OPTION_DYNAMIC_DEFECT, (9 << 16) | 5, kNot},
        {VANDRELCAM_OPTION_DYNAMIC_DEFECT, (10 << 16) | 101, kNot},
        {VANDRELCAM_OPTION_DYNAMIC_DEFECT, (40 << 16) | 20, S_OK},
        {VANDRELCAM_OPTION_DYNAMIC_DEFECT, (40 << 16) | 20, S_FALSE},
        {VANDRELCAM_OPTION_AUTOEXP_EXPOTIME_DAMP, 1001, kNot},
        {VANDRELCAM_OPTION_AUTOEXP_EXPOTIME_DAMP, 300, S_OK},
        {VANDRELCAM_OPTION_AUTOEXPOSURE_PERCENT, 101, kNot},
        {VANDRELCAM_OPTION_DEMOSAIC, 5, kNot},
        {VANDRELCAM_OPTION_DEMOSAIC_VIDEO, 3, S_OK},
        {VANDRELCAM_OPTION_PSEUDO_COLOR_START, 0x01000000, kNot},
        {VANDRELCAM_OPTION_PSEUDO_COLOR_START, 0x0000FF, S_OK},
        {VANDRELCAM_OPTION_PSEUDO_COLOR_ENABLE, 24, kNot},
        {VANDRELCAM_OPTION_PSEUDO_COLOR_ENABLE, -1, S_OK},
        // The corrections' status codes; no table yet to switch on or discard.
        {VANDRELCAM_OPTION_FFC, static_cast<int32_t>(0xFF000000u), kNot},
        {VANDRELCAM_OPTION_FFC, 2, kNot},
        {VANDRELCAM_OPTION_FFC, static_cast<int32_t>(0xFF000010u), S_OK},
        {VANDRELCAM_OPTION_DFC, 1, E_UNEXPECTED},
        {VANDRELCAM_OPTION_FPNC, -1, S_FALSE},
        {VANDRELCAM_OPTION_BYTEORDER, 1, S_OK},
        {VANDRELCAM_OPTION_BYTEORDER, 1, S_FALSE},
        {VANDRELCAM_OPTION_UPSIDE_DOWN, 1, S_OK},
    });
    EXPECT_EQ(Read(VANDRELCAM_OPTION_RGB), 2);
    EXPECT_EQ(Read(VANDRELCAM_OPTION_LINEAR), 1);
    EXPECT_EQ(Read(VANDRELCAM_OPTION_ROTATE), 180);
    EXPECT_EQ(Read(VANDRELCAM_OPTION_AUTOEXP_THRESHOLD), 9);
    EXPECT_EQ(Read(VANDRELCAM_OPTION_DYNAMIC_DEFECT), (40 << 16) | 20);
    EXPECT_EQ(Read(VANDRELCAM_OPTION_AUTOEXP_EXPOTIME_DAMP), 300);
    EXPECT_EQ(Read(VANDRELCAM_OPTION_DEMOSAIC_VIDEO), 3);
    EXPECT_EQ(Read(VANDRELCAM_OPTION_PSEUDO_COLOR_START), 0xFF);
    EXPECT_EQ(Read(VANDRELCAM_OPTION_PSEUDO_COLOR_ENABLE), -1);
    EXPECT_EQ(Read(VANDRELCAM_OPTION_BYTEORDER), 1);
    // The accepted put of 0xFF000010 did not switch the flat-field correction on, so its status
    // still reads 0.
    EXPECT_EQ(Read(VANDRELCAM_OPTION_FFC), 0);
    // Never set: no colour to report.
    int32_t v = 0;
    EXPECT_EQ(Get(VANDRELCAM_OPTION_PSEUDO_COLOR_END, &v), E_NOTIMPL);
}

TEST_F(OptionsTest, SensorOptionsOfAModelWithoutTriggerFlags) {
    Build();
    // For binning, the low digit is the factor and 0x40 asks for summing. 0x32 and 0x09 are
    // malformed and invalid; 0x42 is well formed but not available in this state. 0x142 is cut to
    // 0x42 and so gets the same answer.
    ExpectPuts({
        {VANDRELCAM_OPTION_TRIGGER, 2, E_NOTIMPL},
        {VANDRELCAM_OPTION_TRIGGER, 3, E_NOTIMPL},  // no sequencer
        {VANDRELCAM_OPTION_TRIGGER, 4, kNot},       // no self trigger
        {VANDRELCAM_OPTION_TRIGGER, 5, kNot},
        {VANDRELCAM_OPTION_TRIGGER, 1, S_OK},
        {VANDRELCAM_OPTION_TRIGGER, 1, S_FALSE},
        {VANDRELCAM_OPTION_BITDEPTH, 1, E_NOTIMPL},  // an 8-bit sensor
        {VANDRELCAM_OPTION_BINNING, 0x32, kNot},
        {VANDRELCAM_OPTION_BINNING, 0x09, kNot},
        {VANDRELCAM_OPTION_BINNING, 0x42, E_NOTIMPL},   // summing needs RAW
        {VANDRELCAM_OPTION_BINNING, 0x142, E_NOTIMPL},  // bits above 7 ignored
        {VANDRELCAM_OPTION_BINNING, 0x02, S_OK},
        {VANDRELCAM_OPTION_BINNING, 0x41, S_OK},  // factor 1 whatever the mode
        {VANDRELCAM_OPTION_DDR_DEPTH, 1, E_NOTIMPL},
        {VANDRELCAM_OPTION_PRECISE_FRAMERATE, 10, E_NOTIMPL},
        {VANDRELCAM_OPTION_HEARTBEAT, 100, E_NOTIMPL},
        {VANDRELCAM_OPTION_EVENT_HARDWARE, 1, E_NOTIMPL},
        {VANDRELCAM_OPTION_MOTOR_NUMBER, 21, kNot},
        {VANDRELCAM_OPTION_MOTOR_NUMBER, 3, E_NOTIMPL},  // no device sets motors
        {VANDRELCAM_OPTION_MOTOR_POS | 3, 10, kNot},
        {VANDRELCAM_OPTION_MOTOR_POS | 21, 10, kNot},
        {VANDRELCAM_OPTION_SEQUENCER_NUMBER, 0, kNot},
        {VANDRELCAM_OPTION_SEQUENCER_NUMBER, 4, E_NOTIMPL},
        {VANDRELCAM_OPTION_GIGETIMEOUT, 1, E_NOTIMPL},  // not a network camera
    });
    EXPECT_EQ(Read(VANDRELCAM_OPTION_TRIGGER), 1);
    // The last accepted put was 0x41. With factor 1 there is nothing to sum, so the mode bit is
    // dropped and plain 1 is reported.
    EXPECT_EQ(Read(VANDRELCAM_OPTION_BINNING), 1);
    EXPECT_EQ(Read(VANDRELCAM_OPTION_MOTOR_NUMBER), 0);
    // Mode 2 with the sequencer mark reads as mode 3.
    camera->Device()->SetTriggerMode(2);
    camera->Device()->SetSyncMark(true);
    EXPECT_EQ(Read(VANDRELCAM_OPTION_TRIGGER), 3);
    // The device value is the call's result; the output stays as it was.
    int32_t untouched = 777;
    // Read cannot be used for this option: it expects S_OK, but here the status carries the value
    // itself.
    const HRESULT deviceValue = Get(VANDRELCAM_OPTION_DEVICE_VALUE, &untouched);
    EXPECT_EQ(deviceValue, camera->Device()->GetDeviceValue());
    EXPECT_EQ(untouched, 777);
    EXPECT_EQ(Read(VANDRELCAM_OPTION_DEVICE_OPEN_RESULT), camera->Device()->OpenResult());
}

TEST_F(OptionsTest, BinningSumWithRawAndTriggerModesOfTriggerModels) {
    Build(MF_TRIGGER_EXT);
    // RAW has to be on before the summing request; without it the same 0x42 is answered with
    // E_NOTIMPL, as the previous test shows.
    EXPECT_EQ(Put(VANDRELCAM_OPTION_RAW, 1), S_OK);
    EXPECT_EQ(Put(VANDRELCAM_OPTION_BINNING, 0x42), S_OK);
    EXPECT_EQ(Read(VANDRELCAM_OPTION_BINNING), 0x42);
    EXPECT_EQ(Put(VANDRELCAM_OPTION_TRIGGER, 1), E_NOTIMPL);  // software trigger not offered
    EXPECT_EQ(Put(VANDRELCAM_OPTION_TRIGGER, 2), S_OK);
    EXPECT_EQ(Read(VANDRELCAM_OPTION_TRIGGER), 2);
}

TEST_F(OptionsTest, FlaggedDeviceOptions) {
    // The added flags open gates that otherwise answer E_NOTIMPL, so that the range checks behind
    // them can be seen. Heartbeat 100 and DDR depth 1, for example, are refused outright on the
    // plain model.
    Build(MF_EVENT_HARDWARE | MF_HW_ROI | MF_PRECISE_FRAMERATE);
    ExpectPuts({
        {VANDRELCAM_OPTION_HEARTBEAT, 50, kNot},
        {VANDRELCAM_OPTION_HEARTBEAT, 10001, kNot},
        {VANDRELCAM_OPTION_EVENT_HARDWARE | 0x4005, 1, kNot},
        {VANDRELCAM_OPTION_EVENT_HARDWARE, 1, S_OK},  // the master switch
        {VANDRELCAM_OPTION_DDR_DEPTH, 2, kNot},
        {VANDRELCAM_OPTION_DDR_DEPTH, 1, S_FALSE},  // stored for the next start
        // The USB drivers' precise range is empty: minimum 1, maximum 0.
        {VANDRELCAM_OPTION_PRECISE_FRAMERATE, 0, kNot},
        {VANDRELCAM_OPTION_PRECISE_FRAMERATE, 1, kNot},
        {VANDRELCAM_OPTION_PRECISE_FRAMERATE, 300, kNot},
        {VANDRELCAM_OPTION_BANDWIDTH, 0, kNot},
        {VANDRELCAM_OPTION_BANDWIDTH, 101, kNot},
    });
    // 0 and 100 to 10000 pass the range test and reach the device.
    EXPECT_NE(Put(VANDRELCAM_OPTION_HEARTBEAT, 0), kNot);
    // Only the absence of the range error is checked; what the device answers is left open.
    // Together with the rows above, this pins 100 as the lowest accepted non-zero value.
    EXPECT_NE(Put(VANDRELCAM_OPTION_HEARTBEAT, 100), kNot);
    EXPECT_EQ(Read(VANDRELCAM_OPTION_EVENT_HARDWARE), 1);
    EXPECT_EQ(Read(VANDRELCAM_OPTION_DDR_DEPTH), 1);
    int32_t v = 0;
    // The null pointer is deliberate: an unknown event number is refused before the pointer is
    // examined, so the answer is not E_POINTER.
    EXPECT_EQ(Get(VANDRELCAM_OPTION_EVENT_HARDWARE | 0x4005, nullptr), kNot);
    EXPECT_EQ(Get(VANDRELCAM_OPTION_PRECISE_FRAMERATE_MAX, &v), E_UNEXPECTED);  // idle
}

TEST_F(OptionsTest, IdleOnlyAndRestartOptionsWhileStreaming) {
    Build();
    ASSERT_EQ(StartPull(), S_OK);
    EXPECT_EQ(Put(VANDRELCAM_OPTION_FRONTEND_DEQUE_LENGTH, 8), E_UNEXPECTED);
    // The refused put must not have stored 8, so the starting length of 4 is still reported.
    EXPECT_EQ(Read(VANDRELCAM_OPTION_FRONTEND_DEQUE_LENGTH), 4);
    EXPECT_EQ(Put(VANDRELCAM_OPTION_RAW, 1), E_UNEXPECTED);
    EXPECT_EQ(Put(VANDRELCAM_OPTION_CALLBACK_THREAD, 1), E_UNEXPECTED);
    EXPECT_EQ(Put(VANDRELCAM_OPTION_RGB, 2), E_UNEXPECTED);
    // Restart options apply while streaming and the stream runs on.
    EXPECT_EQ(Put(VANDRELCAM_OPTION_ROTATE, 90), S_OK);
    EXPECT_EQ(Put(VANDRELCAM_OPTION_BINNING, 0x02), S_OK);
    EXPECT_EQ(Put(VANDRELCAM_OPTION_TRIGGER, 1), S_OK);
    // Two checks, because a restart could leave the camera marked as started without a thread that
    // fetches frames.
    EXPECT_TRUE(camera->Started());
    EXPECT_TRUE(camera->StreamThreadRuns(StreamThread::kGrab));
    EXPECT_EQ(Read(VANDRELCAM_OPTION_ROTATE), 90);
    EXPECT_EQ(Vandrelcam_Stop(h), S_OK);
}

// A restart that cannot start its threads again reports why, posts the stream
// error, and leaves a camera that stop ends cleanly.
TEST_F(OptionsTest, AFailedRestartIsReportedAndStopStillWorks) {
    struct Case {
        uint32_t id;
        int32_t value;
    };
    // One round for each option that restarts the stream. Every round builds its own camera,
    // because the failed restart leaves the previous one without threads.
    for (const Case& c : {Case{VANDRELCAM_OPTION_ROTATE, 90}, Case{VANDRELCAM_OPTION_TRIGGER, 1},
                          Case{VANDRELCAM_OPTION_BINNING, 0x02}}) {
        SCOPED_TRACE(c.id);
        Build();
        ASSERT_EQ(StartPull(), S_OK);
        // Installed only after the first start has succeeded, so the failure hits the restart that
        // Put triggers and not the start itself.
        camera->SetThreadSpawner(&NoThread);
        // The counter belongs to the fixture and runs on through all three rounds, so only the
        // increase is compared: 0 to 1, then 1 to 2, then 2 to 3.
        const int before = events.errors.load();
        EXPECT_LT(Put(c.id, c.value), 0);
        // Read directly after Put, without waiting: the error event must have been delivered by
        // the time the call returns, and exactly once.
        EXPECT_EQ(events.errors.load(), before + 1);
        EXPECT_FALSE(camera->AnyStreamThreadRuns());
        EXPECT_EQ(Vandrelcam_Stop(h), S_OK);
        EXPECT_FALSE(camera->Started());
        // Closed by hand because the next Build would overwrite the pointer. Clearing it keeps
        // TearDown from closing the last camera a second time, and the reset frees the bus address
        // that the next round plugs again.
        camera->Close();
        camera = nullptr;
        usbsim::Reset();
    }
}

TEST_F(OptionsTest, AccessoryModelsKnowOnlyTheirOwnOptionsAndReadTheSignatureWithoutWriting) {
    // This one flag turns the camera into an accessory model, so even the no-frame timeout, which
    // has no gate on a plain camera, is refused for put and get.
    Build(MF_FILTERWHEEL);
    EXPECT_EQ(Put(VANDRELCAM_OPTION_NOFRAME_TIMEOUT, 0), E_NOTIMPL);
    EXPECT_EQ(Put(VANDRELCAM_OPTION_SLOT, 5), E_NOTIMPL);  // no wheel interface on this model
    int32_t v = 55;
    EXPECT_EQ(Get(VANDRELCAM_OPTION_NOFRAME_TIMEOUT, &v), E_NOTIMPL);
    EXPECT_EQ(Get(VANDRELCAM_OPTION_ACCESSORY_SIGNATURE, nullptr), E_POINTER);
    // Answered for every model first.
    EXPECT_EQ(Get(VANDRELCAM_OPTION_DEVICE_OPEN_RESULT, &v), S_OK);

    // A name block where the signature would be: read, refused, left whole.
    const std::vector<uint8_t> name = {'$', 'N', 'A', 'M', 'E', 'V', '1', '$'};
    device.WriteEeprom(0, name);
    v = 55;
    EXPECT_EQ(Get(VANDRELCAM_OPTION_ACCESSORY_SIGNATURE, &v), E_NOTIMPL);
    // The whole block is compared, so a probe that wrote a test pattern or a fresh signature into
    // the memory would be noticed.
    EXPECT_EQ(device.ReadEeprom(0, name.size()), name);
    EXPECT_EQ(v, 55);
    // These two bytes at offset 0 are enough for the signature to be recognised. The answer is the
    // status alone: v keeps its 55 on success as well as on refusal.
    device.WriteEeprom(0, {'X', 'W'});
    EXPECT_EQ(Get(VANDRELCAM_OPTION_ACCESSORY_SIGNATURE, &v), S_OK);
    EXPECT_EQ(v, 55);
}

TEST_F(OptionsTest, OptionExportsReachTheOperationAndDllIspEnableIsTheIspOption) {
    Build();
    EXPECT_EQ(DllIspEnable(h, 1), E_NOTIMPL);  // the model has no image processor
    // The missing image processor is reported before the null pointer, the same gate order as for
    // the other options.
    EXPECT_EQ(Vandrelcam_get_Option(h, VANDRELCAM_OPTION_ISP, nullptr), E_NOTIMPL);
    // The exports' own checks come before their operations, joined or pending.
    EXPECT_EQ(Vandrelcam_put_AutoExpoEnable(h, 3), E_INVALIDARG);
    EXPECT_EQ(Vandrelcam_put_AutoExpoEnable(h, 2), S_OK);
    // The same arguments go to both flash calls. The public export rejects the action itself,
    // while the private one passes it down, where the missing user flash decides, hence two
    // different codes.
    EXPECT_EQ(Vandrelcam_rwc_Flash(h, 0x1000000, 0, 4, nullptr), E_INVALIDARG);
    // The private form hands the action on unchanged; a USB camera has no
    // user flash.
    EXPECT_EQ(DllRwcFlash(h, 0x1000000, 0, 4, nullptr), E_NOTIMPL);
    // Compares addresses, not contents: the export hands out the very model record the camera was
    // created with.
    EXPECT_EQ(Vandrelcam_query_Model(h), &info);
}

// The camera interface's field-correction operations answer as the C
// exports and options that reach the same camera, idle and streaming.
TEST_F(OptionsTest, FieldCorrectionOperationsOfTheCameraInterfaceAnswerAsTheExports) {
    Build();
    ICam& cam = *camera;
    // A path in a directory that is not there, so import and export both end in their error paths
    // and no file is left behind.
    const char* missing = "/nonexistent/dir/field.dat";
    struct Pair {
        const char* name;
        std::function<HRESULT()> operation, exported;
    };
    // Calls the interface operation first and the export second, on the same camera and in the
    // same state. The phase is added to the message, since the set runs once idle and once
    // streaming.
    const auto expectSame = [&](const char* phase) {
        const Pair pairs[] = {
            {"FfcOnce", [&] { return cam.FfcOnce(); }, [&] { return Vandrelcam_FfcOnce(h); }},
            {"DfcOnce", [&] { return cam.DfcOnce(); }, [&] { return Vandrelcam_DfcOnce(h); }},
            {"FpncOnce", [&] { return cam.FpncOnce(); }, [&] { return Vandrelcam_FpncOnce(h); }},
            {"FfcImport", [&] { return cam.FfcImport(missing); },
             [&] { return Vandrelcam_FfcImport(h, missing); }},
            {"DfcImport", [&] { return cam.DfcImport(missing); },
             [&] { return Vandrelcam_DfcImport(h, missing); }},
            {"FpncImport", [&] { return cam.FpncImport(missing); },
             [&] { return Vandrelcam_FpncImport(h, missing); }},
            {"FfcExport", [&] { return cam.FfcExport(missing); },
             [&] { return Vandrelcam_FfcExport(h, missing); }},
            {"DfcExport", [&] { return cam.DfcExport(missing); },
             [&] { return Vandrelcam_DfcExport(h, missing); }},
            {"FpncExport", [&] { return cam.FpncExport(missing); },
             [&] { return Vandrelcam_FpncExport(h, missing); }},
        };
        for (const Pair& pair : pairs)
            EXPECT_EQ(pair.operation(), pair.exported()) << pair.name << " " << phase;
    };
    expectSame("idle");
    // Equal answers alone would also pass if both were wrong in the same way, so the actual code
    // is pinned here.
    EXPECT_EQ(cam.FfcOnce(), E_UNEXPECTED) << "a one-shot capture needs the stream";

    // The status operations are the options: the same checks and reports.
    int32_t status = -1;
    EXPECT_EQ(cam.get_Ffc(nullptr), E_POINTER);
    EXPECT_EQ(cam.get_Dfc(nullptr), E_POINTER);
    EXPECT_EQ(cam.get_Fpnc(nullptr), E_POINTER);
    EXPECT_EQ(cam.put_Ffc(2), E_INVALIDARG);
    EXPECT_EQ(cam.put_Ffc(static_cast<int32_t>(0xFF000010u)), S_OK);
    EXPECT_EQ(cam.put_Dfc(1), E_UNEXPECTED) << "no dark-field table to switch on";
    EXPECT_EQ(cam.put_Fpnc(-1), S_FALSE);
    for (uint32_t option : {VANDRELCAM_OPTION_FFC, VANDRELCAM_OPTION_DFC, VANDRELCAM_OPTION_FPNC}) {
        // Picks the getter that belongs to the option through a member pointer, so one loop covers
        // all three corrections and compares each status with the option read on the same camera.
        HRESULT (ICam::*get)
        (int32_t*) = option == VANDRELCAM_OPTION_FFC   ? &ICam::get_Ffc
                     : option == VANDRELCAM_OPTION_DFC ? &ICam::get_Dfc
                                                       : &ICam::get_Fpnc;
        EXPECT_EQ((cam.*get)(&status), S_OK) << std::hex << option;
        EXPECT_EQ(status, Read(option)) << std::hex << option;
    }

    // Real-time mode and the flush, as their exports.
    EXPECT_EQ(cam.put_RealTime(1), S_OK);
    int32_t mode = 0, exportedMode = 0;
    EXPECT_EQ(cam.get_RealTime(nullptr), E_POINTER);
    EXPECT_EQ(cam.get_RealTime(&mode), S_OK);
    EXPECT_EQ(Vandrelcam_get_RealTime(h, &exportedMode), S_OK);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(mode, exportedMode);
    EXPECT_EQ(cam.Flush(), Vandrelcam_Flush(h));

    ASSERT_EQ(StartPull(), S_OK);
    EXPECT_EQ(cam.FfcOnce(), S_OK) << "streaming: the capture starts";
    expectSame("streaming");
    // While streaming only success is required, unlike the idle comparison above: frames may
    // arrive between two flushes, so two calls need not agree.
    EXPECT_GE(cam.Flush(), 0);
}

}  // namespace
}  // namespace vandrel::test

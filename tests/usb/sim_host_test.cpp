// The fake libusb host, driven through plain libusb calls: the seam every
// later USB test stands on.
#include <dlfcn.h>
#include <libusb.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "usb/libusb_handles.h"
#include "usb_fixture.h"

namespace vandrel {
namespace {

using test::CountKind;
using usbsim::BulkChunk;
using usbsim::JournalKind;

// A context with one device opened and interface 0 claimed.
struct Opened {
    // The handle is declared after the context, so it is destroyed first: libusb wants every
    // handle closed before libusb_exit.
    UsbContext context;
    UsbHandle handle;
};

// Uses EXPECT because gtest's ASSERT macros need a function returning void. When no device matches
// bus and address, the handle stays empty and nothing fails here, so the caller's first libusb
// call would be the one to show it.
Opened OpenAt(uint8_t bus, uint8_t address) {
    Opened o;
    libusb_context* c = nullptr;
    EXPECT_EQ(libusb_init(&c), 0);
    o.context.reset(c);
    // The list's references end when this function returns. The opened handle keeps its own
    // reference to the device, so it outlives the list.
    UsbDeviceList list(c);
    for (ssize_t i = 0; i < list.Count(); ++i) {
        if (libusb_get_bus_number(list[i]) != bus || libusb_get_device_address(list[i]) != address)
            continue;
        libusb_device_handle* h = nullptr;
        EXPECT_EQ(libusb_open(list[i], &h), 0);
        o.handle.reset(h);
    }
    if (o.handle) {
        EXPECT_EQ(libusb_claim_interface(o.handle.get(), 0), 0);
    }
    return o;
}

// One asynchronous transfer and what its callback saw.
struct Watched {
    UsbTransfer transfer{libusb_alloc_transfer(0)};
    // The transfer holds raw pointers to this buffer and, as user_data, to the Watched itself.
    // Neither may move or die while the transfer is pending.
    std::vector<uint8_t> buffer;
    int calls = 0;
    std::thread::id thread;
    // Together with the length of -1, this start value cannot pass for a completed or an empty
    // transfer when the callback never ran.
    libusb_transfer_status status = LIBUSB_TRANSFER_ERROR;
    int length = -1;

    // Runs on whichever thread is handling events and copies the results out of the transfer, so a
    // test can read them afterwards and compare the thread with its own.
    static void LIBUSB_CALL Done(libusb_transfer* t) {
        auto* w = static_cast<Watched*>(t->user_data);
        ++w->calls;
        w->thread = std::this_thread::get_id();
        w->status = t->status;
        w->length = t->actual_length;
    }
    // A timeout of 0 means no limit in libusb: such a transfer ends only through data, an error, a
    // cancel or an unplug. The object may be submitted again once its callback has run.
    int SubmitBulk(libusb_device_handle* h, uint8_t endpoint, size_t size, unsigned timeout = 0) {
        // Every submission refills the whole buffer, so bytes left from an earlier one cannot
        // satisfy a comparison.
        buffer.assign(size, 0xEE);
        libusb_fill_bulk_transfer(transfer.get(), h, endpoint, buffer.data(),
                                  static_cast<int>(size), Done, this, timeout);
        return libusb_submit_transfer(transfer.get());
    }
    int SubmitControlIn(libusb_device_handle* h, uint8_t request, uint16_t length,
                        unsigned timeout = 1000) {
        // A control transfer keeps its 8-byte setup packet in front of the data, so a 2-byte
        // request needs a 10-byte buffer. The reported actual_length leaves the setup out and is
        // 2.
        buffer.assign(LIBUSB_CONTROL_SETUP_SIZE + length, 0);
        // The setup packet must be written first, because libusb_fill_control_transfer reads its
        // length field to set the transfer's length. 0xC0 marks a vendor request to the device
        // with data coming in.
        libusb_fill_control_setup(buffer.data(), 0xC0, request, 0, 0, length);
        libusb_fill_control_transfer(transfer.get(), h, buffer.data(), Done, this, timeout);
        return libusb_submit_transfer(transfer.get());
    }
};

// Runs a fixed number of rounds of at most 20 ms each, 60 ms by default. It suits tests that
// expect several callbacks, or none, where there is no single counter to wait for.
void Pump(libusb_context* c, int rounds = 3) {
    for (int i = 0; i < rounds; ++i) {
        timeval tv{0, 20000};
        libusb_handle_events_timeout(c, &tv);
    }
}

// Takes the counter by reference so that the loop sees the callback's increment. It gives up after
// 500 rounds of 20 ms, about 10 s, without reporting a failure; the caller's checks on the result
// do that. A counter that is already nonzero returns at once.
void PumpUntil(libusb_context* c, const int& calls) {
    for (int i = 0; i < 500 && !calls; ++i) {
        timeval tv{0, 20000};
        libusb_handle_events_timeout(c, &tv);
    }
}

using SimHost = test::UsbTest;

TEST_F(SimHost, TheLoadedLibusbIsTheSimulator) {
    Dl_info info{};
    // dladdr returns 0 on failure and otherwise names the shared object holding the address, which
    // shows which library the dynamic linker really bound.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&libusb_init), &info), 0);
    // rfind with position 0 can match only at the start, so a result of 0 means the path begins
    // with the simulator's directory.
    EXPECT_EQ(std::string(info.dli_fname).rfind(VANDREL_USBSIM_DIR, 0), 0u) << info.dli_fname;
    EXPECT_STREQ(libusb_get_version()->describe, "simulated camera bus");
}

TEST_F(SimHost, DeviceListShowsPluggedDevicesInPlugOrder) {
    usbsim::Device a = usbsim::Plug(test::Spec(2, 7, 0x1001, 0x0123));
    usbsim::PlugSpec foreign = test::Spec(1, 3, 0x5678);
    foreign.vendorId = 0x1234;
    // The returned Device is dropped here, yet the device stays plugged: the list below still
    // counts two.
    usbsim::Plug(foreign);
    libusb_context* c = nullptr;
    ASSERT_EQ(libusb_init(&c), 0);
    UsbContext context(c);
    {
        UsbDeviceList list(c);
        ASSERT_EQ(list.Count(), 2);
        libusb_device_descriptor d{};
        ASSERT_EQ(libusb_get_device_descriptor(list[0], &d), 0);
        EXPECT_EQ(libusb_get_bus_number(list[0]), 2);
        EXPECT_EQ(libusb_get_device_address(list[0]), 7);
        EXPECT_EQ(d.idVendor, 0x0547);
        EXPECT_EQ(d.idProduct, 0x1001);
        EXPECT_EQ(d.bcdDevice, 0x0123);
        ASSERT_EQ(libusb_get_device_descriptor(list[1], &d), 0);
        EXPECT_EQ(d.idVendor, 0x1234);
    }
    libusb_device* before = nullptr;
    {
        UsbDeviceList list(c);
        // The extra reference keeps the old device object alive after its list is freed. Without
        // it the pointer could dangle, or its memory could be reused for the new device and spoil
        // the comparison below.
        before = libusb_ref_device(list[0]);
    }
    a.Unplug();
    usbsim::Device reused = usbsim::Plug(test::Spec(2, 7, 0x2002));  // the address is free again
    UsbDeviceList list(c);
    ASSERT_EQ(list.Count(), 2);
    libusb_device_descriptor d{};
    // The replugged camera is now at index 1: the foreign device moved up when the first one left,
    // and a new plug goes to the end.
    libusb_get_device_descriptor(list[1], &d);
    EXPECT_EQ(libusb_get_device_address(list[1]), 7);
    EXPECT_EQ(d.idProduct, 0x2002);
    EXPECT_NE(list[1], before) << "a replugged device is a new libusb device";
    libusb_device_handle* stale = nullptr;
    // The old object stays dead although a device with the same bus and address is present again.
    EXPECT_EQ(libusb_open(before, &stale), LIBUSB_ERROR_NO_DEVICE);
    libusb_unref_device(before);
}

TEST_F(SimHost, OpenAndClaimFaults) {
    usbsim::Device cam = usbsim::Plug(test::Spec(1, 2, 0x1001));
    // Each round opens a fresh context and list, and the injected status must come back from
    // libusb_open unchanged. No handle results, so there is none to close.
    for (int status : {LIBUSB_ERROR_ACCESS, LIBUSB_ERROR_BUSY, LIBUSB_ERROR_NO_DEVICE}) {
        cam.FailOpen(status);
        libusb_context* c = nullptr;
        libusb_init(&c);
        UsbContext context(c);
        UsbDeviceList list(c);
        libusb_device_handle* h = nullptr;
        EXPECT_EQ(libusb_open(list[0], &h), status);
    }
    // A status of 0 lifts the open fault; otherwise the claim fault could not be reached.
    cam.FailOpen(0);
    cam.FailClaim(LIBUSB_ERROR_BUSY);
    libusb_context* c = nullptr;
    libusb_init(&c);
    UsbContext context(c);
    UsbDeviceList list(c);
    libusb_device_handle* h = nullptr;
    ASSERT_EQ(libusb_open(list[0], &h), 0);
    UsbHandle handle(h);
    EXPECT_EQ(libusb_claim_interface(h, 0), LIBUSB_ERROR_BUSY);
    // A refused claim does not close the handle, so the host still counts one open handle but no
    // claimed interface.
    EXPECT_EQ(cam.Host().openHandles, 1);
    EXPECT_FALSE(cam.Host().claimed);
}

TEST_F(SimHost, ClaimRefusesOtherInterfacesAndRecordsAutoDetach) {
    usbsim::Device cam = usbsim::Plug(test::Spec(1, 2, 0x1001));
    Opened o = OpenAt(1, 2);
    // OpenAt has already claimed interface 0. The refusal of interface 1 must leave that claim in
    // place, which the check on claimed confirms.
    EXPECT_EQ(libusb_claim_interface(o.handle.get(), 1), LIBUSB_ERROR_NOT_FOUND);
    EXPECT_EQ(libusb_set_auto_detach_kernel_driver(o.handle.get(), 1), 0);
    EXPECT_EQ(cam.Host().autoDetach, 1);
    EXPECT_TRUE(cam.Host().claimed);
    // Closing the handle also gives up the claim, without a call to libusb_release_interface.
    o.handle.reset();
    EXPECT_EQ(cam.Host().openHandles, 0);
    EXPECT_FALSE(cam.Host().claimed);
}

TEST_F(SimHost, CompletionRunsOnlyInsideEventHandlingOnTheCallingThread) {
    usbsim::Plug(test::Spec(1, 2, 0x1001));
    Opened o = OpenAt(1, 2);
    Watched control;
    ASSERT_EQ(control.SubmitControlIn(o.handle.get(), 0x2B, 2), 0);
    // Gives a completion that did not wait for event handling the time to show itself before the
    // counter is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(control.calls, 0) << "no callback outside libusb_handle_events";
    PumpUntil(o.context.get(), control.calls);
    EXPECT_EQ(control.calls, 1);
    EXPECT_EQ(control.thread, std::this_thread::get_id());
    EXPECT_EQ(control.status, LIBUSB_TRANSFER_COMPLETED);
    EXPECT_EQ(control.length, 2);
}

TEST_F(SimHost, BulkInCompletesWithTheQueuedChunks) {
    usbsim::Device cam = usbsim::Plug(test::Spec(1, 2, 0x1001));
    Opened o = OpenAt(1, 2);
    std::vector<uint8_t> full(4096);
    // A running pattern exposes misplaced bytes that a constant fill would hide. Values wrap at
    // 256: byte 37 is 37 * 7 = 259, stored as 3.
    for (size_t i = 0; i < full.size(); ++i) full[i] = static_cast<uint8_t>(i * 7);
    cam.PushBulk(0x81, {full});
    cam.PushBulk(0x81, {std::vector<uint8_t>(100, 1)});
    cam.PushBulk(0x81, {{}});                             // zero-length packet
    cam.PushBulk(0x81, {std::vector<uint8_t>(5000, 2)});  // more than the transfer holds
    // The second field makes the chunk end in an error, while its 10 bytes still count towards
    // actual_length.
    cam.PushBulk(0x81, {std::vector<uint8_t>(10, 3), true});

    struct Want {
        libusb_transfer_status status;
        int length;
    };
    // One row per pushed chunk, in order. The 5000-byte chunk fills the 4096-byte transfer and
    // reports an overflow; its other 904 bytes are dropped, since the next transfer gets the
    // 10-byte chunk and not the remainder.
    const Want want[] = {{LIBUSB_TRANSFER_COMPLETED, 4096},
                         {LIBUSB_TRANSFER_COMPLETED, 100},
                         {LIBUSB_TRANSFER_COMPLETED, 0},
                         {LIBUSB_TRANSFER_OVERFLOW, 4096},
                         {LIBUSB_TRANSFER_ERROR, 10}};
    // The vector gets its final size before anything is submitted, because growing it would move
    // the objects the pending transfers point to.
    std::vector<Watched> transfers(5);
    for (Watched& w : transfers) ASSERT_EQ(w.SubmitBulk(o.handle.get(), 0x81, 4096), 0);
    Pump(o.context.get());
    for (size_t i = 0; i < transfers.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(transfers[i].calls, 1);
        EXPECT_EQ(transfers[i].status, want[i].status);
        EXPECT_EQ(transfers[i].length, want[i].length);
    }
    EXPECT_EQ(transfers[0].buffer, full);
}

TEST_F(SimHost, CancelEndsATransferAtTheNextEventPass) {
    usbsim::Plug(test::Spec(1, 2, 0x1001));
    Opened o = OpenAt(1, 2);
    Watched w;
    ASSERT_EQ(w.SubmitBulk(o.handle.get(), 0x81, 512), 0);
    // Cancelling only asks for the end and returns at once. The callback, with its CANCELLED
    // status, comes in a later event round.
    ASSERT_EQ(libusb_cancel_transfer(w.transfer.get()), 0);
    EXPECT_EQ(w.calls, 0);
    PumpUntil(o.context.get(), w.calls);
    EXPECT_EQ(w.status, LIBUSB_TRANSFER_CANCELLED);
    // The transfer has already ended, so there is nothing left to cancel.
    EXPECT_EQ(libusb_cancel_transfer(w.transfer.get()), LIBUSB_ERROR_NOT_FOUND);
}

TEST_F(SimHost, ATransferWithoutDataTimesOut) {
    usbsim::Plug(test::Spec(1, 2, 0x1001));
    Opened o = OpenAt(1, 2);
    Watched w;
    ASSERT_EQ(w.SubmitBulk(o.handle.get(), 0x81, 512, 20), 0);
    PumpUntil(o.context.get(), w.calls);
    EXPECT_EQ(w.status, LIBUSB_TRANSFER_TIMED_OUT);
    EXPECT_EQ(w.length, 0);
}

TEST_F(SimHost, AStalledEndpointStallsUntilItsHaltIsCleared) {
    usbsim::Device cam = usbsim::Plug(test::Spec(1, 2, 0x1001));
    Opened o = OpenAt(1, 2);
    cam.StallEndpoint(0x81);
    // The data is queued while the endpoint is halted. The stalled transfer must not consume it:
    // the transfer submitted after the clear still receives all 64 bytes.
    cam.PushBulk(0x81, {std::vector<uint8_t>(64, 9)});
    Watched stalled;
    ASSERT_EQ(stalled.SubmitBulk(o.handle.get(), 0x81, 512), 0);
    PumpUntil(o.context.get(), stalled.calls);
    EXPECT_EQ(stalled.status, LIBUSB_TRANSFER_STALL);
    ASSERT_EQ(libusb_clear_halt(o.handle.get(), 0x81), 0);
    EXPECT_FALSE(cam.EndpointHalted(0x81));
    EXPECT_EQ(CountKind(cam, JournalKind::kClearHalt), 1u);
    Watched after;
    ASSERT_EQ(after.SubmitBulk(o.handle.get(), 0x81, 512), 0);
    PumpUntil(o.context.get(), after.calls);
    EXPECT_EQ(after.status, LIBUSB_TRANSFER_COMPLETED);
    EXPECT_EQ(after.length, 64);
}

TEST_F(SimHost, UnplugEndsPendingTransfersAndRefusesNewOnes) {
    usbsim::Device cam = usbsim::Plug(test::Spec(1, 2, 0x1001));
    Opened o = OpenAt(1, 2);
    Watched bulk, control;
    ASSERT_EQ(bulk.SubmitBulk(o.handle.get(), 0x81, 512), 0);
    // The fault keeps the control request from being answered, and its timeout of 0 sets no limit,
    // so it is still pending when the device goes.
    cam.Inject({usbsim::ControlFault::kTimeout});
    ASSERT_EQ(control.SubmitControlIn(o.handle.get(), 0x2B, 2, 0), 0);
    cam.Unplug();
    Pump(o.context.get());
    EXPECT_EQ(bulk.status, LIBUSB_TRANSFER_NO_DEVICE);
    EXPECT_EQ(control.status, LIBUSB_TRANSFER_NO_DEVICE);
    // Once the device is gone the refusal comes from the submission itself, so no callback
    // follows. Reusing the transfer is allowed because its first run has ended.
    EXPECT_EQ(bulk.SubmitBulk(o.handle.get(), 0x81, 512), LIBUSB_ERROR_NO_DEVICE);
    EXPECT_EQ(libusb_claim_interface(o.handle.get(), 0), LIBUSB_ERROR_NO_DEVICE);
    uint8_t byte = 0;
    EXPECT_EQ(libusb_control_transfer(o.handle.get(), 0xC0, 0x10, 0, 0, &byte, 1, 100),
              LIBUSB_ERROR_NO_DEVICE);
}

TEST_F(SimHost, ADisconnectFaultDropsTheDeviceAtThatRequest) {
    usbsim::Device cam = usbsim::Plug(test::Spec(1, 2, 0x1001));
    Opened o = OpenAt(1, 2);
    // The fault is tied to request 0x10. The 0x2B request before it still returns its 2 bytes, and
    // only the next call drops the device.
    cam.Inject({usbsim::ControlFault::kDisconnect, 0x10});
    uint8_t two[2];
    EXPECT_EQ(libusb_control_transfer(o.handle.get(), 0xC0, 0x2B, 0, 0, two, 2, 100), 2);
    EXPECT_EQ(libusb_control_transfer(o.handle.get(), 0xC0, 0x10, 0, 0, two, 1, 100),
              LIBUSB_ERROR_NO_DEVICE);
    EXPECT_FALSE(cam.Host().plugged);
}

struct HotplugLog {
    std::vector<std::pair<uint16_t, libusb_hotplug_event>> events;
    std::vector<std::thread::id> threads;
    bool stopAfterFirst = false;
    static int LIBUSB_CALL Callback(libusb_context*, libusb_device* d, libusb_hotplug_event e,
                                    void* user) {
        auto* log = static_cast<HotplugLog*>(user);
        libusb_device_descriptor desc{};
        // The descriptor is readable for a device that has left too, because libusb keeps it
        // cached; the test below relies on this for the LEFT event.
        libusb_get_device_descriptor(d, &desc);
        log->events.emplace_back(desc.idProduct, e);
        log->threads.push_back(std::this_thread::get_id());
        // Returning 1 tells libusb to deregister the callback, 0 keeps it.
        return log->stopAfterFirst ? 1 : 0;
    }
};

TEST_F(SimHost, HotplugCallbacksRunInsideEventHandling) {
    usbsim::Plug(test::Spec(1, 2, 0x1001));
    libusb_context* c = nullptr;
    ASSERT_EQ(libusb_init(&c), 0);
    UsbContext context(c);
    ASSERT_TRUE(libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG));
    HotplugLog log;
    libusb_hotplug_callback_handle handle = 0;
    // LIBUSB_HOTPLUG_ENUMERATE reports devices already present from inside this call, before any
    // event round. The vendor filter 0x0547 keeps the foreign device out of the log.
    ASSERT_EQ(libusb_hotplug_register_callback(
                  c, LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT,
                  LIBUSB_HOTPLUG_ENUMERATE, 0x0547, LIBUSB_HOTPLUG_MATCH_ANY,
                  LIBUSB_HOTPLUG_MATCH_ANY, HotplugLog::Callback, &log, &handle),
              0);
    ASSERT_EQ(log.events.size(), 1u) << "a present device is reported at registration";
    usbsim::Device second = usbsim::Plug(test::Spec(1, 3, 0x2002));
    usbsim::PlugSpec foreign = test::Spec(1, 4, 0x3003);
    foreign.vendorId = 0x1234;
    usbsim::Plug(foreign);
    EXPECT_EQ(log.events.size(), 1u) << "nothing outside event handling";
    // Handles the arrival before the unplug, so that the log receives both events of the second
    // camera in order.
    Pump(c);
    second.Unplug();
    Pump(c);
    const std::vector<std::pair<uint16_t, libusb_hotplug_event>> want = {
        {0x1001, LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED},
        {0x2002, LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED},
        {0x2002, LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT}};
    EXPECT_EQ(log.events, want);
    for (const auto& id : log.threads) EXPECT_EQ(id, std::this_thread::get_id());
    libusb_hotplug_deregister_callback(c, handle);
    usbsim::Plug(test::Spec(1, 5, 0x4004));
    Pump(c);
    // Still the three events from before: the plug after deregistration adds none.
    EXPECT_EQ(log.events.size(), 3u);
}

TEST_F(SimHost, AHotplugCallbackReturningOneIsDeregistered) {
    libusb_context* c = nullptr;
    ASSERT_EQ(libusb_init(&c), 0);
    UsbContext context(c);
    HotplugLog log;
    log.stopAfterFirst = true;
    // Without the enumerate flag only later plugs count. No callback handle is requested, since
    // the callback removes itself through its return value.
    ASSERT_EQ(libusb_hotplug_register_callback(c, LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED, 0,
                                               LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
                                               LIBUSB_HOTPLUG_MATCH_ANY, HotplugLog::Callback, &log,
                                               nullptr),
              0);
    usbsim::Plug(test::Spec(1, 2, 0x1001));
    // The first arrival must be handled before the second plug, so that the callback has already
    // returned 1 when the second device appears.
    Pump(c);
    usbsim::Plug(test::Spec(1, 3, 0x2002));
    Pump(c);
    EXPECT_EQ(log.events.size(), 1u);
}

TEST_F(SimHost, EventHandlingFromInsideACallbackIsRefused) {
    usbsim::Device cam = usbsim::Plug(test::Spec(1, 2, 0x1001));
    Opened o = OpenAt(1, 2);
    struct Inner {
        libusb_context* context;
        libusb_device_handle* handle;
        // The start values of 1 differ from LIBUSB_ERROR_BUSY, so the checks fail if the callback
        // never ran.
        int nested = 1;
        int sync = 1;
        int calls = 0;
    } inner{o.context.get(), o.handle.get()};
    UsbTransfer t(libusb_alloc_transfer(0));
    std::vector<uint8_t> buffer(64);
    libusb_fill_bulk_transfer(
        t.get(), o.handle.get(), 0x81, buffer.data(), 64,
        [](libusb_transfer* x) {
            // A lambda passed as a C callback cannot capture, so its state arrives through
            // user_data.
            auto* in = static_cast<Inner*>(x->user_data);
            timeval tv{0, 0};
            in->nested = libusb_handle_events_timeout(in->context, &tv);
            uint8_t b = 0;
            // A synchronous transfer has to handle events to finish, so it is refused inside a
            // callback just as the direct call is.
            in->sync = libusb_control_transfer(in->handle, 0xC0, 0x10, 0, 0, &b, 1, 100);
            ++in->calls;
        },
        &inner, 0);
    cam.PushBulk(0x81, {std::vector<uint8_t>(64, 1)});
    ASSERT_EQ(libusb_submit_transfer(t.get()), 0);
    PumpUntil(o.context.get(), inner.calls);
    EXPECT_EQ(inner.nested, LIBUSB_ERROR_BUSY);
    EXPECT_EQ(inner.sync, LIBUSB_ERROR_BUSY);
}

TEST_F(SimHost, AnotherThreadsEventHandlingCompletesOurTransfer) {
    usbsim::Device cam = usbsim::Plug(test::Spec(1, 2, 0x1001));
    Opened o = OpenAt(1, 2);
    // A pump thread holds the event role most of the time, as a frame read does.
    std::atomic<bool> stop{false};
    std::thread pump([&] {
        while (!stop) {
            timeval tv{0, 250000};
            libusb_handle_events_timeout(o.context.get(), &tv);
        }
    });
    // Each synchronous request needs its completion handled, by the pump or by this thread. Losing
    // one to the other thread would show as a result other than 2.
    for (int i = 0; i < 50; ++i) {
        uint8_t two[2] = {};
        ASSERT_EQ(libusb_control_transfer(o.handle.get(), 0xC0, 0x2B, 0, 0, two, 2, 1000), 2);
    }
    stop = true;
    // The pump checks stop only between rounds, so the join can take up to one 250 ms slice. It
    // must come before the context is destroyed.
    pump.join();
    EXPECT_EQ(cam.Requests(0x2B).size(), 50u);
}

TEST_F(SimHost, AWaiterReturnsWhenTheOtherThreadsRoundEnds) {
    usbsim::Device cam = usbsim::Plug(test::Spec(1, 2, 0x1001));
    Opened o = OpenAt(1, 2);
    // A pump thread holds the event role in long slices, as the event thread
    // does while its pipe is silent.
    std::atomic<bool> stop{false};
    std::thread pump([&] {
        while (!stop) {
            timeval tv{2, 0};
            libusb_handle_events_timeout(o.context.get(), &tv);
        }
    });
    // A caller waiting on a condition of its own (no completed flag) is
    // woken by a completion another thread's round handles, not by its own
    // time-out: ten such waits end long before one time-out would.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    int waits = 0;
    for (; waits < 10 && std::chrono::steady_clock::now() < until; ++waits) {
        std::thread writer([&] {
            // The delay lets the main thread enter its wait first, so the write completes while it
            // is waiting.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            uint8_t byte = 1;
            int sent = 0;
            EXPECT_EQ(libusb_bulk_transfer(o.handle.get(), 0x02, &byte, 1, &sent, 1000), 0);
        });
        timeval tv{5, 0};
        // Returns 0 whether it was woken or timed out, so the clock, not this result, tells the
        // two apart.
        EXPECT_EQ(libusb_handle_events_timeout(o.context.get(), &tv), 0);
        writer.join();
    }
    stop = true;
    pump.join();
    EXPECT_EQ(waits, 10);
    EXPECT_LT(std::chrono::steady_clock::now(), until) << "a wait slept out its time-out";
}

// Data that arrives once the test says so.
class LateSource : public usbsim::BulkSource {
  public:
    usbsim::BulkFill Fill(uint8_t* buffer, size_t capacity) override {
        // An empty fill leaves the transfer pending. The capacity check keeps the write to
        // buffer[0] within bounds.
        if (!arrived || capacity == 0) return {};
        buffer[0] = 0x5A;
        usbsim::BulkFill fill;
        fill.ready = true;
        fill.length = 1;
        return fill;
    }
    // Atomic because the test thread sets it while the thread handling events may be in Fill.
    std::atomic<bool> arrived{false};
};

TEST_F(SimHost, AHandlerAlreadyWaitingMindsATransferSubmittedAfterItBegan) {
    // What ends a transfer (its source's data, its time-out) may come while
    // another thread already waits in a long round; that round must see it,
    // as libusb's poll sees the device's completion and the new time-out.
    struct Case {
        const char* what;
        bool data;  // else no data and a short time-out
        libusb_transfer_status status;
    };
    const Case cases[] = {
        {"data from a source after the submission", true, LIBUSB_TRANSFER_COMPLETED},
        {"a time-out shorter than the round", false, LIBUSB_TRANSFER_TIMED_OUT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        usbsim::Device cam = usbsim::Plug(test::Spec(1, 2, 0x1001));
        auto source = std::make_shared<LateSource>();
        // Without a source the endpoint never has data, so in the second case only the 50 ms
        // timeout can end the transfer.
        if (c.data) cam.SetBulkSource(0x81, source);
        Opened o = OpenAt(1, 2);
        std::atomic<bool> stop{false};
        std::thread pump([&] {
            while (!stop) {
                timeval tv{5, 0};
                libusb_handle_events_timeout(o.context.get(), &tv);
            }
        });
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The pump must already be inside its round before the submission; a round begun
        // afterwards would know the transfer from the start and prove nothing.
        while (!usbsim::HandlingEvents(o.context.get()) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(usbsim::HandlingEvents(o.context.get()));

        // Read before the wait, since a wait that times out also returns 0. An unchanged counter
        // afterwards shows that the wait was ended by the transfer.
        const uint64_t timedOut = usbsim::Stats().waitsTimedOut;
        Watched w;
        ASSERT_EQ(w.SubmitBulk(o.handle.get(), 0x81, 64, c.data ? 0 : 50), 0);
        source->arrived = true;
        // Waits behind the pump's round, which ends with the transfer.
        timeval tv{2, 0};
        EXPECT_EQ(libusb_handle_events_timeout(o.context.get(), &tv), 0);
        EXPECT_EQ(w.calls, 1);
        EXPECT_EQ(w.status, c.status);
        EXPECT_EQ(usbsim::Stats().waitsTimedOut, timedOut) << "the wait slept out its time-out";

        // The order matters: stop is set first, then the small write completes and ends the pump's
        // current round. The other way round, the pump could begin another 5 s round before seeing
        // stop.
        stop = true;
        uint8_t byte = 1;
        int sent = 0;
        EXPECT_EQ(libusb_bulk_transfer(o.handle.get(), 0x02, &byte, 1, &sent, 1000), 0);
        pump.join();
        // Frees bus 1, address 2 for the next case, which plugs its camera there again.
        cam.Unplug();
    }
}

TEST_F(SimHost, DeviceMemoryIsRefusedUnlessAllowed) {
    usbsim::Device cam = usbsim::Plug(test::Spec(1, 2, 0x1001));
    Opened o = OpenAt(1, 2);
    EXPECT_EQ(libusb_dev_mem_alloc(o.handle.get(), 0x10000), nullptr);
    cam.AllowDeviceMemory(true);
    unsigned char* memory = libusb_dev_mem_alloc(o.handle.get(), 0x10000);
    ASSERT_NE(memory, nullptr);
    // Writes all 65536 bytes, so the memory must be usable over its full size.
    std::memset(memory, 1, 0x10000);
    EXPECT_EQ(cam.Host().deviceMemoryBuffers, 1u);
    EXPECT_EQ(libusb_dev_mem_free(o.handle.get(), memory, 0x10000), 0);
    EXPECT_EQ(cam.Host().deviceMemoryBuffers, 0u);
}

TEST_F(SimHost, ResetSucceedsOrFailsAsInjected) {
    usbsim::Device cam = usbsim::Plug(test::Spec(1, 2, 0x1001));
    Opened o = OpenAt(1, 2);
    EXPECT_EQ(libusb_reset_device(o.handle.get()), 0);
    cam.FailReset(LIBUSB_ERROR_NOT_FOUND);
    EXPECT_EQ(libusb_reset_device(o.handle.get()), LIBUSB_ERROR_NOT_FOUND);
    // The failed reset is journalled as well as the successful one.
    EXPECT_EQ(CountKind(cam, JournalKind::kReset), 2u);
}

TEST_F(SimHost, BulkOutIsJournalledWithItsData) {
    usbsim::Device cam = usbsim::Plug(test::Spec(1, 2, 0x1001));
    Opened o = OpenAt(1, 2);
    std::vector<uint8_t> data = {1, 2, 3, 4, 5};
    int sent = 0;
    // The top bit of an endpoint address gives the direction: 0x02 sends to the device, 0x81 reads
    // from it.
    ASSERT_EQ(libusb_bulk_transfer(o.handle.get(), 0x02, data.data(), 5, &sent, 100), 0);
    EXPECT_EQ(sent, 5);
    const auto journal = cam.Journal();
    // Must be an ASSERT, because back() on an empty journal is undefined.
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.back().kind, JournalKind::kBulkOut);
    EXPECT_EQ(journal.back().endpoint, 0x02);
    EXPECT_EQ(journal.back().data, data);
}

TEST_F(SimHost, FreeTransferFlagFreesAfterTheCallback) {
    usbsim::Device cam = usbsim::Plug(test::Spec(1, 2, 0x1001));
    Opened o = OpenAt(1, 2);
    // A raw pointer, not a UsbTransfer: the flags below make libusb free the transfer, and an
    // owning wrapper would free it again. Neither it nor the buffer may be touched after the
    // callback.
    libusb_transfer* t = libusb_alloc_transfer(0);
    // LIBUSB_TRANSFER_FREE_BUFFER releases the buffer with free(), so it has to come from malloc.
    auto* buffer = static_cast<unsigned char*>(std::malloc(64));
    static int calls;
    // The static keeps its value between runs in one process, so a repeated test has to reset it.
    calls = 0;
    libusb_fill_bulk_transfer(
        t, o.handle.get(), 0x81, buffer, 64, [](libusb_transfer*) { ++calls; }, nullptr, 0);
    t->flags = LIBUSB_TRANSFER_FREE_BUFFER | LIBUSB_TRANSFER_FREE_TRANSFER;
    cam.PushBulk(0x81, {std::vector<uint8_t>(8, 1)});
    ASSERT_EQ(libusb_submit_transfer(t), 0);
    PumpUntil(o.context.get(), calls);
    EXPECT_EQ(calls, 1);  // the leak checker of the sanitizer build sees the rest
}

TEST_F(SimHost, TransferAllocationFailsWhenInjected) {
    // Exactly the next two allocations fail; the third succeeds and is freed by hand.
    usbsim::FailTransferAllocations(2);
    EXPECT_EQ(libusb_alloc_transfer(0), nullptr);
    EXPECT_EQ(libusb_alloc_transfer(0), nullptr);
    libusb_transfer* t = libusb_alloc_transfer(0);
    EXPECT_NE(t, nullptr);
    libusb_free_transfer(t);
}

}  // namespace
}  // namespace vandrel

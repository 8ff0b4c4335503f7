// Every entry of the network-camera library on the test build's scripted
// cameras: records, opening, frames, parameters, events, recording.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/vandrelnam_sim.h"
#include "video_file_reader.h"

namespace {

// The events the library raised, with the thread each came on.
struct EventLog {
    // Guards the event list and the thread flag, because the library calls back on threads of its
    // own while the test reads.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<unsigned, unsigned>> events;
    // Falls to false at the first event delivered on the test's own thread and stays so. It is
    // also true while nothing has arrived, so a test waits for an event before it relies on it.
    bool foreignThreadsOnly = true;
    std::thread::id testThread = std::this_thread::get_id();

    // Static, so that it fits the library's plain function pointer; the context carries the log
    // given to Vandrelnam_Init. The event is stored before the waiters are woken, so a woken
    // WaitFor finds it.
    static void Callback(unsigned event, unsigned param, void* context, OrvixnamEventExtra*) {
        auto* log = static_cast<EventLog*>(context);
        std::lock_guard<std::mutex> lock(log->mutex);
        log->events.emplace_back(event, param);
        if (std::this_thread::get_id() == log->testThread) log->foreignThreadsOnly = false;
        log->changed.notify_all();
    }
    // Counts matching events since the log began, not since the call. An event that came earlier
    // therefore satisfies the wait at once, and waiting for a further one needs a higher count.
    // Returns false when the time runs out.
    bool WaitFor(unsigned event, unsigned param, int count = 1, int ms = 3000) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(ms), [&] {
            int seen = 0;
            for (const auto& e : events) seen += e.first == event && e.second == param;
            return seen >= count;
        });
    }
    // Counts an event whatever its parameter, unlike WaitFor, which matches both.
    int Count(unsigned event) {
        std::lock_guard<std::mutex> lock(mutex);
        int seen = 0;
        for (const auto& e : events) seen += e.first == event;
        return seen;
    }
};

// Gives each test freshly reset scripted cameras and a library whose events go to the test's own
// log.
class SimLibraryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        VnSim_Reset();
        Vandrelnam_Init(&EventLog::Callback, &log);
    }
    // The library is shut down before the cameras are reset and before the log is destroyed, since
    // its callback holds a pointer to the log. One test calls Vandrelnam_Fini itself, so a second
    // call has to be harmless.
    void TearDown() override {
        Vandrelnam_Fini();
        VnSim_Reset();
    }
    // Looks the camera up through the library's own listing. When it is missing the test is marked
    // failed but goes on with a zeroed record, so callers need no check of their own.
    static OrvixnamDevice Record(const char* id) {
        OrvixnamDevice records[VANDRELNAM_MAX] = {};
        const int n = Vandrelnam_Enum(records, VANDRELNAM_MAX);
        for (int i = 0; i < n; ++i)
            if (std::strcmp(records[i].id, id) == 0) return records[i];
        ADD_FAILURE() << "no record " << id;
        return OrvixnamDevice{};
    }
    EventLog log;
};

TEST_F(SimLibraryTest, RecordsCarryTheScriptedCapabilitiesAndRanges) {
    EXPECT_STREQ(DllPrefix(), "Vandrelnam");
    OrvixnamDevice records[VANDRELNAM_MAX];
    // The nonzero fill shows up any field the library leaves unwritten, such as the end of a text
    // that is not filled with NULs.
    std::memset(records, 0x7F, sizeof records);
    ASSERT_EQ(Vandrelnam_Enum(records, VANDRELNAM_MAX), 3);
    const struct {
        const char* id;
        const char* name;
        uint32_t capabilities;
        int absent;  // an id the camera lacks
    } expected[] = {
        {"~SIMNET-A", "SimNet A", 0x40 | 0x800, 17 + 100},  // none absent
        {"~SIMNET-B", "SimNet B", 0x20 | 0x4000, 36},
        {"~SIMNET-C", "SimNet C", 0, 12},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].id);
        const OrvixnamDevice& d = records[i];
        EXPECT_STREQ(d.id, expected[i].id);
        EXPECT_STREQ(d.name, expected[i].name);
        EXPECT_EQ(d.capabilities, expected[i].capabilities);
        // Fields are NUL-filled past their text.
        EXPECT_EQ(d.id[sizeof d.id - 1], '\0');
        EXPECT_EQ(d.name[sizeof d.name - 1], '\0');
        EXPECT_EQ(d.para[1].absent, 0u);
        EXPECT_LE(d.para[1].min, d.para[1].def);
        EXPECT_LE(d.para[1].def, d.para[1].max);
        EXPECT_NE(d.para[15].absent, 0u) << "id 15 is no parameter";
        // An id at or beyond VANDRELNAM_MAX_PARA would index past the parameter table, so a row
        // with such an id skips the check.
        if (expected[i].absent < VANDRELNAM_MAX_PARA) {
            EXPECT_NE(d.para[expected[i].absent].absent, 0u);
        }
    }
    // The count given is never passed, and the record after it is untouched.
    std::memset(records, 0x7F, sizeof records);
    EXPECT_EQ(Vandrelnam_Enum(records, 2), 2);
    EXPECT_EQ(static_cast<unsigned char>(records[2].id[0]), 0x7F);
    // Room for no record and a null array both give 0, the latter even with a count of 64.
    EXPECT_EQ(Vandrelnam_Enum(records, 0), 0);
    EXPECT_EQ(Vandrelnam_Enum(nullptr, 64), 0);

    OrvixnamResolution res;
    std::memset(&res, 0x7F, sizeof res);
    // The record is valid again here, because the listing of two rewrote it after the second fill.
    // The return value and res.count both give the number of resolutions.
    ASSERT_EQ(Vandrelnam_get_Resolution(&records[0], &res), 2);
    EXPECT_EQ(res.count, 2u);
    EXPECT_EQ(res.width[0], 640);
    EXPECT_EQ(res.height[1], 240);
    OrvixnamDevice unknown{};
    std::strcpy(unknown.id, "~NOBODY");
    EXPECT_EQ(Vandrelnam_get_Resolution(&unknown, &res), 0);
}

TEST_F(SimLibraryTest, PulledFramesAreTheGeneratedBgrPattern) {
    OrvixnamDevice device = Record("~SIMNET-A");
    HOrvixnam h = Vandrelnam_Open(&device);
    ASSERT_NE(h, nullptr);
    int32_t w = 0, hh = 0;
    ASSERT_EQ(Vandrelnam_get_Size(h, &w, &hh), 0);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(hh, 480);
    std::vector<uint8_t> buffer(vntest::PaddedRow(w) * hh);
    EXPECT_LT(Vandrelnam_PullImage(h, buffer.data(), 24, &w, &hh), 0)
        << "no frame before the start";
    ASSERT_EQ(Vandrelnam_StartPullModeWithCallback(h, &log), 0);
    ASSERT_TRUE(log.WaitFor(VANDRELNAM_EVENT_IMAGE, 0));
    ASSERT_EQ(Vandrelnam_PullImage(h, buffer.data(), 24, &w, &hh), 0);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(hh, 480);
    // Any frame number n: blue runs with x + n; green and red name the pixel.
    const uint32_t n = (buffer[0] + 256u) % 256u;
    // The first pixel's blue byte supplied n, and every pixel is checked against that one number.
    // A frame put together from two different ones would therefore fall short of the full count.
    // Row padding is left out.
    size_t same = 0;
    for (int y = 0; y < hh; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t want[3];
            VnSim_Pattern(n, x, y, want);
            same += std::memcmp(&buffer[vntest::PaddedRow(w) * y + 3 * x], want, 3) == 0;
        }
    EXPECT_EQ(same, size_t(w) * hh);
    EXPECT_LT(Vandrelnam_PullImage(h, buffer.data(), 8, &w, &hh), 0) << "only 24 bits";
    EXPECT_TRUE(log.foreignThreadsOnly);
    Vandrelnam_Close(h);
}

// Covers both directions: values the program puts and reads back, and a change made on the
// camera's side, which must raise an event.
TEST_F(SimLibraryTest, ParametersReachTheCameraAndItsChangesRaiseThree) {
    OrvixnamDevice device = Record("~SIMNET-B");
    HOrvixnam h = Vandrelnam_Open(&device);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(Vandrelnam_StartPullModeWithCallback(h, &log), 0);
    const struct {
        int id, value;
        bool accepted;
    } cases[] = {
        {1, 12345, true}, {4, 5000, true}, {129, 1, true},  // 129: B's vertical flip
        {36, 1, false},                                     // absent on B
        {15, 1, false},   {200, 1, false}, {-1, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Vandrelnam_put_Para(h, c.id, c.value) == 0, c.accepted);
        // The value -7 is in none of the cases, so it shows whether a refused read wrote to the
        // output.
        int32_t v = -7;
        EXPECT_EQ(Vandrelnam_get_Para(h, c.id, &v) == 0, c.accepted);
        EXPECT_EQ(v, c.accepted ? c.value : -7) << "a refused read leaves the value";
    }
    // This changes the gain on the camera itself, without a put from the program. The event's
    // parameter is the id that changed, 2, and a read then returns the new value 300.
    ASSERT_EQ(VnSim_ChangePara("~SIMNET-B", 2, 300), 0);
    EXPECT_TRUE(log.WaitFor(VANDRELNAM_EVENT_PARA, 2));
    int32_t gain = 0;
    EXPECT_EQ(Vandrelnam_get_Para(h, 2, &gain), 0);
    EXPECT_EQ(gain, 300);
    EXPECT_EQ(Vandrelnam_get_Device(h, &device), 0);
    EXPECT_STREQ(device.id, "~SIMNET-B");
    Vandrelnam_Close(h);
}

TEST_F(SimLibraryTest, OpenFailuresRemovalsAndRaisedEvents) {
    OrvixnamDevice device = Record("~SIMNET-C");
    // The failure stays switched on until the call with 0, after which the same record opens
    // normally further down.
    VnSim_FailOpen("~SIMNET-C", 1);
    EXPECT_EQ(Vandrelnam_Open(&device), nullptr);
    VnSim_FailOpen("~SIMNET-C", 0);
    OrvixnamDevice stranger = device;
    std::strcpy(stranger.id, "~NOBODY");
    EXPECT_EQ(Vandrelnam_Open(&stranger), nullptr);
    EXPECT_EQ(Vandrelnam_Open(nullptr), nullptr);
    // An identifier without its NUL is cut inside its field, not read past it.
    OrvixnamDevice unterminated = device;
    std::memset(unterminated.id, 'X', sizeof unterminated.id);
    EXPECT_EQ(Vandrelnam_Open(&unterminated), nullptr);

    HOrvixnam h = Vandrelnam_Open(&device);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(Vandrelnam_StartPullModeWithCallback(h, &log), 0);
    // The camera goes while its handle is open and streaming. Both the list event and the error
    // event are expected, the listing drops from three to two, and the handle must still be closed
    // by the program.
    ASSERT_EQ(VnSim_RemoveDevice("~SIMNET-C"), 0);
    EXPECT_TRUE(log.WaitFor(VANDRELNAM_EVENT_LIST, 0));
    EXPECT_TRUE(log.WaitFor(VANDRELNAM_EVENT_ERROR, 0));
    OrvixnamDevice records[VANDRELNAM_MAX];
    EXPECT_EQ(Vandrelnam_Enum(records, VANDRELNAM_MAX), 2);
    Vandrelnam_Close(h);
    // The parameter 9 keeps these apart from the list and error events logged above with 0. They
    // arrive although no camera is open any more, since delivery depends on Vandrelnam_Init and
    // not on a handle.
    for (unsigned event : {1u, 3u, 128u}) {
        EXPECT_EQ(VnSim_RaiseEvent(event, 9), 1);
        EXPECT_TRUE(log.WaitFor(event, 9));
    }
    EXPECT_TRUE(log.foreignThreadsOnly);
    // After _Fini nothing is delivered.
    Vandrelnam_Fini();
    // The result 0, against 1 before the shutdown, tells that no callback received the event.
    EXPECT_EQ(VnSim_RaiseEvent(1, 10), 0);
    // Null handles are refused, not followed.
    int32_t v = 0;
    EXPECT_LT(Vandrelnam_get_Para(nullptr, 1, &v), 0);
    EXPECT_LT(Vandrelnam_put_Para(nullptr, 1, 1), 0);
    EXPECT_LT(Vandrelnam_get_Size(nullptr, &v, &v), 0);
    EXPECT_LT(Vandrelnam_StartPullModeWithCallback(nullptr, nullptr), 0);
    EXPECT_LT(Vandrelnam_Record(nullptr, "x.ser"), 0);
    Vandrelnam_Close(nullptr);
}

TEST_F(SimLibraryTest, TheCameraRecordsItsFramesByItself) {
    OrvixnamDevice device = Record("~SIMNET-A");
    HOrvixnam h = Vandrelnam_Open(&device);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(Vandrelnam_StartPullModeWithCallback(h, &log), 0);
    // A writable array is needed, because mkdtemp replaces the X characters in place with the name
    // it chose.
    char dir[] = "/tmp/vandrelnam-record.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/camera.ser";
    // A path in a directory that does not exist is refused, and the failure must not stop the next
    // recording from starting.
    EXPECT_LT(Vandrelnam_Record(h, (std::string(dir) + "/missing/camera.ser").c_str()), 0);
    ASSERT_EQ(Vandrelnam_Record(h, path.c_str()), 0);
    // Nobody pulls: the recording takes the frames all the same.
    const int before = log.Count(VANDRELNAM_EVENT_IMAGE);
    // WaitFor counts from the start of the log, so the images already seen are added: with 2
    // before, it waits for 6 in all. Four new events leave one to spare over the three frames
    // demanded of the file.
    ASSERT_TRUE(log.WaitFor(VANDRELNAM_EVENT_IMAGE, 0, before + 4));
    // A null path ends the recording, which has to happen before the file is read back and its
    // frame count checked.
    ASSERT_EQ(Vandrelnam_Record(h, nullptr), 0);
    const vntest::VideoFile file = vntest::ReadSer(path);
    ASSERT_TRUE(file.ok);
    EXPECT_EQ(file.width, 640);
    EXPECT_EQ(file.colour, 101);  // the camera's own frames, blue first
    EXPECT_GE(file.headerFrames, 3);
    // The time stamps must rise strictly, so two frames with the same stamp fail too.
    for (size_t i = 1; i < file.stamps.size(); ++i) EXPECT_GT(file.stamps[i], file.stamps[i - 1]);
    Vandrelnam_Close(h);
    // The file goes first, as rmdir removes only an empty directory.
    std::remove(path.c_str());
    rmdir(dir);
}

TEST_F(SimLibraryTest, TheJournalNamesTheCallsReceived) {
    // Clears whatever the fixture's set-up may have logged, since the journal is compared as a
    // whole below.
    DllClearJournal();
    // The flags stay 0 after this call although its second argument is 1; the later call with 3
    // and 3 sets both bits.
    Vandrelnam_PriFlag(0, 1);
    EXPECT_EQ(DllPrivateFlags(), 0u);
    Vandrelnam_PriFlag(3, 3);
    EXPECT_EQ(DllPrivateFlags(), 3u);
    // The first call only asks for the length, and one byte is added for the NUL. The text
    // expected here has 24 characters, which makes a buffer of 25.
    std::vector<char> text(DllJournal(nullptr, 0) + 1);
    DllJournal(text.data(), static_cast<uint32_t>(text.size()));
    EXPECT_STREQ(text.data(), "PriFlag 0 1\nPriFlag 3 3\n");
}

}  // namespace

#pragma once
// The network camera wrapper on the scripted cameras of the network-camera
// library's test build: the record found by enumeration, the camera opened
// through the program's binding, the library's events handed to the camera
// as the control panel hands them (the wrapper's eventOccurred, emitted on
// the library's thread), and the library's journal of opens, puts and
// closes read back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "camera/base/lib_loader.h"
#include "camera/network/zx_ncamera.h"
#include "sim/vandrelnam_sim.h"
#include "tests/app/support/app_test_support.h"

namespace ncamtest {

using apptest::spin;
using apptest::waitFor;

// The test build's own entries, resolved from the library the program bound.
template <typename F>
F simEntry(const char* name) {
    auto f = reinterpret_cast<F>(g_lib->namLib->resolve(name));
    EXPECT_NE(f, nullptr) << name;
    return f;
}
inline void simReset() {
    simEntry<decltype(&VnSim_Reset)>("VnSim_Reset")();
}
inline void simFailOpen(const char* id, bool fail) {
    simEntry<decltype(&VnSim_FailOpen)>("VnSim_FailOpen")(id, fail ? 1 : 0);
}
// A change on the camera's side: stored, and event 3 raised while it is open.
inline void simChange(const char* id, int para, int value) {
    simEntry<decltype(&VnSim_ChangePara)>("VnSim_ChangePara")(id, para, value);
}
inline int simPara(const char* id, int para) {
    return simEntry<decltype(&VnSim_Para)>("VnSim_Para")(id, para);
}
inline void simRaise(unsigned event, unsigned param) {
    simEntry<decltype(&VnSim_RaiseEvent)>("VnSim_RaiseEvent")(event, param);
}

// Hands the library's events to one camera, as the control panel does.
class EventForwarder {
  public:
    static EventForwarder& instance() {
        static EventForwarder forwarder;
        return forwarder;
    }
    // Takes the library's callback over (a main window made since had it).
    void attach(ZxCamera* camera) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_camera = camera;
        }
        g_lib->nam_Init(&EventForwarder::callback, this);
    }
    void detach() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_camera = nullptr;
    }

  private:
    static void callback(unsigned event, unsigned param, void* context, OrvixnamEventExtra*) {
        auto* self = static_cast<EventForwarder*>(context);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        // The control panel forwards everything but list changes.
        if (self->m_camera && event != VANDRELNAM_EVENT_LIST)
            emit self->m_camera->eventOccurred(event, param);
    }
    std::mutex m_mutex;
    ZxCamera* m_camera = nullptr;
};

using Events = std::vector<std::pair<int, int>>;
using Calls = std::vector<std::string>;

class NcamTest : public ::testing::Test {
  protected:
    void SetUp() override {
        simReset();
        apptest::clearStore();
        apptest::clearNamJournal();
    }
    void TearDown() override {
        EventForwarder::instance().detach();
        camera.reset();
        simReset();
    }

    // The record `_Enum` gives for the camera.
    static OrvixnamDevice record(const char* id) {
        std::vector<OrvixnamDevice> found(VANDRELNAM_MAX);
        const int n = g_lib->nam_Enum(found.data(), VANDRELNAM_MAX);
        for (int i = 0; i < n; ++i)
            if (std::strcmp(found[i].id, id) == 0) return found[i];
        ADD_FAILURE() << "no record " << id;
        return OrvixnamDevice{};
    }
    // A wrapper for the record, its events collected and forwarded.
    ZxNCamera& make(const OrvixnamDevice& device) {
        EventForwarder::instance().detach();
        camera = std::make_unique<ZxNCamera>(device);
        QObject::connect(camera.get(), &ZxCamera::sendEvent,
                         [this](eEvent e, int v) { events.emplace_back(int(e), v); });
        EventForwarder::instance().attach(camera.get());
        current = camera.get();
        return *camera;
    }
    // Made and opened (0 expected), journal and events cleared after.
    ZxNCamera& open(const OrvixnamDevice& device) {
        make(device);
        EXPECT_EQ(camera->openDevice(), 0);
        apptest::clearNamJournal();
        events.clear();
        return *camera;
    }
    ZxNCamera& open(const char* id) { return open(record(id)); }

    // The opens, puts and closes since the journal was cleared.
    static Calls calls() {
        Calls kept;
        for (const QString& line : apptest::namJournal())
            if (line.startsWith(QLatin1String("Open ")) || line.startsWith(QLatin1String("Put ")) ||
                line == QLatin1String("Close"))
                kept.push_back(line.toStdString());
        return kept;
    }
    std::vector<int> eventsOf(int code) const {
        std::vector<int> values;
        for (const auto& e : events)
            if (e.first == code) values.push_back(e.second);
        return values;
    }

    bool framesArrive(unsigned count) {
        const unsigned from = current->frameCount();
        return waitFor([&] { return current->frameCount() >= from + count; });
    }

    std::unique_ptr<ZxNCamera> camera;
    // The camera made last, wherever it went.
    ZxNCamera* current = nullptr;
    Events events;
};

}  // namespace ncamtest

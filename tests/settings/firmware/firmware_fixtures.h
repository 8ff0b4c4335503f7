/*
 * Lets the update engine run without a camera. FakeTarget::Open hands out a FakeSession, whose
 * Port() leads to the one FakePort the test owns, so flash contents and call log carry over from
 * one session to the next. Target and sessions hold plain references: the port must outlive both,
 * and the target must outlive its sessions, because they write to its SessionLog. A test sets
 * faults and busy counts first, runs the code, then reads the logs and buffers, which remain after
 * a session is destroyed.
 */
#pragma once
// Test doubles of the update engine's camera: an update port over an
// in-memory flash that records every call (faults injectable per call kind),
// a session and a target around it, and a pause that only records.
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "settings/firmware/update_engine.h"
#include "settings/firmware/update_port.h"
#include "settings/firmware/update_target.h"

namespace vandrel::test {

// Every pause of the code under test, in order; none is slept.
inline std::vector<uint32_t>& Pauses() {
    // One list for the whole test process. It keeps entries from earlier tests, so clear it before
    // checking pauses.
    static std::vector<uint32_t> pauses;
    return pauses;
}
inline void RecordPause(uint32_t ms) {
    Pauses().push_back(ms);
}

struct PortCall {
    std::string op;
    // fwwrite and fwread put the length in a, as they have no address; program puts its action in
    // a and the length in b.
    uint32_t a = 0, b = 0;  // address / length, mode, index ...
    bool operator==(const PortCall& o) const { return op == o.op && a == o.a && b == o.b; }
};

class FakePort : public UpdatePort {
  public:
    // USB: addresses in 256-byte units; network: byte addresses.
    explicit FakePort(bool network = false) : unit_(network ? 1 : 256) {}

    HRESULT WriteFlashBlock(const void* data, uint32_t length, uint32_t address) override {
        // Logged before the fault check, so failed attempts and retries show up in calls too.
        calls.push_back({"write", address, length});
        if (Fails("write")) return failure;
        const auto* p = static_cast<const uint8_t*>(data);
        // Address 2 means byte 512 over USB but byte 2 over the network.
        const size_t at = static_cast<size_t>(address) * unit_;
        std::vector<uint8_t>& flash = Flash();
        // Grows on demand and fills gaps with 0xFF: 256 bytes written at byte 512 of an empty
        // flash leave 768 bytes, the first 512 of them 0xFF.
        if (flash.size() < at + length) flash.resize(at + length, 0xFF);
        std::memcpy(flash.data() + at, p, length);
        busyLeft = busyAfterWrite;
        return S_OK;
    }
    HRESULT QueryFlashStatus() override {
        // Polls are counted here and not added to calls, so expected call sequences do not depend
        // on how often the code polls.
        ++statusPolls;
        if (busyForever) return E_PENDING;
        // With busyAfterWrite = 2, the two polls after a write return E_PENDING and the third
        // S_OK. Each successful write starts the count again.
        if (busyLeft > 0) return --busyLeft, E_PENDING;
        return S_OK;
    }
    HRESULT SetProgramMode(uint8_t mode) override {
        calls.push_back({"mode", mode, 0});
        if (Fails("mode")) return failure;
        // Returns before the mode changes, so later reads and writes stay on the flash selected
        // before.
        if (noProgramModes) return E_NOTIMPL;
        this->mode = mode;
        return S_OK;
    }
    HRESULT SendUpdateRequest30() override {
        // Logged under "reset", and the FE request under "restart"; neither consults the faults,
        // so FailAt has no effect on them.
        calls.push_back({"reset", 0, 0});
        return S_OK;
    }
    HRESULT SendUpdateRequestFE() override {
        calls.push_back({"restart", 0, 0});
        return S_OK;
    }
    HRESULT ReadFlashBlock(void* buffer, uint32_t length, uint32_t address) override {
        calls.push_back({"read", address, length});
        if (Fails("read")) return failure;
        const size_t at = static_cast<size_t>(address) * unit_;
        const std::vector<uint8_t>& flash = Flash();
        auto* out = static_cast<uint8_t*>(buffer);
        // Bytes past the end read as 0xFF, the same value that fills gaps, so an untouched flash
        // needs no setup.
        for (uint32_t i = 0; i < length; ++i) out[i] = at + i < flash.size() ? flash[at + i] : 0xFF;
        // Flips one bit in the caller's copy only. With corruptReads = 1 the first read is wrong
        // and a repeat returns the true data.
        if (corruptReads > 0 && length) {
            out[0] ^= 0x01;
            --corruptReads;
        }
        // Success is the byte count, a positive HRESULT, not S_OK.
        return static_cast<HRESULT>(length);
    }
    HRESULT PollFlashStatus(uint8_t index) override {
        // Only logs the index. The flash keeps its contents, and a later write simply replaces
        // them.
        calls.push_back({"erase", index, 0});
        if (Fails("erase")) return failure;
        return S_OK;
    }
    HRESULT bFWWrite(uint32_t length, const void* data) override {
        calls.push_back({"fwwrite", length, 0});
        if (Fails("fwwrite")) return failure;
        // Each write replaces the whole buffer, so fwread returns just the last block written.
        i2c.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length);
        return static_cast<HRESULT>(length);
    }
    HRESULT bFWRead(uint32_t length, void* buffer) override {
        calls.push_back({"fwread", length, 0});
        if (Fails("fwread")) return failure;
        const uint32_t n = std::min<uint32_t>(length, static_cast<uint32_t>(i2c.size()));
        std::memcpy(buffer, i2c.data(), n);
        // Shares its counter with ReadFlashBlock; the comma puts both the flip and the decrement
        // under the condition.
        if (corruptReads > 0 && n) static_cast<uint8_t*>(buffer)[0] ^= 1, --corruptReads;
        return static_cast<HRESULT>(shortRead ? n - 1 : n);
    }
    HRESULT get_DeviceBuildVersion(char* text, uint32_t size) override {
        return std::snprintf(text, size, "1.0.0.20260101"), S_OK;
    }
    HRESULT ProgramFpga(uint8_t action, const uint8_t* image, uint32_t length,
                        PVANDRELCAM_PROGRESS_CALLBACK callback, void* context) override {
        calls.push_back({"program", action, length});
        programmed.assign(image, image + length);
        if (callback) callback(50, context);
        // Checked last, unlike in the other calls: a failing program has already stored the image
        // and reported 50 to the callback.
        return Fails("program") ? failure : S_OK;
    }

    // Calls of one kind, in order.
    std::vector<PortCall> Calls(const std::string& op) const {
        std::vector<PortCall> out;
        for (const PortCall& c : calls)
            if (c.op == op) out.push_back(c);
        return out;
    }
    std::vector<std::string> Ops() const {
        std::vector<std::string> out;
        for (const PortCall& c : calls) out.push_back(c.op);
        return out;
    }
    // `op` fails from its n-th call (from 1) for `count` calls (-1: all).
    void FailAt(const std::string& op, int nth, int count = -1) { faults[op] = {nth, count}; }

    // Mode 1 selects the FPGA flash and any other value the firmware flash, so the last successful
    // SetProgramMode decides where data goes.
    std::vector<uint8_t>& Flash() { return mode == 1 ? fpgaFlash : firmwareFlash; }
    const std::vector<uint8_t>& Flash() const { return mode == 1 ? fpgaFlash : firmwareFlash; }

    std::vector<PortCall> calls;
    std::vector<uint8_t> firmwareFlash, fpgaFlash, i2c, programmed;
    uint8_t mode = 0;
    int busyAfterWrite = 0, busyLeft = 0, statusPolls = 0;
    bool busyForever = false, noProgramModes = false, shortRead = false;
    int corruptReads = 0;
    HRESULT failure = E_FAIL;

  private:
    // Calls are counted per op, and only once FailAt has named it; earlier ones do not count.
    // FailAt("write", 3, 2) lets two writes pass, fails the third and fourth, and lets the fifth
    // pass. A negative count keeps failing from the nth call on.
    bool Fails(const std::string& op) {
        const auto it = faults.find(op);
        if (it == faults.end()) return false;
        int& seen = counts[op];
        ++seen;
        const auto [nth, count] = it->second;
        return seen >= nth && (count < 0 || seen < nth + count);
    }

    uint32_t unit_;
    std::map<std::string, std::pair<int, int>> faults;
    std::map<std::string, int> counts;
};

// What the engine did to the camera around the port.
struct SessionLog {
    // Equal counts show that every session opened was also destroyed.
    int opened = 0, closed = 0;
    std::vector<std::pair<uint16_t, uint16_t>> leds;  // (state, period)
    std::vector<uint8_t> gigeWritten;
    int gigeReads = 0;
};

class FakeSession : public UpdateSession {
  public:
    FakeSession(FakePort& port, SessionLog& log) : port_(port), log_(log) { ++log_.opened; }
    ~FakeSession() override { ++log_.closed; }

    HRESULT OpenResult() override { return openResult; }
    std::string ModelName() override { return modelName; }
    HRESULT HardwareVersion(std::string& text) override {
        // The text is filled in even when hardwareResult is a failure, so a caller that ignores
        // the result still sees a version.
        text = hardware;
        return hardwareResult;
    }
    bool IsNetwork() const override { return network; }
    void SetLed(uint16_t state, uint16_t period) override { log_.leds.push_back({state, period}); }
    UpdatePort& Port() override { return port_; }
    HRESULT GigeWrite(uint32_t length, const void* data) override {
        const auto* p = static_cast<const uint8_t*>(data);
        log_.gigeWritten.assign(p, p + length);
        return S_OK;
    }
    HRESULT GigeRead(uint32_t length, void* buffer) override {
        ++log_.gigeReads;
        // Clipped to what GigeWrite last stored; a longer request gets fewer bytes, and the return
        // value tells how many.
        const uint32_t n =
            std::min<uint32_t>(length, static_cast<uint32_t>(log_.gigeWritten.size()));
        std::memcpy(buffer, log_.gigeWritten.data(), n);
        return static_cast<HRESULT>(n);
    }

    HRESULT openResult = S_OK;
    std::string modelName = "AB 12 (USB3.0)";
    std::string hardware = "1.4";
    HRESULT hardwareResult = S_OK;
    bool network = false;

  private:
    FakePort& port_;
    SessionLog& log_;
};

class FakeTarget : public UpdateTarget {
  public:
    explicit FakeTarget(FakePort& port) : port_(port) {}
    std::unique_ptr<UpdateSession> Open(const std::string& id) override {
        // Recorded before the noHandle check, so refused opens are listed too, although log.opened
        // does not count them.
        openedIds.push_back(id);
        if (noHandle) return nullptr;
        auto session = std::make_unique<FakeSession>(port_, log);
        // Each Open starts from the default fields, so settings such as network or openResult must
        // be made here, before the caller receives the session.
        if (configure) configure(*session);
        return session;
    }

    SessionLog log;
    std::vector<std::string> openedIds;
    bool noHandle = false;
    std::function<void(FakeSession&)> configure;

  private:
    FakePort& port_;
};

}  // namespace vandrel::test

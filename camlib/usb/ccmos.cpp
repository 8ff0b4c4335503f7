/*
 * Carries CMOS sensor register traffic over the camera's vendor requests, with request codes taken
 * from virtual getters so that a derived model can swap them. List writes funnel each pair through
 * the masked single write.
 */
#include "usb/ccmos.h"

#include "usb/register_list.h"
#include "usb/usb_protocol.h"

namespace vandrel {
namespace {

constexpr uint16_t kSensorAnswerLength = 3;

}  // namespace

uint8_t CCmos::GetReadRegReq() const {
    return usbproto::kReqReadReg;
}

uint8_t CCmos::GetWriteRegReq() const {
    return usbproto::kReqWriteReg;
}

HRESULT CCmos::WriteReg(uint16_t reg, uint16_t value) {
    // Register and value are XORed with the same mask word, whereas ReadReg sends its register
    // unmasked.
    const uint16_t mask = MaskWord();
    return WriteRegReq(GetWriteRegReq(), reg ^ mask, value ^ mask);
}

HRESULT CCmos::ReadReg(uint16_t reg, uint16_t* value) {
    if (!value) return E_POINTER;
    uint8_t answer[kSensorAnswerLength] = {};
    uint32_t received = 0;
    const HRESULT hr = VenReq({kDirIn, GetReadRegReq(), 0, reg}, answer, sizeof answer, &received);
    if (hr < 0) return hr;
    // Two bytes are enough: 0x12, 0x34 gives 0x1234, and the third is ignored.
    if (received < 2) return E_FAIL;
    *value = static_cast<uint16_t>((answer[0] << 8) | answer[1]);
    return S_OK;
}

HRESULT CCmos::WriteRegList(const uint16_t* list, uint32_t words) {
    const auto lock = LockDevice();
    return WriteRegisterPairs(
        list, words, [this](uint16_t reg, uint16_t value) { return WriteReg(reg, value); });
}

HRESULT CCmos::SetClockSelect(uint8_t select) {
    return VenReq({kDirOut, usbproto::kReqReadReg, 0, static_cast<uint16_t>(select & 3)}, nullptr,
                  0, nullptr);
}

}  // namespace vandrel

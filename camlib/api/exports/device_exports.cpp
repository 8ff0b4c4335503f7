// Exports of the device's input/output lines, LEDs, memories, serial line,
// pipes, flash, raw vendor requests, hardware events and guide port.
#include "api/exports/export_narrowing.h"
#include "api/exports/export_table.h"
#include "settings/firmware/flash_image.h"

using namespace vandrel;

namespace {

// The handle goes to the trace line as an untyped address. The bodies that trace do so before
// their null test, so a null handle passes through here unchanged; it is not dereferenced.
void* Handle(HVandrelcam h) {
    return static_cast<void*>(h);
}

// Drops the byte type of a buffer pointer, so the trace arguments carry a plain address and not
// something a text format could take for characters. The buffer itself is not read.
const void* Address(const void* p) {
    return p;
}

// Keeps the value modulo 65536 and reports nothing when high bits are lost: 65537 goes on as 1.
uint16_t Low16(unsigned value) {
    return static_cast<uint16_t>(value);
}

}  // namespace

extern "C" {

VANDRELCAM_API HRESULT Vandrelcam_IoControl(HVandrelcam h, unsigned ioLineNumber, unsigned nType,
                                            int inVal, int* outVal) {
    // Because tracing precedes the null test, a call refused for its null handle is traced too.
    VANDREL_TRACE(Vandrelcam_IoControl, Handle(h), ioLineNumber, nType, inVal,
                  static_cast<void*>(outVal));
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_IoControl, HRESULT, h,
                         camera.IoControl(ioLineNumber, nType, inVal, outVal));
}

VANDRELCAM_API HRESULT Vandrelcam_put_LEDState(HVandrelcam h, unsigned iLed, unsigned iState,
                                               unsigned iPeriod) {
    const uint16_t led = Low16(iLed);
    const uint16_t state = Low16(iState);
    // The period is cut to 16 bits first and raised afterwards, so the 500 ms floor holds for the
    // value the camera gets. With state 2, a period of 65636 is cut to 100 and then raised to 500;
    // raising before cutting would let 100 through.
    const uint16_t period = LedPeriod(state, Low16(iPeriod));
    // Shows the narrowed period as the caller asked for it, not the raised one: state 2 with a
    // period of 100 is traced as 100 but sent as 500.
    VANDREL_TRACE(Vandrelcam_put_LEDState, Handle(h), led, state, Low16(iPeriod));
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_put_LEDState, HRESULT, h,
                         camera.put_LEDState(led, state, period));
}

VANDRELCAM_API HRESULT Vandrelcam_read_EEPROM(HVandrelcam h, unsigned addr, unsigned char* pBuffer,
                                              unsigned nBufferLen) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_read_EEPROM, HRESULT, h,
                         camera.read_EEPROM(addr, pBuffer, nBufferLen));
}

VANDRELCAM_API HRESULT Vandrelcam_write_EEPROM(HVandrelcam h, unsigned addr,
                                               const unsigned char* pBuffer, unsigned nBufferLen) {
    VANDREL_TRACE(Vandrelcam_write_EEPROM, Handle(h), addr, Address(pBuffer), nBufferLen);
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_write_EEPROM, HRESULT, h,
                         camera.write_EEPROM(addr, pBuffer, nBufferLen));
}

VANDRELCAM_API HRESULT DllRdEEPROM(HVandrelcam h, unsigned addr, unsigned char* pBuffer,
                                   unsigned nBufferLen) {
    if (!h) return kNullHandle;
    // RdEEPROM is a separate operation of the camera object from the read_EEPROM that
    // Vandrelcam_read_EEPROM reaches, so neither export can simply forward to the other.
    return VANDREL_REACH(DllRdEEPROM, HRESULT, h, camera.RdEEPROM(addr, pBuffer, nBufferLen));
}

VANDRELCAM_API HRESULT DllWrEEPROM(HVandrelcam h, unsigned addr, const unsigned char* pBuffer,
                                   unsigned nBufferLen) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(DllWrEEPROM, HRESULT, h, camera.WrEEPROM(addr, pBuffer, nBufferLen));
}

VANDRELCAM_API HRESULT Vandrelcam_read_UART(HVandrelcam h, unsigned char* pBuffer,
                                            unsigned nBufferLen) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_read_UART, HRESULT, h, camera.read_UART(pBuffer, nBufferLen));
}

VANDRELCAM_API HRESULT Vandrelcam_write_UART(HVandrelcam h, const unsigned char* pBuffer,
                                             unsigned nBufferLen) {
    VANDREL_TRACE(Vandrelcam_write_UART, Handle(h), Address(pBuffer), nBufferLen);
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_write_UART, HRESULT, h, camera.write_UART(pBuffer, nBufferLen));
}

VANDRELCAM_API HRESULT Vandrelcam_read_Pipe(HVandrelcam h, unsigned pipeId, void* pBuffer,
                                            unsigned nBufferLen) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_read_Pipe, HRESULT, h,
                         camera.read_Pipe(pipeId, pBuffer, nBufferLen));
}

VANDRELCAM_API HRESULT Vandrelcam_write_Pipe(HVandrelcam h, unsigned pipeId, const void* pBuffer,
                                             unsigned nBufferLen) {
    // pBuffer is already an untyped pointer here, so it needs no Address call as the byte buffers
    // do.
    VANDREL_TRACE(Vandrelcam_write_Pipe, Handle(h), pipeId, pBuffer, nBufferLen);
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_write_Pipe, HRESULT, h,
                         camera.write_Pipe(pipeId, pBuffer, nBufferLen));
}

VANDRELCAM_API HRESULT Vandrelcam_feed_Pipe(HVandrelcam h, unsigned pipeId) {
    VANDREL_TRACE(Vandrelcam_feed_Pipe, Handle(h), pipeId);
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_feed_Pipe, HRESULT, h, camera.feed_Pipe(pipeId));
}

VANDRELCAM_API HRESULT Vandrelcam_rwc_Flash(HVandrelcam h, unsigned action, unsigned addr,
                                            unsigned len, void* pData) {
    // Traces the action as the host passed it, before the user mark is added.
    VANDREL_TRACE(Vandrelcam_rwc_Flash, Handle(h), action, addr, len, pData);
    if (!h) return kNullHandle;
    unsigned userAction = 0;
    // An action of 3 goes on as 0x2000003, while 0x1000000 is refused before the camera is
    // reached. The refusal has the same code as a null handle, so the caller cannot tell the two
    // apart by the result. userAction is written only when the test succeeds.
    if (!UserFlashAction(action, userAction)) return E_INVALIDARG;
    return VANDREL_REACH(Vandrelcam_rwc_Flash, HRESULT, h,
                         camera.rwc_Flash(userAction, addr, len, pData));
}

VANDRELCAM_API HRESULT DllRwcFlash(HVandrelcam h, unsigned action, unsigned addr, unsigned len,
                                   void* pData) {
    VANDREL_TRACE(DllRwcFlash, Handle(h), action, addr, len, pData);
    if (!h) return kNullHandle;
    // The action reaches the same rwc_Flash operation unaltered, with no range test and no user
    // mark added. Forwarding this export to Vandrelcam_rwc_Flash, or the reverse, would change
    // which action the camera sees.
    return VANDREL_REACH(DllRwcFlash, HRESULT, h, camera.rwc_Flash(action, addr, len, pData));
}

VANDRELCAM_API HRESULT DllWriteFlashBlock(HVandrelcam h, const void* data, unsigned length,
                                          unsigned flashAddress, unsigned blockLength) {
    if (!h) return kNullHandle;
    // The block write needs the camera's IUpdate interface: a camera without it answers E_NOTIMPL
    // and WriteFlashBlockVerify is not called. The lambda may capture the parameters by reference
    // because OnInterface runs it before returning.
    return VANDREL_REACH(DllWriteFlashBlock, HRESULT, h,
                         OnInterface<IUpdate>(camera, kIidIUpdate, [&](auto& update) {
                             return WriteFlashBlockVerify(update, data, length, flashAddress,
                                                          blockLength);
                         }));
}

VANDRELCAM_API HRESULT DllVenReq(HVandrelcam h, unsigned maskSwitch, unsigned request,
                                 unsigned requestType, unsigned index, unsigned value, void* data,
                                 unsigned length, unsigned* pTransferred) {
    if (!h) return kNullHandle;
    // The first three numbers keep their low 8 bits, so 0x1FF goes on as 0xFF; index and value
    // keep 16 bits, and length its full width.
    const auto mask = static_cast<uint8_t>(maskSwitch);
    const auto req = static_cast<uint8_t>(request);
    const auto type = static_cast<uint8_t>(requestType);
    return VANDREL_REACH(
        DllVenReq, HRESULT, h,
        camera.VenReq(mask, req, type, Low16(index), Low16(value), data, length, pTransferred));
}

VANDRELCAM_API HRESULT DllSetHwEvent(HVandrelcam h, unsigned eventCode, int bOn, void* data,
                                     unsigned value1, unsigned value2) {
    if (!h) return kNullHandle;
    // Only the event code is narrowed; value1 and value2 go on at full width.
    const uint16_t code = Low16(eventCode);
    return VANDREL_REACH(DllSetHwEvent, HRESULT, h,
                         camera.SetHwEvent(code, bOn, data, value1, value2));
}

VANDRELCAM_API HRESULT Vandrelcam_ST4PlusGuide(HVandrelcam h, unsigned nDirect,
                                               unsigned nDuration) {
    VANDREL_TRACE(Vandrelcam_ST4PlusGuide, Handle(h), nDirect, nDuration);
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_ST4PlusGuide, HRESULT, h,
                         camera.ST4PlusGuide(nDirect, nDuration));
}

VANDRELCAM_API HRESULT Vandrelcam_ST4PlusGuideState(HVandrelcam h) {
    if (!h) return kNullHandle;
    // A running pulse gives S_OK (0) and an idle port S_FALSE (1). Both count as success codes, so
    // a caller has to compare with S_OK; testing for failure alone does not tell them apart.
    return VANDREL_REACH(Vandrelcam_ST4PlusGuideState, HRESULT, h,
                         GuideStateAnswer(camera.ST4PlusGuideState()));
}

}  // extern "C"

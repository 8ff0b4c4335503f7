// The network device's memories: the EEPROM in 1024-byte chunks, the flash
// areas and the camera's own firmware flash page by page, and the defect
// table kept in flash area 1.
#include <algorithm>
#include <cstring>
#include <vector>

#include "base/log.h"
#include "net/gimpl.h"
#include "net/gimpl_paras.h"

namespace vandrel {
namespace {

constexpr uint32_t kEepromChunk = 1024;
// Full 1024-byte chunks use this fixed limit and its write counterpart; a shorter last chunk gets
// its limit from BlockTimeoutMs instead.
constexpr uint32_t kEepromFullReadMs = 550;
constexpr uint32_t kEepromFullWriteMs = 910;
constexpr uint32_t kFlashPage = 1024;
// As an area index in a command word, 0xFF selects the firmware flash. FlashOp tests for it first,
// so it can never name an entry of flashLens.
constexpr uint32_t kFirmwareFlash = 0xFF;
constexpr uint32_t kFlashTimeoutMs = 3000;
constexpr uint32_t kDefectArea = 1;
// The largest table ReadDefect hands out, 131072 bytes or exactly 128 pages. Being a whole number
// of pages, it also bounds the page-wise reads into the caller's buffer.
constexpr uint32_t kDefectTableMax = 0x20000;

// The flash operations of the command word's low 24 bits.
enum FlashOperation : uint32_t {
    kAreaLength = 0,
    kBlockSize = 1,
    kPageSize = 2,
    kBusyTest = 3,
    kReadPage = 4,
    kWritePage = 5,
    kErase = 6,
    kTimeout = 0x54,
};

// The limit grows with the length in integer steps: a full 1024-byte page gives 90 + 5 * 1024 /
// 512 = 100 ms.
uint32_t PageTimeoutMs(uint32_t length) {
    return 90 + 5 * length / 512;
}

}  // namespace

// ---- EEPROM ----

HRESULT GImpl::ReadEepromChunk(uint32_t address, uint8_t* to, uint32_t length) {
    HRESULT hr;
    const std::shared_ptr<GCam> camera = Session(hr);
    if (!camera) return hr;
    const uint32_t timeout =
        length == kEepromChunk ? kEepromFullReadMs : BlockTimeoutMs(length, 128);
    std::vector<uint8_t> result;
    hr = camera->Transact(gpara::kEepromRead, Words(length, address), result, timeout);
    if (hr < 0) return hr;
    // The copy is cut to the room the caller gave, so a longer answer cannot overrun the buffer.
    // The return value is still the answer's full size, which lets ReadEEPROM notice a chunk that
    // is too short or too long.
    const auto n = static_cast<uint32_t>(std::min<size_t>(result.size(), length));
    std::memcpy(to, result.data(), n);
    return static_cast<HRESULT>(result.size());
}

// Shared argument check of ReadEEPROM and WriteEEPROM. S_OK means go on and S_FALSE means nothing
// to do, which both callers turn into a result of 0. The range is tested before the length and the
// pointer, so a zero length with a null buffer is accepted, but only at an address inside the
// EEPROM.
HRESULT GImpl::EepromAccess(uint16_t address, const void* buffer, uint32_t length) const {
    const GDesc* desc = Desc();
    if (!desc) return E_UNEXPECTED;
    const uint32_t size = desc->eepromSize;
    if (size == 0) return E_NOTIMPL;
    // The sum is taken in 64 bits so that it cannot wrap. With a size of 2048, address 1536 and
    // length 512 pass, and length 513 is refused.
    if (length > size || address >= size || uint64_t{address} + length > size) return E_INVALIDARG;
    if (length == 0) return S_FALSE;
    if (!buffer) return E_POINTER;
    return S_OK;
}

HRESULT GImpl::ReadEEPROM(uint16_t address, void* buffer, uint32_t length) {
    const HRESULT access = EepromAccess(address, buffer, length);
    if (access != S_OK) return access == S_FALSE ? 0 : access;
    auto* bytes = static_cast<uint8_t*>(buffer);
    // A length of 2500 is read as chunks of 1024, 1024 and 452 bytes. The first chunk that does
    // not come back at its exact size ends the read, and its result becomes the method's result.
    for (uint32_t done = 0; done < length; done += kEepromChunk) {
        const uint32_t chunk = std::min(kEepromChunk, length - done);
        const HRESULT got = ReadEepromChunk(address + done, bytes + done, chunk);
        if (got != static_cast<HRESULT>(chunk)) {
            VLOG_ERROR("%s, hr = 0x%08x", "ReadEEPROM", static_cast<uint32_t>(got));
            return got;
        }
    }
    return static_cast<HRESULT>(length);
}

HRESULT GImpl::WriteEEPROM(uint16_t address, const void* buffer, uint32_t length) {
    const HRESULT access = EepromAccess(address, buffer, length);
    if (access != S_OK) return access == S_FALSE ? 0 : access;
    HRESULT hr;
    const std::shared_ptr<GCam> camera = Session(hr);
    if (!camera) return hr;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    // Chunks are sent one after the other, and the first failure ends the loop. Chunks already
    // written stay written, so a negative result can leave the range partly updated.
    for (uint32_t done = 0; done < length; done += kEepromChunk) {
        const uint32_t chunk = std::min(kEepromChunk, length - done);
        const uint32_t timeout =
            chunk == kEepromChunk ? kEepromFullWriteMs : BlockTimeoutMs(chunk, 64);
        auto request = MakeRequest('P', gpara::kEepromWrite, Words(chunk, address + done), timeout);
        request->payload.assign(bytes + done, bytes + done + chunk);
        hr = camera->PutEnqueue(request, true);
        if (hr < 0) return hr;
    }
    return static_cast<HRESULT>(length);
}

// ---- flash ----

HRESULT GImpl::ReadAreaPage(uint32_t index, uint32_t offset, uint8_t* buffer, uint32_t length) {
    HRESULT hr;
    const std::shared_ptr<GCam> camera = Session(hr);
    if (!camera) return hr;
    // An area's index goes into the upper 16 bits of the parameter id: area 1 is read with
    // 0x14004. The firmware flash has an id of its own without an index.
    const uint32_t para =
        index == kFirmwareFlash ? gpara::kFlashPageRead : (index << 16) + gpara::kAreaPageRead;
    return camera->GetBlock(para, offset, buffer, length, PageTimeoutMs(length));
}

HRESULT GImpl::FlashOp(uint32_t command, uint32_t offset, void* buffer, uint32_t length) {
    const GDesc* desc = Desc();
    if (!desc) return E_UNEXPECTED;
    // The top 8 bits pick the memory and the low 24 the operation: 0x01000004 reads a page of area
    // 1.
    const uint32_t index = command >> 24;
    const uint32_t operation = command & 0xFFFFFF;
    const bool firmware = index == kFirmwareFlash;
    const bool area = !firmware && index < desc->flashLens.size();
    const uint64_t areaLength = area ? desc->flashLens[index] : 0;
    // A page of an area lies whole inside it; a firmware page is any page
    // the camera takes.
    const auto pageFits = [&] {
        // Common to both kinds of flash: a buffer, an offset on a page boundary and at most 1024
        // bytes. For an area the length must also be a multiple of 1024, which leaves 0 or a full
        // page.
        if (!buffer || offset % kFlashPage != 0 || length > kFlashPage) return false;
        if (firmware) return true;
        return area && length % kFlashPage == 0 && uint64_t{offset} + length <= areaLength;
    };
    switch (operation) {
        case kAreaLength:
            // The firmware flash has no length here, so index 0xFF is refused like an unknown
            // area.
            return area ? static_cast<HRESULT>(areaLength) : E_INVALIDARG;
        case kBlockSize:
            return static_cast<HRESULT>(desc->flashBlock);
        case kPageSize:
            return static_cast<HRESULT>(kFlashPage);
        case kTimeout:
            return static_cast<HRESULT>(kFlashTimeoutMs);
        case kBusyTest: {
            if (!firmware && !area) return E_INVALIDARG;
            uint32_t busy = 0;
            const HRESULT hr = Get(firmware ? gpara::kFlashBusy : gpara::kFlashAreaBusy, busy);
            if (hr < 0) return hr;
            // E_PENDING is a negative HRESULT, so a caller that polls has to tell it apart from a
            // real failure.
            return busy ? E_PENDING : S_OK;
        }
        case kReadPage:
            if (!pageFits()) return E_INVALIDARG;
            return ReadAreaPage(index, offset, static_cast<uint8_t*>(buffer), length);
        case kWritePage: {
            if (!pageFits()) return E_INVALIDARG;
            HRESULT hr;
            const std::shared_ptr<GCam> camera = Session(hr);
            if (!camera) return hr;
            const uint32_t para =
                firmware ? gpara::kFlashPageWrite : (index << 16) + gpara::kAreaPageWrite;
            auto request = MakeRequest('P', para, Words(offset), PageTimeoutMs(length));
            const auto* bytes = static_cast<const uint8_t*>(buffer);
            request->payload.assign(bytes, bytes + length);
            return camera->PutEnqueue(request, true);
        }
        case kErase: {
            HRESULT hr;
            const std::shared_ptr<GCam> camera = Session(hr);
            // The firmware erase takes neither offset nor length; both arguments are ignored.
            if (firmware) return camera ? camera->PutValue(gpara::kFlashErase, 0, true) : hr;
            const uint32_t block = desc->flashBlock;
            // An area is erased in whole blocks, so offset and length must both be multiples of
            // flashBlock. A block size of 0 is refused first, because the remainders after it
            // would divide by zero. These argument errors are reported ahead of a missing session.
            if (!area || block == 0 || offset % block != 0 || length % block != 0 ||
                uint64_t{offset} + length > areaLength)
                return E_INVALIDARG;
            if (!camera) return hr;
            return camera->PutRecord((index << 16) + gpara::kAreaErase, Words(offset, length),
                                     true);
        }
        default:
            return E_INVALIDARG;
    }
}

// ---- defect table ----

uint32_t GImpl::ReadDefect(uint8_t* buffer) {
    // The buffer must have room for kDefectTableMax bytes, since no size is passed in. A result of
    // 0 stands for every failure, and the buffer may already have been partly overwritten by then.
    if (!buffer) return 0;
    const std::shared_ptr<GCam> camera = Camera();
    if (!camera) return 0;
    // The area as read at an earlier open of this camera.
    const std::vector<uint8_t> pending = camera->PendingData();
    if (!pending.empty()) {
        const size_t n = std::min<size_t>(pending.size(), kDefectTableMax);
        std::memcpy(buffer, pending.data(), n);
        return static_cast<uint32_t>(n);
    }
    const uint32_t command = (kDefectArea << 24) | kReadPage;
    const HRESULT first = FlashOp(command, 0, buffer, kFlashPage);
    if (first != static_cast<HRESULT>(kFlashPage)) return 0;
    // The table's first four bytes hold its length, counted from the start of the area and so
    // including these bytes. A length of 0 or above the maximum means no usable table.
    uint32_t length;
    std::memcpy(&length, buffer, sizeof length);
    if (length < 1 || length > kDefectTableMax) return 0;
    // Rounded up to whole pages: a length of 2500 gives 3 pages, of which page 0 is already in the
    // buffer, so the loop reads offsets 1024 and 2048. The last page is read whole, so bytes past
    // the returned length are overwritten too.
    const uint32_t pages = (length + kFlashPage - 1) / kFlashPage;
    for (uint32_t page = 1; page < pages; ++page) {
        const HRESULT got =
            FlashOp(command, page * kFlashPage, buffer + page * kFlashPage, kFlashPage);
        if (got != static_cast<HRESULT>(kFlashPage)) return 0;
    }
    return length;
}

}  // namespace vandrel

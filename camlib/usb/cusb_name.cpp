// The camera name kept in the EEPROM's name block at address 0.
#include <cstdio>
#include <cstring>

#include "usb/cusb.h"
#include "usb/usb_protocol.h"

namespace vandrel {

using usbproto::kNameBlockLength;
using usbproto::kNameFieldLength;
using usbproto::kNameMagic;
using usbproto::kNameMagicLength;

HRESULT CUsb::ReadName(char name[64]) {
    char block[kNameBlockLength] = {};
    const HRESULT read = ReadEEPROM(0, block, sizeof block);
    if (read < 0) return read;
    // ReadEEPROM returns the byte count, so a short read is told apart here. `name` is written
    // only after all checks pass.
    if (static_cast<size_t>(read) < kNameBlockLength) return E_NOTIMPL;
    if (std::memcmp(block, kNameMagic, kNameMagicLength) != 0) return E_UNEXPECTED;
    char* field = block + kNameMagicLength;
    // A block written by other software may lack the terminator.
    field[kNameFieldLength - 1] = '\0';
    std::memcpy(name, field, kNameFieldLength);
    return field[0] == '\0' ? S_FALSE : S_OK;
}

HRESULT CUsb::WriteName(const char* name) {
    // Strictly shorter, which leaves room for the terminator inside the field.
    if (!name || std::strlen(name) >= kNameFieldLength) return E_INVALIDARG;
    // Zero-filled so that the bytes after the name are defined; the comparison at the end covers
    // the whole block.
    char block[kNameBlockLength] = {};
    std::snprintf(block, sizeof block, "%s%s", kNameMagic, name);
    const HRESULT written = WriteEEPROM(0, block, sizeof block);
    if (written < 0) return written;
    char check[kNameBlockLength] = {};
    const HRESULT read = ReadEEPROM(0, check, sizeof check);
    if (read < 0) return read;
    // A write that reported success still fails here when the block read back differs.
    return std::memcmp(block, check, sizeof block) == 0 ? S_OK : VANDRELCAM_E_CRC;
}

}  // namespace vandrel

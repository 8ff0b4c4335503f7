#pragma once
// Constants of the USB camera protocol that the host and the camera firmware
// must agree on. The library and the simulated camera both include this
// header, so the two sides can never drift apart. Self-contained on purpose:
// the simulator includes nothing else of the library.
#include <cstddef>
#include <cstdint>

namespace vandrel::usbproto {

// Every camera of the family answers with this vendor id; an identifier with
// vendor id 0 means "this vendor".
constexpr uint16_t kVendorId = 0x0547;

// bmRequestType of the vendor requests (vendor, device recipient).
constexpr uint8_t kRequestTypeIn = 0xC0;
constexpr uint8_t kRequestTypeOut = 0x40;

// bcdDevice from which the firmware speaks the "new" open, close and stream
// requests (0x87..0x8B) and takes register writes as OUT requests.
constexpr uint16_t kNewFirmwareRevision = 0x0100;
// Up to this revision the legacy stream end 0x17 is an IN request of 2 bytes.
constexpr uint16_t kLegacyFiniInUpToRevision = 4;

// Time-out of one vendor control request.
constexpr unsigned kControlTimeoutMs = 2000;

// First answer byte of the self check 0x16 once the camera is ready.
constexpr uint8_t kSelfCheckReady = 0x5A;
// Reply lengths of the self check: plain cameras and the bridge class.
constexpr uint16_t kSelfCheckLength = 2;
constexpr uint16_t kSelfCheckBridgeLength = 4;

// The masking word is the pairing word rotated left by this many bits within
// 16 bits; masked requests XOR register index and value with it.
constexpr unsigned kMaskRotation = 5;

constexpr uint16_t MaskingWord(uint16_t pairing) {
    return static_cast<uint16_t>((pairing << kMaskRotation) | (pairing >> (16u - kMaskRotation)));
}

// Vendor request codes.
enum Request : uint8_t {
    kReqLegacyStream = 0x01,  // value = mode, index = kLegacyStreamIndex
    kReqReadReg = 0x0A,       // 2-byte control read (value = masking word) or 3-byte sensor read
    kReqWriteReg = 0x0B,      // masked register write
    kReqReadFpga = 0x0C,
    kReqIspVersion = 0x10,
    kReqBridgeFormat = 0x11,
    kReqReadRegAlt = 0x12,  // sensor read of the models whose register requests are 0x12/0x13
    kReqWriteRegAlt = 0x13,
    kReqSelfCheck = 0x16,
    kReqLegacyFini = 0x17,
    kReqFwVersion = 0x1E,
    kReqHwVersion = 0x1F,
    kReqDefectRead = 0x20,
    kReqDefectWrite = 0x21,
    kReqTripletBlock = 0x22,
    kReqHostOs = 0x23,
    kReqFwRead = 0x28,   // firmware over the camera's I2C line: value = offset, index = offset >> 16
    kReqFwWrite = 0x29,  // value = offset, index 0
    kReqFlush = 0x2A,
    kReqDeviceValue = 0x2B,
    kReqModeWrite = 0x2F,
    kReqReset = 0x30,
    kReqSpiCommand = 0x31,  // also the flash block write (index = flash address)
    kReqFlashRead = 0x32,   // also the reply read of the FPGA programmer (index 1)
    kReqFlashErase = 0x33,  // one byte read; index = sector
    kReqSpiStatus = 0x34,   // also the flash status (index 0); programmer phases 1 and 3
    kReqProgramMode = 0x35,
    kReqFeedPipe = 0x36,
    kReqBulkStop = 0x37,
    kReqBridgeReg = 0x51,
    kReqGuideState = 0x81,
    kReqGuidePulse = 0x82,  // + direction 0..3
    kReqNewOpen = 0x87,
    kReqNewClose = 0x88,
    kReqPause = 0x89,
    kReqStreamStart = 0x8A,
    kReqStreamStop = 0x8B,
    kReqSetHeartbeat = 0x92,
    kReqGetHeartbeat = 0x93,
    kReqSetHwEvent = 0x94,
    kReqGetHwEvent = 0x95,
    kReqGamma = 0xD9,
    kReqPairBlock = 0xDA,
    kReqUartRead = 0xEB,
    kReqUartWrite = 0xEC,
    kReqLed = 0xED,
    kReqEepromWrite = 0xEE,
    kReqEepromRead = 0xEF,
    kReqRestart = 0xFE,  // the camera restarts from its freshly written FPGA flash
};

constexpr uint16_t kLegacyStreamIndex = 0x000F;

// Legacy stream control modes (request 0x01).
enum LegacyMode : uint8_t {
    kLegacyStop = 0,
    kLegacyOpen = 1,
    kLegacyConfigured = 2,
    kLegacyRun = 3,
    kLegacyStopped = 4,
};

// Host operating-system tags of request 0x23.
constexpr uint16_t kOsTagLinux = 0x4C49;
constexpr uint16_t kOsTagMac = 0x4D49;
constexpr uint16_t kOsTagWindows = 0x5749;

// Bulk frame layouts. The bridge firmware ends a frame whose remainder is a
// whole number of these units without a zero-length block, and may send the
// last data block short by at most kBridgeShortMax bytes (the rest follows as
// a block of its own).
constexpr uint32_t kBridgeBlockUnit = 16384;
constexpr uint32_t kBridgeShortMax = 32;

// Hardware event records on the event pipe: a type byte, then a u32 (little
// endian). Feeding the pipe (request 0x36, value = pipe) makes the camera send
// a wake record, which carries no event.
constexpr uint8_t kEventPipe = 2;
constexpr size_t kEventRecordLength = 5;
enum EventRecordType : uint8_t {
    kEventExposureStart = 1,
    kEventExposureStop = 2,
    kEventTriggerAllowed = 3,
    kEventTriggerIn = 4,
    kEventDeviceStatus = 0xEE,
    kEventWake = 0xFF,
};

// Hardware event ids of the event switches (requests 0x94/0x95).
enum HwEventId : uint16_t {
    kHwEventExposureStart = 0x4000,
    kHwEventExposureStop = 0x4001,
    kHwEventTriggerAllowed = 0x4002,
    kHwEventDeviceStatus = 0x4003,
    kHwEventTriggerIn = 0x4004,
};

// Camera memories.
constexpr size_t kEepromSize = 0x10000;
constexpr size_t kDefectMemorySize = 0x20000;
constexpr size_t kDefectChunkMax = 4096;
// The defect image read at once: the table's byte count, the table, and this much more.
constexpr size_t kDefectImageSlack = 32;
constexpr size_t kGammaBlockBytes = 2048;
constexpr size_t kVersionTextLength = 16;

// Flash memory of the update interface: a USB camera counts flash addresses
// (the index of requests 0x31 and 0x32) in units of 256 bytes, is written in
// blocks of 4096 bytes and erased in sectors of 64 KiB (request 0x33, the
// sector number modulo 256 as index).
constexpr uint32_t kFlashAddressUnit = 256;
constexpr uint32_t kFlashBlockBytes = 4096;
constexpr uint32_t kFlashSectorBytes = 65536;
// Program modes of request 0x35: the firmware flash, the FPGA flash (or, on a
// camera with an FPGA programmer, the programmer's port).
constexpr uint8_t kProgramModeFirmware = 0;
constexpr uint8_t kProgramModeFpga = 1;
// Status phases of the FPGA programmer (request 0x34) and its reply read
// (request 0x32).
constexpr uint16_t kSpiPhaseCommand = 1;
constexpr uint16_t kSpiPhaseReply = 3;
constexpr uint16_t kSpiReplyIndex = 1;
// Bytes of one chunk of the I2C firmware transfer (requests 0x28, 0x29).
constexpr uint32_t kFwChunkBytes = 64;

// Name block at EEPROM address 0: magic, then the name zero-padded to 64 bytes.
constexpr char kNameMagic[] = "$NAMEV1$";
constexpr size_t kNameMagicLength = 8;
constexpr size_t kNameFieldLength = 64;
constexpr size_t kNameBlockLength = kNameMagicLength + kNameFieldLength;

}  // namespace vandrel::usbproto

#pragma once
// What a USB model's factory builds its camera object with: the construction
// values of the model driver structure (raw buffer, bulk transfers, pipeline
// values, exposure defaults, linear table, the device open).
#include <cstdint>

#include "usb/model_ids.h"

namespace vandrel {

struct ModelConstants {
    modelids::Model model;
    uint32_t rawBufferBytes;
    uint32_t transferBytes;
    uint8_t endpoint;  // bulk IN endpoint number (read from 0x80 | endpoint)
    uint32_t transfers;
    uint8_t bridge;
    uint8_t colorFilterOrder;  // 0 GBRG, 1 RGGB, 2 BGGR, 3 GRBG, 4 none
    uint32_t readoutModes;
    uint32_t minExposureUs;
    uint32_t defaultExposureUs;
    const uint8_t* linearTable;  // the default 8-bit linear table, or null
    bool legacyOpen;             // bOpenUSB with legacy initialisation
    bool pauseAfterOpen;         // 50 ms after a good open, and the open result 0
    uint32_t maxExposureUs = 2000000;
    // The exposure times of video and trigger mode the factory starts with
    // (0: those the settings give).
    uint32_t videoModeExposureUs = 0;
    uint32_t triggerModeExposureUs = 0;
    // The heater level the pipeline starts with (0: off).
    uint16_t heaterLevel = 0;
};

}  // namespace vandrel

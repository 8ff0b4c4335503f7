#pragma once
// Reading a USB video-class camera's descriptors: the video-control
// interface within a device's descriptors, and the ids of its camera
// terminal and processing unit. A malformed descriptor ends the walk; what
// came before it counts.
#include <cstddef>
#include <cstdint>
#include <vector>

struct UvcEntityIds {
    // 0: not named by the descriptors.
    uint8_t terminal = 0;
    uint8_t processingUnit = 0;
};

// The first input terminal and the first processing unit of the
// class-specific descriptors of a video-control interface.
UvcEntityIds uvcEntityIds(const std::vector<uint8_t>& classSpecific);

struct UvcVideoControl {
    bool found = false;
    int interfaceNumber = 0;
    // The descriptors that follow its interface descriptor up to the next
    // interface, endpoint or interface association.
    std::vector<uint8_t> classSpecific;
};

// The first video-control interface (class 14, subclass 1) among a device's
// descriptors as the device sends them (device, then configuration).
UvcVideoControl uvcVideoControlOf(const uint8_t* descriptors, size_t length);

#pragma once
// A register list of the Sony-sensor cameras being built: FPGA register
// writes, sensor register writes through the register window and pauses, in
// the (register, value) word form that WriteCtrlRegList takes (register
// 0xFFFF: a pause of value milliseconds). Model23 turns the same lists into
// its bulk writes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "models/sony/sony_registers.h"
#include "usb/register_list.h"

namespace vandrel::sony {

class SonyList {
  public:
    SonyList() { words_.reserve(64); }

    SonyList& Write(uint16_t reg, uint16_t value) {
        words_.push_back(reg);
        words_.push_back(value);
        return *this;
    }
    // Sensor register `reg` of `page` (kSensorPage0 ...) <- data.
    SonyList& Sensor(uint8_t reg, uint8_t data, uint16_t page = kSensorPage0) {
        return Write(page, SensorValue(reg, data));
    }
    SonyList& Pause(uint16_t ms) { return Write(kListPause, ms); }
    // Pairs of another list, `count` u16 words.
    SonyList& Append(const uint16_t* words, size_t count) {
        words_.insert(words_.end(), words, words + count);
        return *this;
    }
    template <size_t N>
    SonyList& Append(const uint16_t (&words)[N]) {
        return Append(words, N);
    }

    const uint16_t* Words() const { return words_.data(); }
    // Length in u16 words (two per pair).
    uint32_t Size() const { return static_cast<uint32_t>(words_.size()); }
    const std::vector<uint16_t>& Vector() const { return words_; }

  private:
    std::vector<uint16_t> words_;
};

}  // namespace vandrel::sony

/*
 * Holds the options, cooler, fan and preset list as plain fields that a test sets before the page
 * code runs and reads afterwards. Getters answer from the fields, and the presence flags make some
 * of them give E_NOTIMPL as for a part the camera lacks. Setters and preset commands change the
 * same fields, so later reads see the effect, and several also append to a list of writes that a
 * test can compare. The preset methods work on one vector whose order is the camera's index order.
 */
#pragma once
// A camera for the preset, cooling and advanced pages' rules: options kept
// in a map, a cooler and a fan that can be present or absent, and a preset
// list with the camera's name rules. Every write is recorded.
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "api/camera/interface_ids.h"
#include "fakes/stub_camera.h"
#include "settings/stored_presets.h"

namespace vandrel::dshow::test {

class PresetCoolingCamera : public StubCamera {
  public:
    // Options
    HRESULT get_Option(uint32_t id, int32_t* value) override {
        // find leaves the map alone, so asking for an option does not make it exist; put_Option
        // does.
        const auto found = options.find(id);
        if (found == options.end()) return E_NOTIMPL;
        *value = found->second;
        return S_OK;
    }
    HRESULT put_Option(uint32_t id, int32_t value) override {
        optionWrites.emplace_back(id, value);
        options[id] = value;
        return S_OK;
    }

    // The camera hands out its preset interface.
    HRESULT QueryInterface(const Iid& iid, void** out) override {
        // The preset interface is the only one handed out. For other ids the output is set to null
        // before E_NOINTERFACE is returned.
        if (!out) return E_POINTER;
        *out = iid == kIidIPreset ? static_cast<IPreset*>(this) : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    HRESULT get_ModelFlags(uint64_t* value) override {
        *value = modelFlags;
        return S_OK;
    }

    // Cooler and fan
    HRESULT get_TEC(int32_t* on) override {
        // Absence is tested before the pointer, so a call with null tells a missing cooler
        // (E_NOTIMPL) from a present one (E_POINTER).
        if (!hasCooler) return E_NOTIMPL;
        if (!on) return E_POINTER;
        *on = coolerOn;
        return S_OK;
    }
    HRESULT put_TEC(int32_t on) override {
        tecWrites.push_back(on);
        coolerOn = on;
        return S_OK;
    }
    HRESULT get_TECTarget(int32_t* value) override {
        if (!hasCooler) return E_NOTIMPL;
        if (!value) return E_POINTER;
        *value = target;
        return S_OK;
    }
    HRESULT put_TECTarget(int32_t value) override {
        targetWrites.push_back(value);
        target = value;
        return S_OK;
    }
    HRESULT get_Fan(uint16_t* speed) override {
        if (!hasFan) return E_NOTIMPL;
        *speed = fan;
        return S_OK;
    }
    // The camera stops the cooler with the fan.
    HRESULT put_Fan(uint16_t speed) override {
        fanWrites.push_back(speed);
        fan = speed;
        // This does not go into tecWrites, so a test can tell the camera's own stop from a put_TEC
        // by the page. Starting the fan again does not bring the cooler back.
        if (speed == 0) coolerOn = 0;
        return S_OK;
    }
    // The result is the speed itself, so a negative fanMax acts as a failure.
    HRESULT get_FanMaxSpeed() override { return fanMax; }
    HRESULT get_Temperature(int16_t* value) override {
        if (!temperatureReadable) return E_NOTIMPL;
        *value = temperature;
        return S_OK;
    }

    // Presets
    HRESULT get_PresetCount() override { return static_cast<HRESULT>(presets.size()); }
    HRESULT get_PresetName(char name[128]) override {
        // The whole field is cleared first, so the name ends in a zero as long as tableName has at
        // most 127 bytes.
        std::memset(name, 0, 128);
        std::memcpy(name, tableName.data(), tableName.size());
        return S_OK;
    }
    HRESULT get_Preset(uint32_t index, uint8_t record[376]) override {
        if (index >= presets.size()) return E_INVALIDARG;
        std::memcpy(record, presets[index].bytes, kPresetRecordBytes);
        return S_OK;
    }
    HRESULT SavePreset(const char* name) override {
        // The empty name is refused before the search for duplicates. These are the codes that the
        // preset messages give texts for, not the usual E_ values.
        if (!name || !*name) return -2;
        // The comparison stops at the first zero byte, so each record's name must end within its
        // 128 bytes. It is exact, and "night" does not clash with "Night".
        for (const PresetRecord& r : presets)
            if (std::strcmp(reinterpret_cast<const char*>(r.bytes), name) == 0) return -3;
        // The fill is the new record's place counted from 1: with one preset stored, the next is
        // filled with 2.
        presets.push_back(Record(name, static_cast<uint8_t>(presets.size() + 1)));
        return 0;
    }
    HRESULT LoadPreset(int32_t index) override {
        // Recorded before the range check, so a refused index shows up too. With two presets, -1,
        // 0 and 1 are accepted.
        loads.push_back(index);
        return index >= -1 && index < static_cast<int32_t>(presets.size()) ? 0 : -1;
    }
    HRESULT UpdatePreset(uint32_t index) override {
        if (index >= presets.size()) return -1;
        // Byte 200 is past the name, so the record keeps its name while the changed setting can be
        // recognised.
        presets[index].bytes[200] = 0xEE;
        return 0;
    }
    HRESULT put_PresetTable(const uint8_t* records, uint32_t count) override {
        // The count is noted even if the write is then refused, so a test can see the attempt. On
        // a refusal presets stays as it was.
        tableWrites.push_back(count);
        if (tableResult < 0) return tableResult;
        // A null pointer is accepted with count 0, which is how the list is emptied.
        if (count && !records) return E_POINTER;
        presets.assign(count, PresetRecord{});
        for (uint32_t i = 0; i < count; ++i)
            std::memcpy(presets[i].bytes, records + i * kPresetRecordBytes, kPresetRecordBytes);
        return 0;
    }

    // A record named `name` whose settings are all `fill`.
    static PresetRecord Record(const std::string& name, uint8_t fill) {
        // The order matters: the fill covers the whole record, then the name field is cleared,
        // then the name is copied in. The name must stay within 127 bytes to keep its closing
        // zero.
        PresetRecord r;
        std::memset(r.bytes, fill, sizeof r.bytes);
        std::memset(r.bytes, 0, 128);
        std::memcpy(r.bytes, name.data(), name.size());
        return r;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const PresetRecord& r : presets)
            names.emplace_back(reinterpret_cast<const char*>(r.bytes));
        return names;
    }

    uint64_t modelFlags = 0;
    std::map<uint32_t, int32_t> options;
    std::vector<std::pair<uint32_t, int32_t>> optionWrites;
    bool hasCooler = true, hasFan = true, temperatureReadable = true;
    int32_t coolerOn = 1, target = -100;
    uint16_t fan = 2;
    HRESULT fanMax = 3;
    int16_t temperature = -123;
    std::vector<int32_t> tecWrites, targetWrites;
    std::vector<uint16_t> fanWrites;

    std::string tableName = "Vandrel C3(USB3.0)";
    std::vector<PresetRecord> presets;
    std::vector<int32_t> loads;
    std::vector<uint32_t> tableWrites;
    // Set it negative to make put_PresetTable refuse with that value; otherwise the table is taken
    // and 0 returned.
    HRESULT tableResult = 0;
};

}  // namespace vandrel::dshow::test

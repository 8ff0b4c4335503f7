#include "twain/panels/preset_records.h"

#include <cstring>
#include <cwctype>

#include "win/utf16.h"

namespace vandrel::twain {
namespace {

constexpr uint64_t kFileSignature[2] = {0x43074c7b9288a062, 0x8cea8a485650c1ae};

void PutLittleEndian(std::vector<uint8_t>& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The platform's wide text as UTF-16 and back (the same on Windows).
win::WideString ToUtf16(const std::wstring& text) {
    win::WideString wide;
    for (wchar_t c : text) {
        const auto code = static_cast<uint32_t>(c);
        if (sizeof(wchar_t) > 2 && code > 0xFFFF) {
            wide += static_cast<win::WCHAR>(0xD800 + ((code - 0x10000) >> 10));
            wide += static_cast<win::WCHAR>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            wide += static_cast<win::WCHAR>(code);
        }
    }
    return wide;
}
std::wstring FromUtf16(const win::WideString& wide) {
    std::wstring text;
    for (size_t i = 0; i < wide.size(); ++i) {
        uint32_t code = wide[i];
        if (sizeof(wchar_t) > 2 && code >= 0xD800 && code < 0xDC00 && i + 1 < wide.size()) {
            code = 0x10000 + ((code - 0xD800) << 10) + (wide[++i] - 0xDC00u);
        }
        text += static_cast<wchar_t>(code);
    }
    return text;
}

}  // namespace

PresetRecords ReadPresetTable(IPreset& presets) {
    const HRESULT count = presets.get_PresetCount();
    PresetRecords records(count > 0 ? static_cast<size_t>(count) : 0, PresetRecord{});
    for (size_t i = 0; i < records.size(); ++i)
        presets.get_Preset(static_cast<uint32_t>(i), records[i].bytes);
    return records;
}

IPreset* PresetsOf(ICam& camera) {
    void* face = nullptr;
    if (camera.QueryInterface(kIidIPreset, &face) < 0) return nullptr;
    return static_cast<IPreset*>(face);
}

std::wstring RecordName(const PresetRecord& record) {
    const auto* name = reinterpret_cast<const char*>(record.bytes);
    return FromUtf16(win::WidenUtf8(std::string_view(name, strnlen(name, kPresetNameBytes))));
}

std::string PresetNameBytes(const std::wstring& name) {
    std::string bytes = win::NarrowUtf8(ToUtf16(name));
    if (bytes.size() < kPresetNameBytes) return bytes;
    // Cut before a continuation byte never splits a character.
    size_t end = kPresetNameBytes - 1;
    while (end > 0 && (static_cast<uint8_t>(bytes[end]) & 0xC0) == 0x80) --end;
    bytes.resize(end);
    return bytes;
}

void SetRecordName(PresetRecord& record, const std::wstring& name) {
    const std::string bytes = PresetNameBytes(name);
    std::memset(record.bytes, 0, kPresetNameBytes);
    std::memcpy(record.bytes, bytes.data(), bytes.size());
}

std::wstring TrimName(const std::wstring& name) {
    size_t first = 0, last = name.size();
    while (first < last && std::iswspace(static_cast<wint_t>(name[first]))) ++first;
    while (last > first && std::iswspace(static_cast<wint_t>(name[last - 1]))) --last;
    return name.substr(first, last - first);
}

const wchar_t* PresetErrorText(int result) {
    switch (result) {
        case -2:
            return L"Name cannot be empty.";
        case -3:
            return L"Same name exist.";
        case -4:
            return L"Failed to open file.";
        case -5:
            return L"Bad file format.";
        case -6:
            return L"Camera model mismatch.";
        case -7:
            return L"USB version mismatch.";
        case -8:
            return L"Mode mismatch.";
        default:
            return L"Generic error.";
    }
}

win::PresetIdentity PresetIdentityOf(IPreset& presets) {
    char key[128] = {};
    presets.get_PresetName(key);
    key[sizeof key - 1] = '\0';
    win::PresetIdentity identity{};
    const win::WideString wide = win::WidenUtf8(key);
    std::memcpy(identity.text, wide.data(),
                std::min(wide.size(), win::kPresetIdentityChars - 1) * sizeof(win::WCHAR));
    return identity;
}

std::vector<uint8_t> PackPresetFile(const PresetRecords& records,
                                    const win::PresetIdentity& identity) {
    std::vector<uint8_t> image;
    image.reserve(win::kPresetFileFrameBytes + records.size() * win::kPresetFileRecordBytes);
    PutLittleEndian(image, kFileSignature[0], 8);
    PutLittleEndian(image, kFileSignature[1], 8);
    for (win::WCHAR c : identity.text) PutLittleEndian(image, c, 2);
    for (const PresetRecord& record : records) {
        image.insert(image.end(), record.bytes, record.bytes + kPresetRecordBytes);
        image.resize(image.size() + win::kPresetFileRecordBytes - kPresetRecordBytes, 0);
    }
    PutLittleEndian(image, records.empty() ? 0 : PresetCrc32(image.data(), image.size()), 4);
    return image;
}

PresetRecords FromFileRecords(const std::vector<win::PresetFileRecord>& records) {
    PresetRecords out(records.size(), PresetRecord{});
    for (size_t i = 0; i < records.size(); ++i)
        std::memcpy(out[i].bytes, records[i].bytes, kPresetRecordBytes);
    return out;
}

}  // namespace vandrel::twain

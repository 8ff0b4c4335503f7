/*
 * Reads and writes camera identifiers as text. The Take helpers match at the front of a view and
 * shorten it only on success, so a failed attempt leaves the caller's view as it was. Both WinUSB
 * parsers share one prefix reader and differ in how strict they are; ScanDriverId builds on
 * ParseDriverId in the same way. Malformed text gives an empty result, and nothing is kept between
 * calls.
 */
#include "win/camera_id_forms.h"

#include "base/hex_digit.h"
#include "win/text_format.h"

namespace vandrel::win {
namespace {

// One to `maxDigits` hexadecimal digits at the head of `text`, taken off it.
std::optional<uint16_t> TakeHex(WideView& text, size_t minDigits, size_t maxDigits) {
    uint32_t value = 0;
    size_t digits = 0;
    while (digits < maxDigits && digits < text.size() && HexDigitValue(text[digits]) >= 0)
        value = value * 16 + static_cast<uint32_t>(HexDigitValue(text[digits++]));
    if (digits < minDigits) return std::nullopt;
    text.remove_prefix(digits);
    // Callers allow at most four digits, so the value stays within 0xFFFF and the narrowing loses
    // nothing.
    return static_cast<uint16_t>(value);
}

bool TakePrefix(WideView& text, WideView prefix) {
    // substr clamps to the text's end, so a text shorter than the prefix compares unequal.
    if (text.substr(0, prefix.size()) != prefix) return false;
    text.remove_prefix(prefix.size());
    return true;
}

struct PathForm {
    const WCHAR* head;
    const WCHAR* product;
};
// Each row fixes the case of both parts: a lower-case head followed by "&PID_" is refused.
constexpr PathForm kPathForms[] = {
    {VWTEXT("\\\\?\\usb#vid_"), VWTEXT("&pid_")},
    {VWTEXT("\\\\?\\USB#VID_"), VWTEXT("&PID_")},
};

// The ids after the prefix of one of the two forms; `digits` hexadecimal
// digits each at least (at most four).
std::optional<UsbIds> TakeWinUsbIds(WideView& text, size_t digits) {
    for (const PathForm& form : kPathForms) {
        WideView rest = text;
        if (!TakePrefix(rest, form.head)) continue;
        const auto vendor = TakeHex(rest, digits, 4);
        if (!vendor || !TakePrefix(rest, form.product)) return std::nullopt;
        const auto product = TakeHex(rest, digits, 4);
        if (!product || *vendor == 0 || *product == 0) return std::nullopt;
        text = rest;
        return UsbIds{*vendor, *product};
    }
    return std::nullopt;
}

}  // namespace

std::optional<UsbIds> ScanWinUsbPath(WideView path) {
    return TakeWinUsbIds(path, 1);
}

std::optional<UsbIds> ParseWinUsbId(WideView id) {
    const auto ids = TakeWinUsbIds(id, 4);
    if (!ids || ids->vendorId != kCameraVendorId) return std::nullopt;
    // The view now starts after the product id. A fifth hexadecimal digit would be left standing
    // here and fail the test.
    if (id.empty() || id[0] != '#') return std::nullopt;
    const WideView instance = id.substr(1);
    // Refusing a further "#" turns away a full interface path that still carries its last section.
    if (instance.empty() || instance.find_first_of(VWTEXT("\\/#")) != WideView::npos)
        return std::nullopt;
    return ids;
}

WideView WinUsbInstanceText(WideView id) {
    const size_t first = id.find('#');
    // A missing first "#" is passed on as npos, since npos + 1 would wrap to 0 and restart the
    // search.
    const size_t second = first == WideView::npos ? first : id.find('#', first + 1);
    return second == WideView::npos ? WideView() : id.substr(second + 1);
}

std::optional<uint16_t> ParseDriverId(WideView id) {
    size_t digits = 0;
    while (digits < id.size() && id[digits] >= '0' && id[digits] <= '9') ++digits;
    if (digits == 0 || digits >= id.size() || id[digits] != '-') return std::nullopt;
    WideView rest = id.substr(digits + 1);
    const auto product = TakeHex(rest, 1, 4);
    // "3-0a1bc" is refused here: four digits are taken and "c" remains.
    if (!product || *product == 0 || !rest.empty()) return std::nullopt;
    return product;
}

std::optional<DriverIdNumbers> ScanDriverId(WideView id) {
    constexpr size_t kMostInstanceDigits = 9;  // fits 32 bits
    const auto product = ParseDriverId(id);
    if (!product) return std::nullopt;
    const size_t digits = id.find('-');
    // ParseDriverId has proved that only digits precede the "-". Leading zeros count, so a
    // ten-digit "0000000003" is refused too.
    if (digits > kMostInstanceDigits) return std::nullopt;
    uint32_t instance = 0;
    for (size_t i = 0; i < digits; ++i)
        instance = instance * 10 + static_cast<uint32_t>(id[i] - '0');
    return DriverIdNumbers{instance, *product};
}

WideString DriverId(uint32_t instance, uint16_t productId) {
    return FormatWide(VWTEXT("%u-%04x"), instance, static_cast<unsigned>(productId));
}

WideString DriverDosName(uint32_t instance, uint16_t productId) {
    return FormatWide(VWTEXT("orvixcam-%u-%04x"), instance, static_cast<unsigned>(productId));
}

WideString NormalizeDeviceId(WideView id) {
    static constexpr WideView kDropped = VWTEXT("!@#$%&*");
    // Only one marker goes: "@!x" becomes "!x".
    if (!id.empty() && kDropped.find(id[0]) != WideView::npos) id.remove_prefix(1);
    return WideString(id.substr(0, id.find(';')));
}

bool IsWinUsbPath(WideView id) {
    return id.find(VWTEXT("\\\\?\\usb#vid")) != WideView::npos ||
           id.find(VWTEXT("\\\\?\\USB#VID")) != WideView::npos;
}

}  // namespace vandrel::win

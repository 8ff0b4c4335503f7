/*
 * Recognises particular host programs by executable name, and in one case also by the identity
 * strings they send, and derives from that how the source behaves. The byte order can be
 * overridden per host in the registry; the event rule cannot.
 */
#include "twain/source/host_quirks.h"

#include <string_view>

#include "twain/source/settings_store.h"
#include "win/text_format.h"
#include "win/wide_case.h"

namespace vandrel::twain {
namespace {

constexpr size_t kMaxPath = 260;

// The text of a protocol string field, which may lack its terminator.
std::string_view FieldText(const TW_STR32& field) {
    // Bounded by the field's size, so a full field without a terminator is not read past its end.
    return std::string_view(field, strnlen(field, sizeof field));
}

bool Contains(const TW_STR32& field, std::string_view part) {
    return FieldText(field).find(part) != std::string_view::npos;
}

}  // namespace

win::WideString HostExecutableName(win::WideView modulePath) {
    const size_t slash = modulePath.find_last_of(VWTEXT("\\/"));
    win::WideView name = slash == win::WideView::npos ? modulePath : modulePath.substr(slash + 1);
    return win::WideString(name.substr(0, kMaxPath));
}

bool SkipsEventProcessing(const TW_IDENTITY& application, win::WideView hostExecutable) {
    // All three must match; the identity parts are case-sensitive substrings, while the file name
    // is compared whole, ignoring case.
    return Contains(application.Manufacturer, "DRUVO") &&
           Contains(application.ProductFamily, "Generic") &&
           win::EqualsNoCase(hostExecutable, VWTEXT("TWAIN-image.exe"));
}

bool SwapsRedBlue(win::Registry& registry, win::WideView hostExecutable) {
    const bool byName = win::EqualsNoCase(hostExecutable, VWTEXT("imagecounter.exe"));
    // The name match is only the fallback: a stored 0 switches the exchange off even for that
    // host.
    return ReadRegBool(registry, ByteOrderSettingName(hostExecutable).c_str(), byName);
}

win::WideString ByteOrderSettingName(win::WideView hostExecutable) {
    const win::WideString host(hostExecutable);
    return win::FormatWide(VWTEXT("BGR%ls"), host.c_str());
}

}  // namespace vandrel::twain

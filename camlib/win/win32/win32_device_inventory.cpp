/*
 * Tells whether a DOS device name is defined and lists the paths of the present devices of an
 * interface class. The path search builds an information set for the class, walks its devices,
 * asks each for its first interface and then for that interface's detail record, which holds the
 * path. A device that fails a step is left out of the list, and the set is destroyed on return.
 */
#if defined(_WIN32)
#include <windows.h>
// clang-format off: setupapi.h needs windows.h first
#include <setupapi.h>
// clang-format on

#include <cstring>

#include "win/win32/win32_services.h"

namespace vandrel::win {
namespace {

constexpr DWORD kDosTargetChars = 260;
// After the 4-byte size field 1028 bytes remain, room for 514 wide characters with the terminator;
// a device with a longer path is skipped.
constexpr DWORD kDetailBytes = 1032;

// The information set of one class, destroyed when it goes.
class DeviceInfoSet {
  public:
    explicit DeviceInfoSet(const GUID& interfaceClass)
        : set_(::SetupDiGetClassDevsW(&interfaceClass, nullptr, nullptr,
                                      DIGCF_PRESENT | DIGCF_DEVICEINTERFACE)) {}
    ~DeviceInfoSet() {
        if (valid()) ::SetupDiDestroyDeviceInfoList(set_);
    }
    // A copy would destroy the same set a second time.
    DeviceInfoSet(const DeviceInfoSet&) = delete;
    DeviceInfoSet& operator=(const DeviceInfoSet&) = delete;
    bool valid() const { return set_ != INVALID_HANDLE_VALUE; }
    HDEVINFO get() const { return set_; }

  private:
    HDEVINFO set_;
};

class Win32DeviceInventoryBody final : public DeviceInventory {
  public:
    bool DosNameResolves(const WCHAR* name) override {
        WCHAR target[kDosTargetChars];
        return ::QueryDosDeviceW(name, target, kDosTargetChars) != 0;
    }

    std::vector<WideString> InterfacePaths(const Guid& interfaceClass) override {
        GUID id;
        std::memcpy(&id, &interfaceClass, sizeof id);
        std::vector<WideString> paths;
        DeviceInfoSet set(id);
        if (!set.valid()) return paths;
        SP_DEVINFO_DATA device{};
        device.cbSize = sizeof device;
        for (DWORD index = 0; ::SetupDiEnumDeviceInfo(set.get(), index, &device); ++index) {
            SP_DEVICE_INTERFACE_DATA face{};
            face.cbSize = sizeof face;
            if (!::SetupDiEnumDeviceInterfaces(set.get(), &device, &id, 0, &face)) continue;
            alignas(8) BYTE buffer[kDetailBytes] = {};
            auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer);
            // This is the size of the fixed structure, not of the buffer; the call rejects other
            // values. The buffer's size goes in as a separate argument.
            detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
            if (!::SetupDiGetDeviceInterfaceDetailW(set.get(), &face, detail, kDetailBytes, nullptr,
                                                    nullptr))
                continue;
            paths.emplace_back(detail->DevicePath);
        }
        return paths;
    }
};

}  // namespace

DeviceInventory& Win32DeviceInventory() {
    static auto* body = new Win32DeviceInventoryBody;
    return *body;
}

}  // namespace vandrel::win
#endif

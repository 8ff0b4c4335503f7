#pragma once
// A USB device link on the fakes: a camera-driver device and a WinUSB device
// on scripted device I/O, WinUSB bound by name, the process's handle table.
#include <memory>

#include "sim/win/fake_services.h"
#include "sim/win/fake_winusb.h"
#include "win/usb_device_link.h"
#include "win/usb_driver_protocol.h"
#include "win/usb_handle_table.h"

namespace vandrel::win::test {

// The driver camera "2-1234" and the device the link opens for it.
inline const WideString kDriverId = VWTEXT("2-1234");
inline const WideString kDriverDevice = VWTEXT("\\\\.\\orvixcam-2-1234");
// The WinUSB camera and the path the table keys it by.
inline const WideString kWinUsbId = VWTEXT("\\\\?\\usb#vid_0547&pid_1234#6&2a3b&0&1");
inline const WideString kWinUsbDevice =
    kWinUsbId + VWTEXT("#{a5dcbf10-6530-11d2-901f-00c04fb951ed}");

// An 18-byte device descriptor of vendor 0x0547 and release `release`.
inline std::vector<BYTE> Descriptor(uint16_t release) {
    std::vector<BYTE> d(kDeviceDescriptorBytes, 0);
    d[8] = 0x47;
    d[9] = 0x05;
    d[12] = static_cast<BYTE>(release & 0xFF);
    d[13] = static_cast<BYTE>(release >> 8);
    return d;
}

struct UsbLinkFixture {
    UsbLinkFixture() {
        fakes.devices.AddDevice(kDriverDevice);
        fakes.devices.AnswerControl(kDriverDevice, kIoctlGetDeviceDescriptor,
                                    {0, Descriptor(0x0200)});
        for (DWORD code : {kIoctlAbortPipe, kIoctlResetPipe, kIoctlResetPort, kIoctlSetInterface,
                           kIoctlSetConfigState})
            fakes.devices.AnswerControl(kDriverDevice, code, {});
        fakes.devices.CancelReadsOnControl(kDriverDevice, kIoctlAbortPipe);
        fakes.devices.AddDevice(kWinUsbDevice);
        fakes.devices.AnswerControl(kWinUsbDevice, winsim::kFakeWinUsbDescriptor,
                                    {0, Descriptor(0x0110)});
        winusb.AcceptHousekeeping(kWinUsbDevice);
    }

    UsbLinkServices Services() {
        return {fakes.devices, fakes.events, fakes.clock, fakes.modules, &table, &entries};
    }
    std::unique_ptr<UsbDeviceLink> Link(const WideString& path, bool withoutModel = false,
                                        uint8_t endpoint = 2) {
        return std::make_unique<UsbDeviceLink>(Services(), path, withoutModel, endpoint);
    }

    winsim::FakeWinServices fakes;
    winsim::FakeWinUsb winusb{fakes.devices, fakes.modules};
    WinUsbEntries entries = BindWinUsbEntries(fakes.modules);
    UsbHandleTable table;
};

}  // namespace vandrel::win::test

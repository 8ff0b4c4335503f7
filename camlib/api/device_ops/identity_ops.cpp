// The camera's identity as its device and pipeline object hold it: serial
// number, production date, firmware revision, model record, the name kept
// in the camera and the USB ids.
#include "api/camera/base_impl.h"
#include "usb/cusb.h"

namespace vandrel {

HRESULT BaseImpl::get_SerialNumber(char serial[32]) {
    if (!serial) return E_POINTER;
    if (!pipeline_) return E_NOTIMPL;
    return pipeline_->IdentityBlock(reinterpret_cast<uint8_t*>(serial));
}

HRESULT BaseImpl::get_ProductionDate(char* text) {
    return GetProductionDate(text);
}

HRESULT BaseImpl::get_Revision(uint16_t* revision) {
    if (HasModelFlag(MF_NETWORK)) return E_NOTIMPL;
    if (!revision) return E_POINTER;
    if (!device_) return E_UNEXPECTED;
    *revision = device_->QueryRevision();
    return S_OK;
}

const OrvixcamModelInfo* BaseImpl::query_Model() {
    return ModelInfo();
}

HRESULT BaseImpl::set_Name(const char* name) {
    if (!name) return E_POINTER;
    const HRESULT open = EnsureOpen();
    if (open < 0) return open;
    return device_->WriteName(name);
}

HRESULT BaseImpl::query_Name(char name[64]) {
    if (!name) return E_POINTER;
    const HRESULT open = EnsureOpen();
    if (open < 0) return open;
    return device_->ReadName(name);
}

HRESULT BaseImpl::get_UsbIds(uint16_t* vendorId, uint16_t* productId) {
    if (!usb_) return E_NOTIMPL;
    if (!vendorId || !productId) return E_POINTER;
    // The ids are the opened device's.
    const HRESULT open = EnsureOpen();
    if (open < 0) return open;
    *vendorId = usb_->VendorId();
    *productId = usb_->ProductId();
    return S_OK;
}

}  // namespace vandrel

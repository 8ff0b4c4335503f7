/*
 * Calls automation objects by member name: a name is first resolved to a dispatch id, and the id
 * is then invoked. Get and Put both resolve through MemberId, which answers E_POINTER for an empty
 * object, so a call on one fails instead of crashing. ObjectMember builds on Get and turns a
 * failure into an empty DispatchObject, which lets callers chain lookups and test the result.
 */
#include "dshow/mui/win32/dispatch_object.h"

#include <algorithm>
#include <vector>

namespace vandrel::mui {

DispatchObject& DispatchObject::operator=(DispatchObject&& other) noexcept {
    // Without this test a self-move would release the object and leave the pointer null.
    if (this != &other) {
        Reset();
        object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
}

void DispatchObject::Reset() {
    if (object_ != nullptr) object_->Release();
    object_ = nullptr;
}

HRESULT DispatchObject::MemberId(const wchar_t* name, DISPID* id) const {
    if (object_ == nullptr) return E_POINTER;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    return object_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, id);
}

HRESULT DispatchObject::Get(const wchar_t* name, VARIANT* result,
                            std::initializer_list<VARIANT> arguments) const {
    DISPID id = 0;
    HRESULT hr = MemberId(name, &id);
    if (FAILED(hr)) return hr;
    // Automation takes the arguments last one first.
    std::vector<VARIANT> reversed(arguments.begin(), arguments.end());
    // For {a, b} the callee finds b at index 0 and a at index 1. These are shallow copies that are
    // not cleared here, so the caller keeps ownership of strings and objects.
    std::reverse(reversed.begin(), reversed.end());
    DISPPARAMS parameters = {reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    return object_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT,
                           DISPATCH_METHOD | DISPATCH_PROPERTYGET, &parameters, result, nullptr,
                           nullptr);
}

HRESULT DispatchObject::Put(const wchar_t* name, VARIANT value) const {
    DISPID id = 0;
    HRESULT hr = MemberId(name, &id);
    if (FAILED(hr)) return hr;
    // A property put must pass its new value as a named argument with this id, hence one argument
    // and one name.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS parameters = {&value, &named, 1, 1};
    return object_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &parameters,
                           nullptr, nullptr, nullptr);
}

DispatchObject DispatchObject::ObjectMember(const wchar_t* name,
                                            std::initializer_list<VARIANT> arguments) const {
    Variant result;
    if (FAILED(Get(name, result.get(), arguments))) return {};
    if (result.value().vt != VT_DISPATCH || result.value().pdispVal == nullptr) return {};
    IDispatch* object = result.value().pdispVal;
    // `result` releases its own reference when it goes out of scope, so the returned object needs
    // one more.
    object->AddRef();
    return DispatchObject(object);
}

VARIANT BoolArgument(bool value) {
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_BOOL;
    argument.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return argument;
}

VARIANT LongArgument(long value) {
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_I4;
    argument.lVal = value;
    return argument;
}

VARIANT TextArgument(BSTR text) {
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_BSTR;
    argument.bstrVal = text;
    return argument;
}

VARIANT UnknownArgument(IUnknown* object) {
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_UNKNOWN;
    argument.punkVal = object;
    return argument;
}

}  // namespace vandrel::mui

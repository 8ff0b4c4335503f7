#pragma once
// Late-bound calls on an automation object by member name: the XML
// parser's document, nodes and lists are reached through their dispatch
// part, so that no declaration of the parser's own interfaces is needed.
#include <oaidl.h>
#include <windows.h>

#include <initializer_list>
#include <utility>

namespace vandrel::mui {

// A VARIANT that clears itself.
class Variant {
  public:
    Variant() { VariantInit(&value_); }
    ~Variant() { VariantClear(&value_); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;

    VARIANT* get() { return &value_; }
    const VARIANT& value() const { return value_; }

  private:
    VARIANT value_;
};

class DispatchObject {
  public:
    DispatchObject() = default;
    explicit DispatchObject(IDispatch* owned) : object_(owned) {}
    ~DispatchObject() { Reset(); }
    DispatchObject(DispatchObject&& other) noexcept
        : object_(std::exchange(other.object_, nullptr)) {}
    DispatchObject& operator=(DispatchObject&& other) noexcept;
    DispatchObject(const DispatchObject&) = delete;
    DispatchObject& operator=(const DispatchObject&) = delete;

    explicit operator bool() const { return object_ != nullptr; }

    // Reads a property, or calls a method that returns a value, with the
    // arguments in their declared order.
    HRESULT Get(const wchar_t* name, VARIANT* result,
                std::initializer_list<VARIANT> arguments = {}) const;
    HRESULT Put(const wchar_t* name, VARIANT value) const;

    // A member that answers an automation object (null when it answers none).
    DispatchObject ObjectMember(const wchar_t* name,
                                std::initializer_list<VARIANT> arguments = {}) const;

  private:
    void Reset();
    HRESULT MemberId(const wchar_t* name, DISPID* id) const;

    IDispatch* object_ = nullptr;  // a reference of ours
};

VARIANT BoolArgument(bool value);
VARIANT LongArgument(long value);
// Borrows `text` for the length of the call.
VARIANT TextArgument(BSTR text);
VARIANT UnknownArgument(IUnknown* object);

}  // namespace vandrel::mui

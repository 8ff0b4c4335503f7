#pragma once
// The filter's camera interface: the camera library's ICam up to its
// operation 152, so that pages and hosts drive the camera through a filter
// or one of its pins. It is generated from the library's one slot table, one
// class per operation in a single chain, so the order cannot drift: each
// link adds its operation as the next virtual slot after the three of
// `Root` (IUnknown's). An operation passes to the open camera unchanged
// after the filter's null-pointer tests; without an open camera it answers
// E_UNEXPECTED, or 0 for the four that return a value. A few operations
// have bodies of the filter's own (camera_rules.h).
//
// `Owner` (the filter, or a pin) provides, without virtual slots of its own:
//   ICam* FilterCamera();            the open camera, or null
//   StreamPauser& FilterPauser();    its pins' streaming threads
//   bool PreviewConnected();         the preview pin is connected
#include <cstdint>
#include <type_traits>

#include "api/camera/camera_interfaces.h"
#include "api/camera/icam_slots.h"
#include "dshow/filter/camera_rules.h"

namespace vandrel::dshow {

constexpr uint16_t kFilterCamSlots = 153;

// How many leading pointer arguments of an operation are tested for null.
constexpr int NullTestedPointers(IcamSlot slot) {
    switch (slot) {
        case IcamSlot::k_put_LevelRange:
        case IcamSlot::k_get_LevelRange:
        case IcamSlot::k_get_TempTint:
            return 2;
        case IcamSlot::k_get_AutoExpoEnable:
        case IcamSlot::k_get_AutoExpoTarget:
        case IcamSlot::k_put_WBRect:
        case IcamSlot::k_get_WBRect:
        case IcamSlot::k_get_AEAuxRectBlink:
        case IcamSlot::k_get_VignetEnable:
        case IcamSlot::k_get_VignetAmount:
        case IcamSlot::k_get_VignetMidPoint:
        case IcamSlot::k_put_WhiteBalanceGain:
        case IcamSlot::k_get_WhiteBalanceGain:
        case IcamSlot::k_get_Hue:
        case IcamSlot::k_get_Saturation:
        case IcamSlot::k_get_Brightness:
        case IcamSlot::k_get_ExpoTime:
        case IcamSlot::k_get_ExpoAGain:
        case IcamSlot::k_get_Contrast:
        case IcamSlot::k_get_Gamma:
        case IcamSlot::k_get_Chrome:
        case IcamSlot::k_get_VFlip:
        case IcamSlot::k_get_HFlip:
        case IcamSlot::k_get_Speed:
        case IcamSlot::k_get_HZ:
        case IcamSlot::k_get_Mode:
        case IcamSlot::k_put_AWBAuxRect:
        case IcamSlot::k_get_AWBAuxRect:
        case IcamSlot::k_put_AEAuxRect:
        case IcamSlot::k_get_AEAuxRect:
        case IcamSlot::k_get_RealExpoTime:
            return 1;
        default:
            return 0;
    }
}

// The operations that return a value rather than a status: 0 without a
// camera.
constexpr bool ReturnsValue(IcamSlot slot) {
    return slot == IcamSlot::k_get_MaxSpeed || slot == IcamSlot::k_get_ResolutionNumber ||
           slot == IcamSlot::k_get_MaxBitDepth || slot == IcamSlot::k_get_Field;
}

namespace filter_cam {

template <typename T>
constexpr bool IsNull(T value) {
    if constexpr (std::is_pointer_v<T>)
        return value == nullptr;
    else
        return false;
}

// One of the first `count` arguments is a null pointer.
template <typename... Args>
bool NullAmong(int count, Args... args) {
    int index = 0;
    bool null = false;
    ((null = null || (index++ < count && IsNull(args))), ...);
    return null;
}

// The general rule of operation `slot`: the null tests, then the camera.
template <IcamSlot slot, typename Owner, typename Call, typename... Args>
HRESULT Forward(Owner& owner, Call call, Args... args) {
    if (NullAmong(NullTestedPointers(slot), args...)) return E_POINTER;
    ICam* camera = owner.FilterCamera();
    if (!camera) return ReturnsValue(slot) ? 0 : E_UNEXPECTED;
    return call(*camera);
}

// The filter's own bodies; everything else forwards.
template <IcamSlot slot, typename Owner, typename Call, typename... Args>
HRESULT Operation(Owner& owner, Call call, Args... args) {
    if constexpr (slot == IcamSlot::k_put_VignetAmountInt) {
        return PutVignetAmountInt(owner.FilterCamera(), args...);
    } else if constexpr (slot == IcamSlot::k_get_VignetAmountInt) {
        return GetVignetAmountInt(owner.FilterCamera(), args...);
    } else if constexpr (slot == IcamSlot::k_put_VignetMidPointInt) {
        return PutVignetMidPointInt(owner.FilterCamera(), args...);
    } else if constexpr (slot == IcamSlot::k_get_VignetMidPointInt) {
        return GetVignetMidPointInt(owner.FilterCamera(), args...);
    } else if constexpr (slot == IcamSlot::k_put_BitDepth) {
        return PutBitDepth(owner.FilterCamera(), owner.FilterPauser(), args...);
    } else if constexpr (slot == IcamSlot::k_put_Option) {
        return PutOption(owner.FilterCamera(), owner.FilterPauser(), args...);
    } else if constexpr (slot == IcamSlot::k_put_Roi) {
        return PutRoi(owner.FilterCamera(), owner.PreviewConnected(), args...);
    } else if constexpr (slot == IcamSlot::k_put_eSize) {
        return PutESize(owner.FilterCamera(), owner.PreviewConnected(), args...);
    } else {
        return Forward<slot>(owner, call, args...);
    }
}

// The library's member of that name, when ICam has one.
template <typename Signature>
struct Member {
    static constexpr bool kDeclared = false;
};
template <typename... Args>
struct Member<HRESULT (ICam::*)(Args...)> {
    static constexpr bool kDeclared = true;
};

}  // namespace filter_cam

// One link per operation: `Base` with the operation as its next slot. An
// operation outside 3 … 152 adds nothing; one that the library's ICam does
// not declare answers E_NOTIMPL with a camera (the filter cannot reach it).
#define VANDREL_FILTER_CAM_LINK(name)                                                           \
    template <typename T, typename = void>                                                      \
    struct FilterCamSignature_##name {                                                          \
        using type = void;                                                                      \
    };                                                                                          \
    template <typename T>                                                                       \
    struct FilterCamSignature_##name<T, std::void_t<decltype(&T::name)>> {                      \
        using type = decltype(&T::name);                                                        \
    };                                                                                          \
    template <typename Owner, typename Base, typename Signature, bool kInRange>                 \
    struct FilterCamLinkOf_##name : Base {                                                      \
        static_assert(!kInRange, "an operation of the filter's slots returns a status");        \
    };                                                                                          \
    template <typename Owner, typename Base, typename... Args>                                  \
    struct FilterCamLinkOf_##name<Owner, Base, HRESULT (ICam::*)(Args...), true> : Base {       \
        virtual HRESULT name(Args... args) {                                                    \
            return filter_cam::Operation<IcamSlot::k_##name>(                                   \
                static_cast<Owner&>(*this), [&](auto& camera) { return camera.name(args...); }, \
                args...);                                                                       \
        }                                                                                       \
    };                                                                                          \
    template <typename Owner, typename Base>                                                    \
    struct FilterCamLinkOf_##name<Owner, Base, void, true> : Base {                             \
        virtual HRESULT name() {                                                                \
            return static_cast<Owner&>(*this).FilterCamera() ? E_NOTIMPL : E_UNEXPECTED;        \
        }                                                                                       \
    };                                                                                          \
    template <typename Owner, typename Base>                                                    \
    using FilterCamLink_##name =                                                                \
        FilterCamLinkOf_##name<Owner, Base, typename FilterCamSignature_##name<ICam>::type,     \
                               (static_cast<uint16_t>(IcamSlot::k_##name) >= 3 &&               \
                                static_cast<uint16_t>(IcamSlot::k_##name) < kFilterCamSlots)>;
VANDREL_ICAM_SLOTS(VANDREL_FILTER_CAM_LINK)
#undef VANDREL_FILTER_CAM_LINK

namespace filter_cam {

template <typename Owner, typename Base, template <typename, typename> class... Links>
struct Chain;
template <typename Owner, typename Base>
struct Chain<Owner, Base> {
    using type = Base;
};
template <typename Owner, typename Base, template <typename, typename> class First,
          template <typename, typename> class... Rest>
struct Chain<Owner, Base, First, Rest...> {
    using type = typename Chain<Owner, First<Owner, Base>, Rest...>::type;
};

}  // namespace filter_cam

// The 153-slot interface over `Root` (IUnknown's three operations),
// implemented for `Owner`.
template <typename Owner, typename Base>
using FilterCamEnd = Base;
#define VANDREL_FILTER_CAM_NAME(name) FilterCamLink_##name,
template <typename Owner, typename Root>
using FilterCam =
    typename filter_cam::Chain<Owner, Root,
                               VANDREL_ICAM_SLOTS(VANDREL_FILTER_CAM_NAME) FilterCamEnd>::type;
#undef VANDREL_FILTER_CAM_NAME

}  // namespace vandrel::dshow

// The camera interface's declaration against the slot table for the first
// 153 slots: the capture filter's camera face is laid out by the table, and
// its property pages call that face through this declaration, so each of
// these operations must sit at its slot's place in the virtual table.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "api/camera/camera_interfaces.h"
#include "api/camera/icam_slots.h"

namespace vandrel {
namespace {

// The Itanium C++ ABI stores a pointer to a virtual member as one plus the
// operation's byte offset in the virtual table.
template <typename Member>
long VirtualSlotOf(Member member) {
    static_assert(sizeof(Member) == 2 * sizeof(uintptr_t), "an Itanium member pointer");
    uintptr_t raw = 0;
    std::memcpy(&raw, &member, sizeof raw);
    if ((raw & 1) == 0) return -1;  // not virtual
    return static_cast<long>((raw - 1) / sizeof(void*));
}

#define VANDREL_ICAM_DECLARED(name)              \
    template <typename T, typename = void>       \
    struct Declared_##name : std::false_type {}; \
    template <typename T>                        \
    struct Declared_##name<T, std::void_t<decltype(&T::name)>> : std::true_type {};
VANDREL_ICAM_SLOTS(VANDREL_ICAM_DECLARED)
#undef VANDREL_ICAM_DECLARED

// The number of operations `T` declares, each checked against its slot
// (a template, so that an undeclared operation's check is never formed).
constexpr long kFaceSlots = 153;

template <typename T>
int CheckDeclaredSlots() {
    int declared = 0;
#define VANDREL_ICAM_CHECK(name)                                                            \
    if constexpr (Declared_##name<T>::value &&                                              \
                  static_cast<long>(IcamSlot::k_##name) < kFaceSlots) {                     \
        ++declared;                                                                         \
        EXPECT_EQ(VirtualSlotOf(&T::name), static_cast<long>(IcamSlot::k_##name)) << #name; \
    }
    VANDREL_ICAM_SLOTS(VANDREL_ICAM_CHECK)
#undef VANDREL_ICAM_CHECK
    return declared;
}

TEST(IcamLayout, EveryDeclaredOperationSitsAtItsSlot) {
    // All of them are declared (IUnknown's three included): none of the
    // face's slots falls back to a stand-in answer.
    EXPECT_EQ(CheckDeclaredSlots<ICam>(), kFaceSlots);
}

}  // namespace
}  // namespace vandrel

#pragma once
// Decimal text of the settings values. Parsing follows what a C++ input stream
// in the classic locale accepts for the type, so files written by other tools
// read the same: leading and trailing white space, an optional sign, and for
// unsigned types a minus sign that wraps (the text "-1" read as u32 is
// 4294967295, which is how packed values written as i32 come back). An 8-bit
// unsigned value is read as an unsigned int and must then lie in 0..255.
// The locale of the process never matters (no digit grouping).
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace vandrel {

std::optional<uint64_t> ParseUnsignedText(std::string_view text, uint64_t max, bool wrapNegative);
std::optional<int64_t> ParseSignedText(std::string_view text, int64_t min, int64_t max);

template <class T>
std::optional<T> ParseIntegerText(std::string_view text) {
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>);
    if constexpr (std::is_unsigned_v<T>) {
        if constexpr (sizeof(T) == 1) {
            const auto wide = ParseUnsignedText(text, UINT32_MAX, true);
            if (!wide || *wide > UINT8_MAX) return std::nullopt;
            return static_cast<T>(*wide);
        } else {
            const auto value =
                ParseUnsignedText(text, uint64_t{std::numeric_limits<T>::max()}, true);
            if (!value) return std::nullopt;
            return static_cast<T>(*value);
        }
    } else {
        const auto value =
            ParseSignedText(text, static_cast<int64_t>(std::numeric_limits<T>::min()),
                            static_cast<int64_t>(std::numeric_limits<T>::max()));
        if (!value) return std::nullopt;
        return static_cast<T>(*value);
    }
}

// Decimal digits with a leading minus sign for negative values.
template <class T>
std::string IntegerText(T value) {
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>);
    if constexpr (std::is_unsigned_v<T>)
        return std::to_string(static_cast<unsigned long long>(value));
    else
        return std::to_string(static_cast<long long>(value));
}

}  // namespace vandrel

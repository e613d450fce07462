#pragma once
// The enumerations kept in the store file, with the names they are written as.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace korvid {

enum class LayoutKind : std::uint8_t { Columns, Rows, Grid, Quarters, MainLeft, MainRight, MainTop, Auto };
enum class PaneColor : std::uint8_t { Cyan, Blue, Green, Amber, Orange, Rose, Violet, Graphite };
enum class ThemeMode : std::uint8_t { System, Light, Dark };
enum class FontChoice : std::uint8_t { GeistMono, System, Custom };
enum class CursorStyle : std::uint8_t { Bar, Block, Underline };
enum class NetworkUnit : std::uint8_t { Bytes, Bits };

inline constexpr int kPaneColorCount = 8;

// JSON names in variant order; the variant's value is its index.
template <class E>
struct EnumNames;

template <>
struct EnumNames<LayoutKind> {
    static constexpr std::array<std::string_view, 8> names{"columns",   "rows",       "grid",     "quarters",
                                                           "main-left", "main-right", "main-top", "auto"};
};
template <>
struct EnumNames<PaneColor> {
    static constexpr std::array<std::string_view, 8> names{"cyan", "blue",   "green",  "amber",
                                                           "orange", "rose", "violet", "graphite"};
};
template <>
struct EnumNames<ThemeMode> {
    static constexpr std::array<std::string_view, 3> names{"system", "light", "dark"};
};
template <>
struct EnumNames<FontChoice> {
    static constexpr std::array<std::string_view, 3> names{"geist-mono", "system", "custom"};
};
template <>
struct EnumNames<CursorStyle> {
    static constexpr std::array<std::string_view, 3> names{"bar", "block", "underline"};
};
template <>
struct EnumNames<NetworkUnit> {
    static constexpr std::array<std::string_view, 2> names{"bytes", "bits"};
};

template <class E>
constexpr std::string_view json_name(E value) {
    return EnumNames<E>::names[static_cast<std::size_t>(value)];
}

// The variant written as `name` (exact, case-sensitive), if any.
template <class E>
constexpr std::optional<E> enum_from_name(std::string_view name) {
    const auto& names = EnumNames<E>::names;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<E>(i);
    return std::nullopt;
}

// A layout name the program does not know reads as Auto.
constexpr LayoutKind layout_from_name(std::string_view name) {
    return enum_from_name<LayoutKind>(name).value_or(LayoutKind::Auto);
}

}  // namespace korvid

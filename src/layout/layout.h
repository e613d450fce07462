#pragma once
// The layout tree of a workspace: how its panes are arranged, computed from
// the workspace's layout kind, its pane count and its stored split ratio.
// Pure values and functions, rebuilt at every render of the pane grid and for
// each preview of the layout picker.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/enums.h"

namespace korvid {

enum class SplitAxis : std::uint8_t { SideBySide, Stacked };
// Which child of a split its divider resizes.
enum class Resizable : std::uint8_t { First, Second };

inline constexpr float kMinSplitRatio = 0.2f;
inline constexpr float kMaxSplitRatio = 0.8f;

struct LayoutChild;

struct LayoutNode {
    // The pane at this position of the workspace's pane list (0 = first pane).
    struct Leaf {
        unsigned index = 0;
        bool operator==(const Leaf&) const = default;
    };
    // A slot without a pane (only the Quarters frame has them).
    struct Empty {
        bool operator==(const Empty&) const = default;
    };
    // Two or more children along one axis. `ratio` is the first child's weight
    // and matters only when the split is resizable (only ever the root, and
    // then with exactly two children).
    struct Split {
        std::vector<LayoutChild> children;
        float ratio = 0.5f;
        std::optional<Resizable> resizable;
        SplitAxis axis = SplitAxis::SideBySide;
        bool operator==(const Split&) const;
    };

    std::variant<Leaf, Empty, Split> value;

    LayoutNode() : value(Leaf{}) {}
    LayoutNode(Leaf v) : value(v) {}
    LayoutNode(Empty v) : value(v) {}
    LayoutNode(Split v) : value(std::move(v)) {}

    static LayoutNode leaf(unsigned index) { return Leaf{index}; }
    static LayoutNode empty() { return Empty{}; }

    const Leaf* as_leaf() const { return std::get_if<Leaf>(&value); }
    const Split* as_split() const { return std::get_if<Split>(&value); }
    bool is_empty() const { return std::holds_alternative<Empty>(value); }
    bool operator==(const LayoutNode&) const = default;
};

// A child of a split: its share of the split's length is weight / sum of weights.
struct LayoutChild {
    float weight = 1.0f;
    LayoutNode node;
    bool operator==(const LayoutChild&) const = default;
};

inline bool LayoutNode::Split::operator==(const Split& o) const {
    return children == o.children && ratio == o.ratio && resizable == o.resizable && axis == o.axis;
}

// The tree for `pane_count` panes in `kind`, with the workspace's stored split
// (the share of the main or first pane; clamped to 0.2 ... 0.8 where it is used).
LayoutNode build_layout(LayoutKind kind, unsigned pane_count, std::optional<double> split);

// The name a layout kind is shown by ("Main on the left", ...).
std::string_view label(LayoutKind kind);

// Each node as a child of weight 1, in order.
std::vector<LayoutChild> equal_children(std::vector<LayoutNode> nodes);

// Clamps a split share to 0.2 ... 0.8 (max first, then min, so NaN reads as 0.2).
float clamp_split(float value);

// A compact text of the tree: panes numbered from 1, "open" for an empty
// slot, row(...) side by side and col(...) stacked; "×2" marks a weight other
// than 1; in a resizable split the resizable child is marked "r" and the
// other "1−r". Example: row(1 r, col(2, 3) 1−r).
std::string to_string(const LayoutNode& node);

}  // namespace korvid

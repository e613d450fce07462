#pragma once
// The About section's six outside links. Their addresses are set when korvid is
// built (CMake cache variables KORVID_LINK_*); a link whose address is empty is
// not shown.

#include <QString>
#include <vector>

namespace korvid {

struct AboutLink {
    QString id;  // "l-web", "l-mail", "l-linkedin", "l-instagram", "l-git", "l-rate"
    QString label;
    QString address;  // empty: not shown
};

// All six, in display order, with the build's addresses.
std::vector<AboutLink> about_links();
// Replaces the addresses (tests); an empty list goes back to the build's.
void set_about_link_addresses_for_test(std::vector<QString> addresses);

}  // namespace korvid

/*
 * Pairs fixed ids and labels with addresses compiled in from macros, then lets a stored list
 * replace those addresses by position.
 */
#include "ui/settings/about_links.h"

#ifndef KORVID_LINK_WEB
// Must expand to a string literal, since QStringLiteral turns it into UTF-16 at compile time.
#define KORVID_LINK_WEB ""
#endif
#ifndef KORVID_LINK_MAIL
#define KORVID_LINK_MAIL ""
#endif
#ifndef KORVID_LINK_LINKEDIN
#define KORVID_LINK_LINKEDIN ""
#endif
#ifndef KORVID_LINK_INSTAGRAM
#define KORVID_LINK_INSTAGRAM ""
#endif
#ifndef KORVID_LINK_GITHUB
#define KORVID_LINK_GITHUB ""
#endif
#ifndef KORVID_LINK_RATE
#define KORVID_LINK_RATE ""
#endif

namespace korvid {

namespace {
// Returned by reference so that the setter and about_links() share one list, created at first use.
std::vector<QString>& overrides() {
    static std::vector<QString> v;
    return v;
}
}  // namespace

std::vector<AboutLink> about_links() {
    std::vector<AboutLink> links = {
        {QStringLiteral("l-web"), QStringLiteral("Website"), QStringLiteral(KORVID_LINK_WEB)},
        {QStringLiteral("l-mail"), QStringLiteral("Email"), QStringLiteral(KORVID_LINK_MAIL)},
        {QStringLiteral("l-linkedin"), QStringLiteral("LinkedIn"), QStringLiteral(KORVID_LINK_LINKEDIN)},
        {QStringLiteral("l-instagram"), QStringLiteral("Instagram"), QStringLiteral(KORVID_LINK_INSTAGRAM)},
        {QStringLiteral("l-git"), QStringLiteral("GitHub"), QStringLiteral(KORVID_LINK_GITHUB)},
        {QStringLiteral("l-rate"), QString::fromUtf8("Rate korvid on Google ★★★★★"),
         QStringLiteral(KORVID_LINK_RATE)},
    };
    const auto& o = overrides();
    // Two overrides replace l-web and l-mail and leave the other four as built; entries past the
    // sixth are ignored.
    for (std::size_t i = 0; i < links.size() && i < o.size(); ++i) links[i].address = o[i];
    return links;
}

void set_about_link_addresses_for_test(std::vector<QString> addresses) {
    overrides() = std::move(addresses);
}

}  // namespace korvid

/*
 * Builds ids by decoding the name as UTF-8; the numbered form appends to the plain one's result.
 */
#include "ui/parts/element_id.h"

namespace korvid {

QString element_id(std::string_view name) {
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

QString element_id(std::string_view name, std::size_t n) {
    return element_id(name) + QLatin1Char(':') + QString::number(n);
}

}  // namespace korvid

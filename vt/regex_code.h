#pragma once
// The PCRE2 objects behind vt::Regex (include with PCRE2_CODE_UNIT_WIDTH 32).

#include <pcre2.h>

#include "vt/regex.h"

namespace vt {

struct Regex::Code {
    pcre2_code_32* code = nullptr;
    ~Code();
};

}  // namespace vt

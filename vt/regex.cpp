// Compiles UTF-8 search patterns with PCRE2's 32-bit library and owns the result. Text is decoded
// to UTF-32 first, because the code unit width defined here, ahead of pcre2.h, is 32. Smart mode
// scans the pattern for an upper-case letter before compiling. Copies of a Regex share one
// compiled code, freed when the last of them goes.
#define PCRE2_CODE_UNIT_WIDTH 32
#include "vt/regex.h"

#include <pcre2.h>

#include "vt/regex_code.h"
#include "vt/utf8.h"

namespace vt {

Regex::Code::~Code() {
    if (code) pcre2_code_free_32(code);
}

bool has_uppercase(std::string_view utf8) {
    // Compiled on the first call and kept for the life of the process, so later calls pay only for
    // the match.
    static const pcre2_code_32* upper = [] {
        int err = 0;
        PCRE2_SIZE off = 0;
        return pcre2_compile_32(reinterpret_cast<PCRE2_SPTR32>(U"\\p{Lu}"), PCRE2_ZERO_TERMINATED,
                                PCRE2_UTF | PCRE2_UCP, &err, &off, nullptr);
    }();
    std::u32string text = decode_utf8(utf8);
    pcre2_match_data_32* md = pcre2_match_data_create_from_pattern_32(upper, nullptr);
    int rc = pcre2_match_32(upper, reinterpret_cast<PCRE2_SPTR32>(text.data()), text.size(), 0, 0, md, nullptr);
    pcre2_match_data_free_32(md);
    return rc >= 0;
}

std::optional<Regex> Regex::compile(std::string_view pattern, CaseMode mode, std::string* error) {
    // Smart mode looks at the raw pattern, escapes included: \S+ holds an upper-case S and so
    // stays case-sensitive.
    bool caseless = mode == CaseMode::Insensitive || (mode == CaseMode::Smart && !has_uppercase(pattern));
    std::u32string p = decode_utf8(pattern);
    int err = 0;
    PCRE2_SIZE offset = 0;
    uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_NO_UTF_CHECK | (caseless ? PCRE2_CASELESS : 0);
    pcre2_code_32* code =
        pcre2_compile_32(reinterpret_cast<PCRE2_SPTR32>(p.data()), p.size(), options, &err, &offset, nullptr);
    if (!code) {
        if (error) {
            PCRE2_UCHAR32 buf[256];
            int n = pcre2_get_error_message_32(err, buf, 256);
            error->clear();
            for (int i = 0; i < n; ++i) append_utf8(*error, buf[i]);
        }
        return std::nullopt;
    }
    pcre2_jit_compile_32(code, PCRE2_JIT_COMPLETE);  // falls back to the interpreter when JIT is missing
    Regex r;
    auto c = std::make_shared<Code>();
    c->code = code;
    r.code_ = std::move(c);
    r.case_insensitive_ = caseless;
    return r;
}

}  // namespace vt

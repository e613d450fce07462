#pragma once
// A compiled search pattern (PCRE2, UTF + UCP, JIT where available).

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vt {

enum class CaseMode : uint8_t {
    Sensitive,
    Insensitive,
    Smart,  // insensitive unless the pattern holds an upper-case letter
};

class Regex {
public:
    // Nullopt when the pattern does not compile; `error` then gets PCRE2's message.
    static std::optional<Regex> compile(std::string_view pattern, CaseMode mode = CaseMode::Smart,
                                        std::string* error = nullptr);

    bool case_insensitive() const { return case_insensitive_; }

    struct Code;  // PCRE2 objects, defined in regex.cpp
    const Code& code() const { return *code_; }

private:
    std::shared_ptr<const Code> code_;
    bool case_insensitive_ = false;
};

// True when the UTF-8 text holds a Unicode upper-case letter.
bool has_uppercase(std::string_view utf8);

}  // namespace vt

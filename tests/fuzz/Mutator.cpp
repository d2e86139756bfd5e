/*
 * Makes damaged inputs by applying a few random edits to one of the seed texts. The edits work on
 * plain bytes with no knowledge of JSON structure, so results range from valid files with odd
 * values to broken syntax. Some edits swap in values from the tables below, others cut, repeat,
 * nest or mix existing text. Choices are drawn through Below, and an edit that finds nothing to
 * work on leaves the text as it is.
 */
#include "fuzz/Mutator.h"

#include <array>
#include <string_view>

namespace fuzz {

namespace {

// Pasted in as raw text, so the quoted entries turn a number into a string. Several sit just past
// integer limits, such as 2147483648, one above the largest 32-bit signed value.
constexpr std::array<std::string_view, 22> Numbers = {
    "0",           "-1",         "1e308",        "-1e308",        "1e-300",
    "NaN",         "\"NaN\"",    "\"Infinity\"", "\"-Infinity\"", "2147483648",
    "-0",          "1e19",       "65536",        "0.5",           "99999999999999999999",
    "-2147483649", "4294967296", "1e30",         "-1400",         "3",
    "1e-30",       "255"};
constexpr std::array<std::string_view, 18> Strings = {"",
                                                      "\\u0000",
                                                      "../templates/sedan",
                                                      "../../../etc/passwd",
                                                      "/etc/passwd",
                                                      "sedan",
                                                      "player",
                                                      "fuzz",
                                                      "demo_crate",
                                                      "Infinity",
                                                      "a\\nb",
                                                      "\\ud800",
                                                      "\xff\xfe",
                                                      "materials/pg_asphalt",
                                                      "mobile_ui",
                                                      "proving_ground",
                                                      "..",
                                                      "Settings"};
constexpr std::array<std::string_view, 10> Tokens = {"null", "true", "[]", "{}", "\"\"",
                                                     ",",    ":",    "[",  "{",  "\""};

bool IsNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 'e' || c == 'E' || c == '+';
}

}  // namespace

std::string Mutator::Mutate(const std::vector<std::string>& seeds) {
    // Needs at least one seed. The text is a copy, so the seeds stay unchanged for later calls.
    std::string text = seeds[Below(seeds.size())];
    // One to four edits, each working on the result of the one before.
    const std::size_t count = 1 + Below(4);
    for (std::size_t i = 0; i < count; ++i)
        MutateOnce(text, seeds);
    return text;
}

void Mutator::MutateOnce(std::string& text, const std::vector<std::string>& seeds) {
    // Can equal the text's size, which is a valid place to insert but not to read, so the cases
    // that read check for it.
    const std::size_t at = Below(text.size() + 1);
    switch (Below(10)) {
        case 0:  // a byte changed
            if (!text.empty()) text[Below(text.size())] = static_cast<char>(Below(256));
            break;
        // The + 1 keeps the range above zero at the end of the text. With size 10 and at 8 the
        // length is 1 to 3, and erase stops at the end, removing at most 2 bytes.
        case 1: {  // a piece cut out
            const std::size_t length =
                1 + Below(std::min<std::size_t>(64, text.size() - std::min(at, text.size()) + 1));
            if (at < text.size()) text.erase(at, length);
            break;
        }
        case 2: {  // a piece repeated
            if (at >= text.size()) break;
            const std::size_t length = 1 + Below(std::min<std::size_t>(256, text.size() - at));
            text.insert(Below(text.size() + 1), text.substr(at, length));
            break;
        }
        // Two labels give this edit twice the weight of a single-label one.
        case 3:
        case 4: {  // a number swapped for an extreme one
            std::size_t start = at;
            while (start < text.size() && !(text[start] >= '0' && text[start] <= '9'))
                ++start;
            if (start >= text.size()) break;
            // The search may stop in the middle of a number, so this walks back to its start. In
            // {"t": -12.5} with at on the 2, start moves back to the minus sign and all of -12.5
            // is replaced. Digits inside strings count as numbers too.
            while (start > 0 && IsNumberChar(text[start - 1]))
                --start;
            std::size_t end = start;
            while (end < text.size() && IsNumberChar(text[end]))
                ++end;
            text.replace(start, end - start, Numbers[Below(Numbers.size())]);
            break;
        }
        case 5:
        case 6: {  // a string's contents swapped
            // The first quote found may be a closing one. In "a": 1, "b" with at on the a, the
            // part between the two strings is replaced, which breaks the syntax instead of
            // changing a value.
            const std::size_t open = text.find('"', at);
            if (open == std::string::npos) break;
            const std::size_t close = text.find('"', open + 1);
            if (close == std::string::npos) break;
            text.replace(open + 1, close - open - 1, Strings[Below(Strings.size())]);
            break;
        }
        case 7:  // a stray token
            text.insert(at, Tokens[Below(Tokens.size())]);
            break;
        case 8: {  // deep nesting, now and then past any parser's stack limit
            // Usually 1 to 64 levels. With deep_ set, one time in four it is 1001 to 3000.
            const std::size_t depth = deep_ && Below(4) == 0 ? 1001 + Below(2000) : 1 + Below(64);
            const bool array = Below(2) == 0;
            std::string open, close;
            for (std::size_t i = 0; i < depth; ++i) {
                open += array ? "[" : "{\"a\":";
                close += array ? "]" : "}";
            }
            // Every level has a matching close, so the inserted piece is well formed on its own:
            // depth 2 gives [[1]] or {"a":{"a":1}}.
            text.insert(at, open + "1" + close);
            break;
        }
        case 9: {  // a piece of another seed spliced in
            const std::string& other = seeds[Below(seeds.size())];
            if (other.empty()) break;
            const std::size_t from = Below(other.size());
            // At least one byte and at most 512, limited to what is left after from. The other
            // seed may be the one the text came from.
            text.insert(at, other.substr(from, 1 + Below(std::min<std::size_t>(512, other.size() - from))));
            break;
        }
    }
}

}  // namespace fuzz

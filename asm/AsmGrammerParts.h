#pragma once

// The building blocks of AsmGrammer: tokens matched by functions of the
// text, look-ahead, register and word tests, the instruction table by
// mnemonic, and the skipping policy of its scanner.

#include <cstddef>
#include <span>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include <boost/spirit/include/classic.hpp>

#include "asm/AsmEncodingTable.h"
#include "asm/AsmLexemes.h"
#include "asm/AsmRegisters.h"
#include "asm/StreamCodeNames.h"
#include "asm/SkipGrammar.h"

namespace asmgrammar {

namespace sp = boost::spirit::classic;

// A token recognised by a function of the scanner: match(first, scan)
// returns the token's length at first (0: none) and may look ahead through
// the scanner, leaving it where it was. Blanks before the token are
// skipped; none inside it.
template <class MatchFn>
struct Token : sp::parser<Token<MatchFn>> {
    using self_t = Token<MatchFn>;
    template <class ScannerT>
    struct result {
        using type = typename sp::match_result<ScannerT, sp::nil_t>::type;
    };

    explicit Token(MatchFn fn) : match(fn) {}

    template <class ScannerT>
    typename sp::parser_result<self_t, ScannerT>::type parse(const ScannerT& scan) const
    {
        if (scan.at_end())
            return scan.no_match();
        const char* first = scan.first;
        std::size_t n = match(first, scan);
        if (n == 0)
            return scan.no_match();
        scan.first = first + n;
        return scan.create_match(n, sp::nil_t(), first, scan.first);
    }

    MatchFn match;
};

template <class MatchFn>
Token<MatchFn> MakeToken(MatchFn fn)
{
    return Token<MatchFn>(fn);
}

// The tokens of a scanner type that both code grammars use: a word as a
// whole word, any word of a list, and a token that a lexeme function finds.
template <class ScannerT>
auto KeywordToken(std::string_view word)
{
    return MakeToken(
        [word](const char* first, const ScannerT& scan) { return asmlex::Keyword(first, scan.last, word); });
}

template <class ScannerT>
auto AnyKeywordToken(std::span<const std::string_view> words)
{
    return MakeToken([words](const char* first, const ScannerT& scan) -> std::size_t {
        const std::size_t n = asmlex::Name(first, scan.last);
        for (std::string_view word : words) {
            if (std::string_view(first, n) == word)
                return n;
        }
        return 0;
    });
}

template <class ScannerT>
auto LexemeToken(std::size_t (*match)(const char*, const char*))
{
    return MakeToken([match](const char* first, const ScannerT& scan) { return match(first, scan.last); });
}

// Whether the next token after position is the character c.
template <class ScannerT>
bool NextTokenIs(const ScannerT& scan, const char* position, char c)
{
    const char* save = scan.first;
    scan.first = position;
    bool hit = static_cast<bool>(sp::ch_p(c).parse(scan));
    scan.first = save;
    return hit;
}

inline bool IsRegisterOfKind(std::string_view name, AsmRegisterKind kind)
{
    for (const AsmRegisterName& reg : AsmRegisterNames()) {
        if (reg.name == name)
            return reg.kind == kind;
    }
    return false;
}

// A 32-bit or 64-bit register name or "xmm0" to "xmm7".
inline bool IsRegisterName(std::string_view name)
{
    for (const AsmRegisterName& reg : AsmRegisterNames()) {
        if (reg.name == name)
            return reg.kind != AsmRegisterKind::Cl;
    }
    return false;
}

inline bool IsWavetableWord(std::string_view name)
{
    return IndexOfStreamCodeName(WaveShapeNames, name) >= 0;
}

// The instruction table's rows by mnemonic.
inline const std::unordered_map<std::string_view, std::span<const AsmEncoding>>& Mnemonics()
{
    static const auto table = [] {
        std::unordered_map<std::string_view, std::span<const AsmEncoding>> map;
        std::span<const AsmEncoding> rows = AsmEncodingTable();
        std::size_t first = 0;
        while (first < rows.size()) {
            std::size_t last = first;
            while (last < rows.size() && rows[last].mnemonic == rows[first].mnemonic)
                ++last;
            map.emplace(rows[first].mnemonic, rows.subspan(first, last - first));
            first = last;
        }
        return map;
    }();
    return table;
}

inline constexpr std::size_t kFormCount = kAsmFormCount;

// Skipping what skip_grammar skips (SkipBlanksAndComments), remembering the last position where nothing
// is left to skip: every token, keyword and action skips before it starts,
// so the alternatives of one statement would otherwise scan the same
// blanks again and again.
struct SkipPolicy : sp::skip_parser_iteration_policy<skip_grammar> {
    using base_t = sp::skip_parser_iteration_policy<skip_grammar>;

    explicit SkipPolicy(const skip_grammar& skipper) : base_t(skipper) {}
    template <class PolicyT>
    SkipPolicy(const PolicyT& other) : base_t(other)
    {}

    template <class ScannerT>
    void skip(const ScannerT& scan) const
    {
        if (scan.first == m_clean)
            return;
        if constexpr (std::is_same_v<typename ScannerT::iterator_t, const char*>)
            scan.first = SkipBlanksAndComments(scan.first, scan.last);
        else
            base_t::skip(scan);
        m_clean = scan.first;
    }

    mutable const char* m_clean = nullptr; // skipping here removes nothing
};

} // namespace asmgrammar

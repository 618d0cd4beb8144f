#pragma once

// The instruction statement: a mnemonic as a whole word, then the first of
// its operand forms that matches, tried in the order of the instruction
// table. The form's rule ends with ";"; when it has matched, the encoding
// action of that row runs (unless the scanner has actions switched off).

#include <cctype>
#include <span>
#include <string_view>

#include <boost/spirit/include/classic_core.hpp>

#include "asm/AsmEncodingTable.h"

template <typename Actions, typename RuleT>
struct AsmInstructionParser : boost::spirit::classic::parser<AsmInstructionParser<Actions, RuleT>> {
    using self_t = AsmInstructionParser<Actions, RuleT>;

    template <typename ScannerT>
    struct result {
        using type = typename boost::spirit::classic::match_result<ScannerT, boost::spirit::classic::nil_t>::type;
    };

    // forms: one rule per AsmForm, owned by the grammar definition.
    explicit AsmInstructionParser(const RuleT* forms) : m_forms(forms) {}

    struct EncodeAction {
        const AsmEncoding* row;
        template <typename IteratorT>
        void operator()(IteratorT, IteratorT) const { Actions::EncodeInstruction(*row); }
    };

    template <typename ScannerT>
    typename boost::spirit::classic::parser_result<self_t, ScannerT>::type parse(const ScannerT& scan) const
    {
        using iterator_t = typename ScannerT::iterator_t;
        scan.skip(scan);
        const iterator_t start = scan.first;
        iterator_t end = start;
        while (end != scan.last && (std::isalnum(static_cast<unsigned char>(*end)) || *end == '_'))
            ++end;
        const std::span<const AsmEncoding> rows = FindMnemonicForms(std::string_view(start, end - start));
        if (rows.empty())
            return scan.no_match();
        scan.first = end;

        const bool wide = Actions::IsWideForm();
        for (const AsmEncoding& row : rows) {
            if ((row.mode == AsmFormMode::Mode64 && !wide) || (row.mode == AsmFormMode::Mode32 && wide))
                continue;
            const iterator_t save = scan.first;
            if (m_forms[static_cast<size_t>(row.form)].parse(scan)) {
                boost::spirit::classic::nil_t nil;
                scan.do_action(EncodeAction{&row}, nil, save, scan.first);
                return scan.create_match(static_cast<std::size_t>(scan.first - start), nil, start, scan.first);
            }
            scan.first = save;
        }
        scan.first = start;
        return scan.no_match();
    }

private:
    const RuleT* m_forms;
};

/*
 * Splits the search text into lower-cased words, scores an entry against them and orders the
 * entries. The words from SplitSearchWords go to ScoreToolboxItem, which looks them up with
 * FindWord and weighs what ScoreWordMatch gives for the place found. CompareToolboxItems reads the
 * score kept in the entries, so scores have to be stored there before sorting. Nothing is
 * remembered between calls.
 */
#include "editor/toolbox/ToolboxSearch.h"

#include "components/data/strings/InstStringComponents.h"
#include "editor/toolbox/ToolboxItem.h"
#include "engine/TextUtils.h"
#include "model/Inst.h"

#include <algorithm>

namespace {

constexpr int kWholeNameBonus = 100000;
constexpr int kWholeTitleBonus = 10;
constexpr int kStartBonus = 80;
constexpr int kCountedSpaces = 4;

// Where word is in the name or, failing that, in the title (when that is
// a different text); -1 when in neither.
int FindWord(const CString& name, const CString& title, const CString& word, bool& inName)
{
    inName = true;
    int offset = name.Find(word);
    if (offset < 0 && !title.IsEmpty() && title != name) {
        inName = false;
        offset = title.Find(word);
    }
    return offset;
}

} // namespace

std::vector<CString> SplitSearchWords(const CString& searchText)
{
    CStringVector pieces;
    SplitString(searchText, pieces, " ", true, false);
    std::vector<CString> words;
    for (CString& piece : pieces)
        if (!piece.IsEmpty())
            words.push_back(LowerCp1252(piece));
    return words;
}

int ScoreWordMatch(const CString& text, const CString& word, int offset, bool isName)
{
    const int end = offset + word.GetLength();
    int s = 1;
    if (end >= text.GetLength() || text[end] == ' ')
        ++s;
    if (offset == 0) {
        s += 1 + kStartBonus;
        if (text == word)
            s += isName ? kWholeNameBonus : kWholeTitleBonus;
    } else {
        if (text[offset - 1] == ' ')
            ++s;
        // Each space before the word, up to four, costs 10 points. For "led" at offset 5 in "dual
        // led": 1 to begin with, 1 for ending the text, 1 for following a space and 30 with one
        // space before it, 33 in all.
        int spaces = 0;
        for (int i = 1; i < offset && spaces < kCountedSpaces; ++i)
            if (text[i] == ' ')
                ++spaces;
        s += 10 * (kCountedSpaces - spaces);
    }
    return s;
}

// When the result is false, score may hold the sum of the words found so far and means nothing.
bool ScoreToolboxItem(const CGOToolboxItem& item, const std::vector<CString>& words, int& score)
{
    score = 0;
    if (words.empty())
        return true;
    const CString& name = item.GetLowerName();
    const CString& title = item.GetLowerSearchTitle();
    const int n = static_cast<int>(words.size());
    for (int i = 0; i < n; ++i) {
        bool inName = true;
        const int offset = FindWord(name, title, words[i], inName);
        if (offset < 0) {
            if (i > 0)
                return false; // the first word matched the name or title, a later one did not
            // Neither text holds the first word: the help text must hold them all.
            const CString& help = item.GetLowerHelpText();
            score = 0;
            // One point per word keeps a help match below a name or title match, where the first
            // of n words alone brings at least 4 * (n + 1).
            for (const CString& word : words) {
                if (help.Find(word) < 0)
                    return false;
                ++score;
            }
            return true;
        }
        // With two words the weights are 12 and 8; a single word has 8.
        score += 4 * (n - i + 1) * ScoreWordMatch(inName ? name : title, words[i], offset, inName);
    }
    return true;
}

bool CompareToolboxItems(bool searching, const CGOToolboxItem* a, const CGOToolboxItem* b)
{
    if (searching && a->GetScore() != b->GetScore())
        return a->GetScore() > b->GetScore();
    // Equal names give false both ways round, as the strict ordering of a sort requires.
    return a->GetLowerName() < b->GetLowerName();
}

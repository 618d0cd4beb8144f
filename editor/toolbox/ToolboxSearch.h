#pragma once

// The toolbox search: how well an entry answers the words typed into the
// search box, and the order of the listed entries.
//
// Each word is looked for in the entry's name, then in its search title.
// A word found early in a text, at the start of a word of it, or as the
// whole text, scores more; earlier words weigh more than later ones. An
// entry whose name and title hold none of the first word is searched in its
// help text instead, where it is listed only when every word is found.
//
// Threads: the GUI thread.

#include "platform/CString.h"

#include <vector>

class CGOToolboxItem;

// The search text's words: split at spaces, trimmed; empty words are dropped.
std::vector<CString> SplitSearchWords(const CString& searchText);

// What one word scores when found at offset in text (both lower-cased);
// isName says whether text is the entry's name or its search title.
int ScoreWordMatch(const CString& text, const CString& word, int offset, bool isName);

// Whether the entry is listed for the words (none: always, with score 0), and its score.
bool ScoreToolboxItem(const CGOToolboxItem& item, const std::vector<CString>& words, int& score);

// The sort order: while searching, higher scores first; otherwise, and for
// equal scores, names in case-insensitive order.
bool CompareToolboxItems(bool searching, const CGOToolboxItem* a, const CGOToolboxItem* b);

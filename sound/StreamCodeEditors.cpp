/*
 * Holds one process-wide maker function and calls it for each owner; the maker set last counts.
 */
#include "sound/StreamCodeEditors.h"

namespace {

StreamCodeEditorsMaker g_maker = nullptr;

} // namespace

void SetStreamCodeEditorsMaker(StreamCodeEditorsMaker maker)
{
    g_maker = maker;
}

std::unique_ptr<IStreamCodeEditors> MakeStreamCodeEditors(IStreamCodeEditorOwner& owner)
{
    return g_maker ? g_maker(owner) : nullptr;
}

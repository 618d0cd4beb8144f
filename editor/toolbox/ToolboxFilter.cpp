/*
 * Decides which entries the toolbox lists. Each Matches method tests one aspect of an entry and
 * changes nothing, and a criterion left at its default passes every entry. IsToolboxItemShown
 * stands apart: it reads a preference, not the filter.
 */
#include "editor/toolbox/ToolboxFilter.h"

#include "editor/library/Module.h"
#include "editor/toolbox/ToolboxItem.h"
#include "engine/Preferences.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/Inst.h"

#include <algorithm>

namespace {

bool PrototypeHasConnectorType(const CInst& prototype, int type)
{
    for (int i = 0; i < prototype.GetInputCount(); ++i)
        if (prototype.GetInput(i)->GetType() == type)
            return true;
    for (int i = 0; i < prototype.GetOutputCount(); ++i)
        if (prototype.GetOutput(i)->GetType() == type)
            return true;
    return false;
}

} // namespace

bool IsToolboxItemShown(const CGOToolboxItem& item)
{
    return CPreferences::Get().m_showExperimentalComponents || !item.IsExperimental();
}

bool CToolboxFilter::MatchesListMode(const CGOToolboxItem& item) const
{
    return m_listMode != Favourites || item.IsFavourite();
}

bool CToolboxFilter::MatchesTags(const CGOToolboxItem& item) const
{
    return m_tags.empty()
           || std::any_of(m_tags.begin(), m_tags.end(), [&](const CString& tag) { return item.HasTag(tag); });
}

bool CToolboxFilter::MatchesKind(const CGOToolboxItem& item) const
{
    if (m_kindMask == 0)
        return true;
    // Only an entry with a module can have a front panel, so this test comes first; otherwise
    // panel modules would count as kModulesWithoutPanel. With mask 5 (1 | 4) a module without a
    // panel fails, since 5 & 2 is 0.
    if (item.HasFrontPanel())
        return (m_kindMask & kModulesWithPanel) != 0;
    if (item.GetModuleEntry())
        return (m_kindMask & kModulesWithoutPanel) != 0;
    return (m_kindMask & kPrimitives) != 0;
}

bool CToolboxFilter::MatchesConnectorTypes(const CGOToolboxItem& item) const
{
    // The types combine with AND, unlike the tags, where one match is enough. An entry with
    // neither module nor prototype fails as soon as one type is listed.
    for (int type : m_connectorTypes) {
        if (CModule* module = item.GetModuleEntry()) {
            if (!module->HasConnectorType(type))
                return false;
        } else if (CInst* prototype = item.GetPrototype()) {
            if (!PrototypeHasConnectorType(*prototype, type))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

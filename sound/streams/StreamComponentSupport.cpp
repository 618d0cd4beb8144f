/*
 * Reuses a component's cached code template and builds its text only when that fails.
 */
#include "sound/streams/StreamComponentSupport.h"

#include "sound/InstStreamBase.h"

void TakeCodeTemplate(CInstStreamBase& component, const CString& key, const std::function<CString()>& text)
{
    if (!component.ReloadCodeTemplate(key))
        component.LoadCodeTemplate(key, text());
}

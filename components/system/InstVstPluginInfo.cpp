/*
 * Turns input pins into values on request. Each accessor pulls its pin when called and nothing is
 * stored, so two calls can differ if the schematic has changed between them. A missing connector
 * reads as empty text or false.
 */
#include "components/system/InstVstPluginInfo.h"

#include "engine/TextUtils.h"
#include "engine/Vst3SubCategories.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"

CString CInstVstPluginInfo::PullText(int input)
{
    CConnectorIn* connector = GetInput(input);
    return connector ? connector->GetString(NewTriggerId()) : CString();
}

bool CInstVstPluginInfo::PullFlag(int input)
{
    CConnectorIn* connector = GetInput(input);
    return connector && connector->GetBoolean(NewTriggerId());
}

bool CInstVstPluginInfo::IsEffectCategory()
{
    CString category = PullText(0);
    return category.MakeLower().Find("instrument") < 0;
}

int CInstVstPluginInfo::GetVst3SubCategory()
{
    CString category = PullText(0);
    category.MakeLower().Trim();
    for (int i = 0; i < kVst3SubCategoryCount; ++i) {
        CString known = ::GetVst3SubCategory(i);
        if (known.MakeLower() == category)
            return i;
    }
    // Reached only when no whole name matched, so a text that merely contains the word still
    // counts as an instrument.
    return category.Find("instrument") >= 0 ? kVst3InstrumentSubCategory : 0;
}

CString CInstVstPluginInfo::GetInputNumberText3()
{
    CConnectorIn* connector = GetInput(3);
    if (!connector || !connector->HasLinks())
        return CString();
    CString text;
    text.Format("%d", connector->GetInt(NewTriggerId()));
    return text;
}

GUID CInstVstPluginInfo::GetClassGuid()
{
    CString text = PullText(5);
    // Spaces go both outside and inside the braces and one pair is put back below, so "{ X }" and
    // "X" parse alike.
    text.TrimLeft(' ').TrimLeft('{').TrimLeft(' ');
    text.TrimRight(' ').TrimRight('}').TrimRight(' ');
    GUID guid{};
    if (!StringToGuid("{" + text + "}", guid))
        guid = GUID{};
    return guid;
}

REGISTER_COMPONENT_CLASS(CInstVstPluginInfo, CreateComponentOf<CInstVstPluginInfo>);

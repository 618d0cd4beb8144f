/*
 * Runs a file search when input 1 is triggered and keeps the names, so that pulls for the count,
 * the joined text or the array only read the last result.
 */
#include "components/data/conversions/InstFindFiles.h"

#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "platform/FileFind.h"

int CInstFindFiles::R2L_GetInt(int /*id*/, short /*index*/)
{
    return static_cast<int>(m_names.size());
}

CString CInstFindFiles::R2L_GetString(int /*id*/, short index)
{
    CString text;
    if (index == 0)
        for (const CString& name : m_names)
            text += name + "\r\n";
    return text;
}

StringArray* CInstFindFiles::R2L_GetStringArray(int /*id*/, short /*index*/)
{
    // The caller gets the live list, not a copy: the next search empties and refills it.
    return &m_names;
}

void CInstFindFiles::L2R_TriggerId(int /*id*/, short index)
{
    if (index != 1)
        return;
    CConnectorIn* patternInput = GetInput(0);
    const CString pattern = patternInput ? patternInput->GetString(NewTriggerId()) : CString();
    m_names.clear();
    if (!pattern.IsEmpty()) {
        CFileFind finder;
        bool more = finder.FindFile(pattern.GetString());
        while (more) {
            // FindNextFile loads the entry that GetFileName reads and returns false on the last
            // one, so the name is taken before the result is tested.
            more = finder.FindNextFile();
            m_names.push_back(finder.GetFileName());
        }
    }
    for (int output = 0; output < 3; ++output)
        if (CConnectorOut* connector = GetOutput(output))
            connector->Trigger(NewTriggerId());
}

REGISTER_COMPONENT_CLASS(CInstFindFiles, CreateComponentOf<CInstFindFiles>);

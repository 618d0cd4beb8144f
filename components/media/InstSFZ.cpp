/*
 * Reads an SFZ file on a trigger and answers bus pulls by field name. The load takes the path from
 * input 0, has the parser collect the regions and splits them into one array per field, so that
 * index i means the same region in each of the published arrays. The getters hand out pointers to
 * the member arrays themselves, which the next load clears and refills.
 */
#include "components/media/InstSFZ.h"

#include "components/media/MediaFilePaths.h"
#include "components/data/memory/MemPins.h"
#include "components/media/SfzParser.h"
#include "model/ComponentFactory.h"
#include "platform/Archive.h"

#include <string>

namespace {

constexpr WORD kMarkerVersion = 111;
constexpr int kMarker = 1897;

} // namespace

void CInstSFZ::LoadData(CArchive& ar, WORD version)
{
    // The marker's value is not used, but it has to be read so that the archive stands at the
    // right place for whatever follows.
    if (version >= kMarkerVersion) {
        int marker = 0;
        ar >> marker;
    }
}

void CInstSFZ::SaveData(CArchive& ar)
{
    ar << kMarker;
}

int CInstSFZ::R2L_GetInt(int, short)
{
    return m_status;
}

IntArray* CInstSFZ::R2L_BusGetIntArray(const CString& name, int, short)
{
    // The table and m_ints have the same size and order, so k serves both; an unknown name gives
    // null.
    for (std::size_t k = 0; k < sfz::kIntFields.size(); ++k)
        if (name == sfz::kIntFields[k].busName)
            return &m_ints[k];
    return nullptr;
}

FloatArray* CInstSFZ::R2L_BusGetFloatArray(const CString& name, int, short)
{
    for (std::size_t k = 0; k < sfz::kFloatFields.size(); ++k)
        if (name == sfz::kFloatFields[k].name)
            return &m_floats[k];
    return nullptr;
}

StringArray* CInstSFZ::R2L_BusGetStringArray(const CString& name, int, short)
{
    return name == "sample" ? &m_samples : nullptr;
}

void CInstSFZ::L2R_TriggerId(int, short index)
{
    if (index != 1)
        return;
    m_path = PullString(*this, 0, NewTriggerId());
    LoadFile();
}

void CInstSFZ::Reset()
{
    m_status = 0;
    m_samples.clear();
    for (IntArray& values : m_ints)
        values.clear();
    for (FloatArray& values : m_floats)
        values.clear();
    m_numbers.clear();
}

void CInstSFZ::LoadFile()
{
    Reset();
    sfz::CSfzParser parser;
    m_status = static_cast<int>(parser.ParseFile(m_path));
    if (!parser.GetError().IsEmpty())
        ReportMediaError("SFZ", parser.GetError());
    for (const CString& missing : parser.GetMissingSamples())
        ReportMediaError("SFZ", "cannot open the sample \"" + missing + "\"");
    // The parser may count more missing samples than it lists: with 25 counted and 20 listed, this
    // line reports 5.
    if (const std::size_t more = parser.GetMissingSampleCount() - parser.GetMissingSamples().size())
        ReportMediaError("SFZ", CString(std::to_string(more).c_str()) + " more samples cannot be opened");
    int number = 0;
    for (const sfz::SfzRegion& region : parser.GetRegions()) {
        m_samples.push_back(region.sample);
        m_numbers.push_back(number++);
        for (std::size_t k = 0; k < m_ints.size(); ++k)
            m_ints[k].push_back(region.ints[k]);
        for (std::size_t k = 0; k < m_floats.size(); ++k)
            m_floats[k].push_back(region.floats[k]);
    }
    // Both outputs fire after a failed load too, once the arrays are complete, so that receivers
    // learn the new status.
    Fire(*this, 0, NewTriggerId());
    Fire(*this, 1, NewTriggerId());
}

REGISTER_COMPONENT_CLASS(CInstSFZ, CreateComponentOf<CInstSFZ>);

/*
 * Supplies facts about the system as component outputs: the local time, the installed fonts, a
 * random id, a volume serial and a help text. The time, id and serial are taken on a trigger and
 * stored, so pulls between triggers see a steady value. The font list is instead built by the
 * first pull that needs it, and the help text is pulled anew at each request. Time and id are also
 * saved with the component, so loading brings back the stored values rather than the ones made in
 * the constructor.
 */
#include "components/system/InstSystemInfo.h"

#include "components/data/memory/MemPins.h"
#include "drawing/DrawText.h"
#include "engine/TextUtils.h"
#include "model/ComponentFactory.h"
#include "platform/Archive.h"
#include "platform/Guid.h"

#include <ctime>
#include <sys/random.h>
#include <sys/statvfs.h>

// ---- System time ------------------------------------------------------------------------

CInstSystemTime::CInstSystemTime(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{
    ReadClock();
}

void CInstSystemTime::ReadClock()
{
    timespec now{};
    // One reading supplies all the fields, so the milliseconds belong to the same second as the
    // rest.
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    m_time[DayOfWeek] = static_cast<short>(local.tm_wday);
    m_time[Day] = static_cast<short>(local.tm_mday);
    // localtime_r counts months from 0 and years from 1900: tm_mon 0 becomes 1 and tm_year 124
    // becomes 2024.
    m_time[Month] = static_cast<short>(local.tm_mon + 1);
    m_time[Year] = static_cast<short>(local.tm_year + 1900);
    m_time[Hour] = static_cast<short>(local.tm_hour);
    m_time[Minute] = static_cast<short>(local.tm_min);
    m_time[Second] = static_cast<short>(local.tm_sec);
    // Whole milliseconds, cut off rather than rounded: 987654321 ns gives 987.
    m_time[Milliseconds] = static_cast<short>(now.tv_nsec / 1000000);
}

void CInstSystemTime::LoadData(CArchive& ar, WORD /*version*/)
{
    // The fields carry no tags, so their order and number must match SaveData; a change to either
    // would misread stored data.
    for (short& field : m_time)
        ar >> field;
}

void CInstSystemTime::SaveData(CArchive& ar)
{
    for (short field : m_time)
        ar << field;
}

int CInstSystemTime::R2L_GetInt(int /*id*/, short index)
{
    return index >= 0 && index < FieldCount ? m_time[static_cast<std::size_t>(index)] : 0;
}

void CInstSystemTime::L2R_TriggerId(int id, short index)
{
    if (index != 0 || id == m_lastId)
        return;
    // The guard keeps the incoming id: were it the renewed one, a second
    // trigger of the same wave would pass it and read the clock again.
    m_lastId = id;
    AssignNewId(id);
    ReadClock();
    // Fires after the whole array has been renewed, so a pull caused by the first output already
    // sees all the new fields.
    for (int i = 0; i < FieldCount; ++i)
        Fire(*this, i, id);
}

// ---- System fonts -----------------------------------------------------------------------

StringArray* CInstSystemFonts::R2L_GetStringArray(int /*id*/, short /*index*/)
{
    // An empty list doubles as the mark for not yet read, so a lookup that found nothing is
    // repeated at the next pull. The caller gets a pointer to the member itself, whose contents
    // the next trigger clears.
    if (m_names.empty())
        m_names = GetInstalledFontNames();
    return &m_names;
}

void CInstSystemFonts::L2R_TriggerId(int id, short /*index*/)
{
    m_names.clear();
    Fire(*this, 0, id);
}

// ---- GUID -------------------------------------------------------------------------------

CInstGenerateGuid::CInstGenerateGuid(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{
    Generate();
}

// Fills the id with random bytes, then overwrites the bits that are fixed for its kind: a Data3 of
// 0xABCD becomes 0x0BCD | 0x4000 = 0x4BCD.
void CInstGenerateGuid::Generate()
{
    GUID guid{};
    if (getrandom(&guid, sizeof guid, 0) != static_cast<ssize_t>(sizeof guid)) {
        // An empty text marks the failure; the previous id is not kept.
        m_text.Empty();
        return;
    }
    // A random (version 4) id of the standard variant, as the system makes them.
    guid.Data3 = static_cast<WORD>((guid.Data3 & 0x0FFF) | 0x4000);
    // Sets the top two bits to binary 10: 0xFF becomes 0x3F | 0x80 = 0xBF.
    guid.Data4[0] = static_cast<BYTE>((guid.Data4[0] & 0x3F) | 0x80);
    m_text = GuidToString(guid);
}

void CInstGenerateGuid::LoadData(CArchive& ar, WORD /*version*/)
{
    ar >> m_text;
}

void CInstGenerateGuid::SaveData(CArchive& ar)
{
    ar << m_text;
}

CString CInstGenerateGuid::R2L_GetString(int /*id*/, short index)
{
    return index == 0 ? m_text : CString();
}

void CInstGenerateGuid::L2R_TriggerId(int id, short /*index*/)
{
    Generate();
    Fire(*this, 0, id);
}

// ---- Drive serial -----------------------------------------------------------------------

CString CInstHDSerial::R2L_GetString(int /*id*/, short /*index*/)
{
    return m_text;
}

void CInstHDSerial::L2R_TriggerId(int id, short /*index*/)
{
    AssignNewId(id);
    // Cleared first so that a failed statvfs gives an empty text instead of the previous serial.
    m_text.Empty();
    // The root volume stands for the first fixed drive; its file-system id
    // is the volume's serial number.
    struct statvfs volume {};
    if (statvfs("/", &volume) == 0)
        m_text.Format("%X", static_cast<unsigned>(volume.f_fsid));
    Fire(*this, 0, id);
}

// ---- Module help ------------------------------------------------------------------------

CString CInstMHelp::GetHelpText()
{
    CString text = PullString(*this, 0, NewTriggerId());
    // Turns a typed backslash followed by n into a real line feed, so the four characters a\nb
    // become three.
    text.Replace("\\n", "\n");
    return text;
}

REGISTER_COMPONENT_CLASS(CInstSystemTime, CreateComponentOf<CInstSystemTime>);
REGISTER_COMPONENT_CLASS(CInstSystemFonts, CreateComponentOf<CInstSystemFonts>);
REGISTER_COMPONENT_CLASS(CInstGenerateGuid, CreateComponentOf<CInstGenerateGuid>);
REGISTER_COMPONENT_CLASS(CInstHDSerial, CreateComponentOf<CInstHDSerial>);
REGISTER_COMPONENT_CLASS(CInstMHelp, CreateComponentOf<CInstMHelp>);

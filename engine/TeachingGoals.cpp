/*
 * Keeps the goals in the order they were added, without owning them, and turns them into counts,
 * report lines and the goal block of a file. ExtractGoalData opens a file, unpacks it into memory
 * if it is zipped and passes it to GoalsOf, which tells a module file from a plain archive. Both
 * kinds end in ReadGoalBlock, whose field order WriteGoalBlock has to match.
 */
#include "engine/TeachingGoals.h"

#include "engine/SchematicArchive.h"
#include "platform/File.h"

#include <algorithm>
#include <cstdint>
#include <exception>

namespace {

constexpr WORD kGoalsVersion = 136;
constexpr UINT kFileBuffer = 4096;
constexpr ULONGLONG kModuleFileHead = 6; // the length field and the version word

// The goals in source, read from its start; the archive and source stay
// open for the caller to close.
std::vector<CString> GoalsOf(CFile& source)
{
    // A module file's first 32-bit number counts the bytes after its
    // version word; an archive that starts with its version has none.
    const ULONGLONG size = source.GetLength();
    std::int32_t length = -1;
    // For example, a 106-byte file is a module file only if its first number is 100.
    const bool moduleFile = size >= kModuleFileHead && source.Read(&length, sizeof length) == sizeof length
                            && length >= 0 && static_cast<ULONGLONG>(length) == size - kModuleFileHead;
    // The probe moved the position, and the archive must start at byte 0 because the length is
    // read again through it.
    source.SeekToBegin();
    CArchive ar(&source, CArchive::load, kFileBuffer);
    std::vector<CString> goals;
    if (moduleFile) {
        WORD version = 0;
        ar >> length >> version;
        if (version > kGoalBlockVersionOffset)
            goals = ReadGoalBlock(ar, version);
    } else {
        goals = ReadGoalDataFromArchive(ar);
    }
    ar.Close();
    return goals;
}

} // namespace

bool CTeachingGoals::Add(ITeachingGoal* goal)
{
    // Refusing duplicates keeps a goal from being counted and reported twice.
    if (!goal || std::find(m_goals.begin(), m_goals.end(), goal) != m_goals.end())
        return false;
    m_goals.push_back(goal);
    return true;
}

bool CTeachingGoals::Remove(ITeachingGoal* goal)
{
    const auto found = std::find(m_goals.begin(), m_goals.end(), goal);
    if (found == m_goals.end())
        return false;
    m_goals.erase(found);
    return true;
}

int CTeachingGoals::CountCompleted() const
{
    return static_cast<int>(
        std::count_if(m_goals.begin(), m_goals.end(), [](ITeachingGoal* goal) { return goal->IsGoalCompleted(); }));
}

void CTeachingGoals::Reset()
{
    for (ITeachingGoal* goal : m_goals)
        goal->ResetGoal();
}

std::vector<CString> CTeachingGoals::GetReport() const
{
    std::vector<CString> lines;
    for (std::size_t i = 0; i < m_goals.size(); ++i) {
        CString line = m_goals[i]->GetGoalLabel();
        if (line.IsEmpty())
            line.Format("Goal%d", static_cast<int>(i + 1));
        if (m_goals[i]->IsGoalCompleted()) {
            // 3725 seconds gives 3725 / 3600 = 1, 62 % 60 = 2 and 3725 % 60 = 5, so "01:02:05";
            // the hours do not wrap at 24.
            const int seconds = m_goals[i]->GetGoalSeconds();
            line.AppendFormat(", Completed in %02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
        }
        lines.push_back(line);
    }
    return lines;
}

IGoalProgress* CTeachingGoals::ClearProgress(IGoalProgress* progress)
{
    IGoalProgress* previous = m_progress;
    // A component that has already been replaced must not unregister its successor, so the
    // pointers are compared first.
    if (m_progress == progress)
        m_progress = nullptr;
    return previous;
}

void CTeachingGoals::NotifyProgress()
{
    if (m_progress)
        m_progress->OnGoalsChanged();
}

std::vector<CString> ReadGoalDataFromArchive(CArchive& ar)
{
    WORD version = 0;
    ar >> version;
    return ReadGoalBlock(ar, version);
}

std::vector<CString> ReadGoalBlock(CArchive& ar, WORD version)
{
    std::vector<CString> goals;
    // Both forms of the version arrive here: 5136 from a module file becomes 136, while a plain
    // 136 passes unchanged.
    if (version > kGoalBlockVersionOffset)
        version = static_cast<WORD>(version - kGoalBlockVersionOffset);
    // Must come before the count is read, since older files have none.
    if (version < kGoalsVersion)
        return goals;
    int count = 0;
    ar >> count;
    for (int i = 0; i < count; ++i) {
        CString name;
        int completed = 0;
        ar >> name >> completed;
        CString line;
        line.Format("%s,%d", name.GetString(), completed);
        // The seconds are in the stream only after a flag of 1; reading them in other cases would
        // take bytes of the next goal's name.
        if (completed == 1) {
            int seconds = 0;
            ar >> seconds;
            line.AppendFormat(",%d", seconds);
        }
        goals.push_back(line);
    }
    return goals;
}

void WriteGoalBlock(CArchive& ar, const std::vector<ITeachingGoal*>& goals)
{
    ar << static_cast<int>(goals.size());
    for (ITeachingGoal* goal : goals) {
        // Asked once, so that the flag written and the presence of the seconds agree.
        const bool completed = goal->IsGoalCompleted();
        ar << goal->GetGoalLabel() << static_cast<int>(completed ? 1 : 0);
        if (completed)
            ar << goal->GetGoalSeconds();
    }
}

std::vector<CString> ExtractGoalData(const CString& path)
{
    try {
        CFile file;
        if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
            return {};
        // Zip files begin with the letters PK; the rewind below gives either reader the file from
        // its first byte.
        char magic[2] = {};
        const bool zipped = file.Read(magic, 2) == 2 && magic[0] == 'P' && magic[1] == 'K';
        file.SeekToBegin();
        if (!zipped)
            return GoalsOf(file);
        CMemFile plain;
        SchematicArchive::UnzipRest(file, plain);
        return GoalsOf(plain);
    } catch (...) {
        // A damaged or truncated file has no goals to list.
        return {};
    }
}

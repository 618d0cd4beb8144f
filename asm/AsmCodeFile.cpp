// The archive record of a code object, the older forms that loading still
// accepts, and its dump text.

#include "asm/AsmCode.h"

#include "asm/VarFactory.h"
#include "asm/Wavetables.h"
#include "platform/TextException.h"

#include <algorithm>
#include <cstdarg>

namespace {

// File versions at which the record changed.
constexpr int kFirstVersionWithTarget = 154;
constexpr int kFirstVersionWithBuffer0 = 37;
constexpr int kFirstVersionWithFixupList = 141;
constexpr int kFirstVersionWithSymbolNames = 143;
constexpr int kFirstVersionWithInitFixups = 92;

// Connector type 26 was an older id of Poly (5).
constexpr BYTE kRetiredPolyType = 26;
constexpr BYTE kPolyType = 5;

// Before 141 a fix-up was one byte: shape id + 50 x (buffer - 1).
constexpr int kShapesPerStage = 50;

// Stage buffers are read in pieces, so that a damaged size asks for no
// more memory than the file actually holds.
constexpr size_t kReadPiece = 65536;

// The largest counts and values that the record's fields hold.
constexpr ULONGLONG kMaxPortCount = 255;         // count byte
constexpr int kMaxByteValue = 255;               // target and connector type bytes
constexpr ULONGLONG kMaxVariableCount = 32767;   // signed 16-bit count
constexpr ULONGLONG kMaxReferenceCount = 65535;  // 16-bit count
constexpr ULONGLONG kMaxBufferSize = 0xFFFFFFFF; // 32-bit size
constexpr ULONGLONG kMaxFixupCount = 0x7FFFFFFF; // signed 32-bit count

// A code object that its record cannot hold is refused before a byte is
// written: a truncated count would leave a file that reads back wrong or
// not at all. The text is of the kind that the rest of saving shows.
[[noreturn]] __attribute__((format(printf, 1, 2))) void RefuseSave(LPCSTR format, ...)
{
    va_list args;
    va_start(args, format);
    CString what;
    what.FormatV(format, args);
    va_end(args);
    CString text("Schematic Save: the code ");
    text += what;
    text += ", so it cannot be saved";
    throw CTextException(text);
}

void CheckCount(ULONGLONG count, ULONGLONG limit, LPCSTR what)
{
    if (count > limit)
        RefuseSave("has %llu %s; a file can hold at most %llu", count, what, limit);
}

void CheckPortsFit(const std::vector<CodePortDecl>& ports, LPCSTR what, LPCSTR one)
{
    CheckCount(ports.size(), kMaxPortCount, what);
    for (const CodePortDecl& port : ports)
        if (port.type < 0 || port.type > kMaxByteValue)
            RefuseSave("has connector type %d for %s \"%s\"; a file can hold only types 0 to %d", port.type, one,
                       port.name.GetString(), kMaxByteValue);
}

// A kind byte without a variable class: the record cannot be read on.
class CMissingVarLoaderException : public CArchiveException {
public:
    CMissingVarLoaderException() : CArchiveException(CArchiveException::badClass) {}
    const char* what() const noexcept override { return "Missing Loader for VarType"; }
};

void SavePorts(CArchive& ar, const std::vector<CodePortDecl>& ports)
{
    ar << static_cast<BYTE>(ports.size());
    for (const CodePortDecl& port : ports)
        ar << static_cast<BYTE>(port.type) << port.name;
}

void LoadPorts(CArchive& ar, std::vector<CodePortDecl>& ports)
{
    BYTE count = 0;
    ar >> count;
    for (int i = 0; i < count; ++i) {
        BYTE type = 0;
        CodePortDecl port;
        ar >> type >> port.name;
        port.type = type == kRetiredPolyType ? kPolyType : type;
        ports.push_back(port);
    }
}

void LoadBuffer(CArchive& ar, std::vector<BYTE>& buffer)
{
    DWORD size = 0;
    ar >> size;
    while (buffer.size() < size) {
        const size_t at = buffer.size();
        const auto piece = static_cast<UINT>(std::min<size_t>(kReadPiece, size - at));
        buffer.resize(at + piece);
        if (ar.Read(buffer.data() + at, piece) != piece)
            throw CArchiveException(CArchiveException::endOfFile);
    }
}

template <class Count>
Count LoadCount(CArchive& ar)
{
    Count count = 0;
    ar >> count;
    if (count < 0)
        throw CArchiveException(CArchiveException::badIndex);
    return count;
}

void LoadFixups(CArchive& ar, int version, std::vector<SymbolFixup>& fixups)
{
    const LONG count = LoadCount<LONG>(ar);
    for (LONG i = 0; i < count; ++i) {
        SymbolFixup fixup{};
        if (version >= kFirstVersionWithSymbolNames) {
            BYTE wide = 0;
            ar >> fixup.symbol >> wide;
            fixup.wide = wide != 0;
        } else {
            BYTE shape = 0;
            ar >> shape;
            fixup.symbol = GetWaveShapeName(shape);
        }
        BYTE stage = 0;
        ar >> stage >> fixup.offset >> fixup.addend;
        fixup.stage = stage;
        fixups.push_back(fixup);
    }
}

// Before 141: the wavetable addresses of the per-sample buffers, then
// (from 92 on) those of the initialisation buffer, 16-bit offsets.
void LoadOldFixups(CArchive& ar, int version, std::vector<SymbolFixup>& fixups)
{
    BYTE count = 0;
    ar >> count;
    for (int i = 0; i < count; ++i) {
        BYTE code = 0;
        WORD offset = 0;
        ar >> code >> offset;
        fixups.push_back({GetWaveShapeName(code % kShapesPerStage), false, code / kShapesPerStage + 1, offset, 0});
    }
    if (version < kFirstVersionWithInitFixups)
        return;
    ar >> count;
    for (int i = 0; i < count; ++i) {
        BYTE shape = 0;
        WORD offset = 0;
        ar >> shape >> offset;
        fixups.push_back({GetWaveShapeName(shape), false, 0, offset, 0});
    }
}

} // namespace

void CAsmCode::CheckRecordFits() const
{
    if (m_target < 0 || m_target > kMaxByteValue)
        RefuseSave("has target %d; a file can hold only targets 0 to %d", m_target, kMaxByteValue);
    CheckPortsFit(m_inputs, "inputs", "input");
    CheckPortsFit(m_outputs, "outputs", "output");
    CheckCount(m_variables.size(), kMaxVariableCount, "variables");
    for (const CVarOwner& variable : m_variables) {
        const ULONGLONG references = variable->GetReferences().size();
        if (references > kMaxReferenceCount)
            RefuseSave("has %llu references to \"%s\"; a file can hold at most %llu", references,
                       variable->GetName().GetString(), kMaxReferenceCount);
        // An array beyond this is refused when it is read back.
        if (variable->GetByteSize() > CVar::kMaxByteSize)
            RefuseSave("has \"%s\" with more than the %llu bytes a file can hold", variable->GetName().GetString(),
                       CVar::kMaxByteSize);
    }
    for (const std::vector<BYTE>& buffer : m_buffers)
        CheckCount(buffer.size(), kMaxBufferSize, "bytes in a stage buffer");
    CheckCount(m_fixups.size(), kMaxFixupCount, "fix-ups");
    try {
        CheckLoadedLayout();
    } catch (const CArchiveException&) {
        RefuseSave("refers to a place outside its stage buffers");
    }
}

void CAsmCode::Save(CArchive& ar) const
{
    CheckRecordFits();
    ar << static_cast<BYTE>(m_target);
    SavePorts(ar, m_inputs);
    SavePorts(ar, m_outputs);
    ar << static_cast<short>(m_variables.size());
    for (const CVarOwner& variable : m_variables)
        variable->Save(ar);
    for (const std::vector<BYTE>& buffer : m_buffers) {
        ar << static_cast<DWORD>(buffer.size());
        if (!buffer.empty())
            ar.Write(buffer.data(), static_cast<UINT>(buffer.size()));
    }
    ar << static_cast<LONG>(m_fixups.size());
    for (const SymbolFixup& fixup : m_fixups)
        ar << fixup.symbol << static_cast<BYTE>(fixup.wide ? 1 : 0) << static_cast<BYTE>(fixup.stage) << fixup.offset
           << fixup.addend;
}

void CAsmCode::Load(CArchive& ar, int version)
{
    Reset();
    if (version >= kFirstVersionWithTarget) {
        BYTE target = 0;
        ar >> target;
        m_target = target;
    }
    LoadPorts(ar, m_inputs);
    LoadPorts(ar, m_outputs);
    const short variableCount = LoadCount<short>(ar);
    for (short i = 0; i < variableCount; ++i) {
        BYTE kind = 0;
        ar >> kind;
        std::unique_ptr<CVar> variable = CreateVariableOfKind(this, kind);
        if (!variable)
            throw CMissingVarLoaderException();
        variable->Load(ar, version);
        AddVariable(std::move(variable));
    }
    for (size_t n = version >= kFirstVersionWithBuffer0 ? 0 : 1; n < m_buffers.size(); ++n)
        LoadBuffer(ar, m_buffers[n]);
    if (version >= kFirstVersionWithFixupList)
        LoadFixups(ar, version, m_fixups);
    else
        LoadOldFixups(ar, version, m_fixups);

    CheckLoadedLayout();
    FindStageSeams();
    for (const SymbolFixup& fixup : m_fixups)
        if (IsWavetableName(fixup.symbol))
            BindSymbol(fixup.symbol, static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(GetWavetable(fixup.symbol))),
                       0);
}

CString CAsmCode::GetDumpText() const
{
    CString text;
    auto appendPorts = [&text](const char* header, const std::vector<CodePortDecl>& ports) {
        text += header;
        for (const CodePortDecl& port : ports)
            text.AppendFormat("type=%d name=%s\r\n", port.type, port.name.GetString());
    };
    appendPorts("----- inputs -----\r\n", m_inputs);
    appendPorts("----- outputs -----\r\n", m_outputs);
    text += "----- vars -----\r\n";
    for (const CVarOwner& variable : m_variables)
        text += variable->GetDeclarationText();
    for (int s = 0; s < kStageCount; ++s) {
        const std::vector<BYTE>& buffer = m_buffers[static_cast<size_t>(kBufferOfStage[s])];
        text.AppendFormat("\r\n----- stage%d -----", s);
        text.AppendFormat("\r\nsize=%d", static_cast<int>(buffer.size()));
        for (size_t i = 0; i < buffer.size(); ++i) {
            if (i % 10 == 0)
                text.AppendFormat("\r\n%.3d--", static_cast<int>(i));
            text.AppendFormat("%.2X ", buffer[i]);
        }
    }
    return text;
}

#include "components/media/InstExternalDll.h"

#include "components/data/memory/MemPins.h"
#include "engine/DllCache.h"
#include "engine/Synth.h"
#include "engine/SynthRunState.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/symbols/PrimitiveSymbol.h"
#include "platform/Archive.h"
#include "platform/CrashGuard.h"
#include "platform/DebugOutput.h"
#include "platform/File.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

static_assert(sizeof(void*) == sizeof(std::uint32_t), "cells hold pointers in 32 bits");

namespace {

constexpr WORD kMemoryModeVersion = 135;

// Inputs and outputs of the fixed part.
enum : short { kPath = 0, kFunction = 1, kMemoryMode = 2, kUnload = 3, kCall = 4, kValueCall = 5 };

std::uint32_t CellOf(const void* block)
{
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(block));
}

template <class T>
T* BlockOf(std::uint32_t cell)
{
    return reinterpret_cast<T*>(static_cast<std::uintptr_t>(cell));
}

std::uint32_t BitsOf(float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

char* CopyText(const CString& text)
{
    if (text.IsEmpty())
        return nullptr;
    const std::size_t length = static_cast<std::size_t>(text.GetLength());
    char* copy = static_cast<char*>(std::malloc(length + 1));
    std::memcpy(copy, text.GetString(), length);
    copy[length] = '\0';
    return copy;
}

// A block of a 32-bit count followed by count 32-bit elements; null for none.
template <class T>
std::uint32_t* CountedBlock(const std::vector<T>* values)
{
    if (!values || values->empty())
        return nullptr;
    auto* block = static_cast<std::uint32_t*>(std::malloc(4 * (values->size() + 1)));
    block[0] = static_cast<std::uint32_t>(values->size());
    std::memcpy(block + 1, values->data(), 4 * values->size());
    return block;
}

// Frees what an input cell of the type points to.
void FreeBlock(int type, std::uint32_t cell)
{
    if (type == ctStringArray) {
        if (auto* block = BlockOf<std::uint32_t>(cell)) {
            for (std::uint32_t i = 0; i < block[0]; ++i)
                std::free(BlockOf<char>(block[1 + i]));
        }
    }
    if (type == ctString || type == ctFloatArray || type == ctIntArray || type == ctStringArray || type == ctBitmap)
        std::free(BlockOf<void>(cell));
}

template <class T>
std::vector<T> ElementsOf(std::uint32_t cell)
{
    const auto* block = BlockOf<const std::uint32_t>(cell);
    if (!block)
        return {};
    std::vector<T> values(block[0]);
    std::memcpy(values.data(), block + 1, 4 * values.size());
    return values;
}

// The components alive, so that freeing a cached library reaches every
// one that calls it.
std::mutex g_registryMutex;
std::set<CInstExternalDll*> g_registry;

// Components without an engine of their own share one cache.
CDllCache g_engineLessCache;

struct CUserCall {
    void (*function)(int, std::uint32_t*, std::uint32_t*);
    int count;
    std::uint32_t* inputs;
    std::uint32_t* outputs;
};

// Runs inside the crash guard: owns nothing that needs a destructor.
void RunUserCall(void* context)
{
    const auto* call = static_cast<const CUserCall*>(context);
    call->function(call->count, call->inputs, call->outputs);
}

} // namespace

const std::vector<int>& CInstExternalDll::ParameterTypes()
{
    static const std::vector<int> types{ctFloat,       ctInt,     ctString, ctFloatArray, ctIntArray,
                                        ctStringArray, ctBoolean, ctBitmap, ctValue};
    return types;
}

CInstExternalDll::CInstExternalDll(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{
    CreateCells();
    {
        std::lock_guard<std::mutex> lock(g_registryMutex);
        g_registry.insert(this);
    }
    QueueForInit();
}

CInstExternalDll::~CInstExternalDll()
{
    {
        std::lock_guard<std::mutex> lock(g_registryMutex);
        g_registry.erase(this);
    }
    for (CTypedValueSlot& slot : m_slots)
        slot.Clear();
    DestroyCells();
    FreeMemoryModule();
}

CDllCache& CInstExternalDll::DllCache()
{
    CSynth* synth = SynthOf(GetEngine());
    return synth ? synth->GetRunState().GetDllCache() : g_engineLessCache;
}

// ---- Saved data ------------------------------------------------------------------------------

void CInstExternalDll::LoadData(CArchive& ar, WORD version)
{
    int pairs = 0;
    ar >> m_path >> m_function >> pairs;
    if (pairs < 0)
        throw CArchiveException(CArchiveException::badIndex);
    for (int k = 0; k < pairs; ++k) {
        short type = 0;
        CString name;
        ar >> type >> name;
        AddPair(type, name);
    }
    if (version >= kMemoryModeVersion) {
        BYTE memoryMode = 0;
        ar >> memoryMode;
        m_memoryMode = memoryMode != 0;
        if (m_memoryMode) {
            DWORD size = 0;
            ar >> size;
            FreeMemoryModule();
            // In pieces: a damaged size must fail at the record's end, not in one huge allocation.
            constexpr DWORD kPiece = 1 << 16;
            for (DWORD done = 0; done < size;) {
                const DWORD piece = std::min(kPiece, size - done);
                m_image.resize(done + piece);
                if (ar.Read(m_image.data() + done, piece) != piece)
                    throw CArchiveException(CArchiveException::endOfFile);
                done += piece;
            }
            if (size != 0)
                m_module = MemoryLoadLibrary(m_image.data(), m_image.size());
            m_available = m_module != nullptr;
            m_found = m_module && MemoryGetProcAddress(m_module, m_function.GetString()) != nullptr;
        }
    }
    DestroyCells();
    CreateCells();
}

void CInstExternalDll::SaveData(CArchive& ar)
{
    ar << m_path << m_function << m_pairCount;
    for (int k = 0; k < m_pairCount; ++k) {
        CConnectorIn* input = GetInput(kFixedPins + k);
        ar << static_cast<short>(input->GetType()) << input->GetLabel();
    }
    ar << static_cast<BYTE>(m_memoryMode ? 1 : 0);
    if (m_memoryMode) {
        const DWORD size = m_module ? static_cast<DWORD>(m_image.size()) : 0;
        ar << size;
        if (size != 0)
            ar.Write(m_image.data(), size);
    }
}

void CInstExternalDll::AddPair(int type, const CString& name)
{
    const int index = GetInputCount();
    const short row = static_cast<short>(2 * index + 3);
    CConnectorIn* input = AddInput(std::make_unique<CConnectorIn>(this, index, 0, row));
    input->SetType(type);
    input->SetName(name);
    CConnectorOut* output = AddOutput(std::make_unique<CConnectorOut>(this, GetOutputCount(), 7, row));
    output->SetType(type);
    output->SetName(name);
    OnInputInserted(static_cast<short>(index));
}

// ---- Component slots -------------------------------------------------------------------------

void CInstExternalDll::Initialise()
{
    const int id = NewTriggerId();
    for (short i = 0; i < GetInputCount(); ++i) {
        if (GetInput(i)->GetType() == ctValue || (i >= kUnload && i <= kValueCall) || (m_memoryMode && i < kUnload))
            continue;
        L2R_TriggerId(id, i);
    }
}

RectF CInstExternalDll::GetRect(float zoom)
{
    const float width = GetSymbol() ? GetSymbol()->GetWidth() : 8.0f;
    const float height = static_cast<float>((std::max(GetInputCount(), GetOutputCount()) + 1) * 2 + 2);
    return RectF((GetX() - 1.0f) * zoom, GetY() * zoom, width * zoom, height * zoom);
}

void CInstExternalDll::SetInputType(short index, int type)
{
    if (index < kFixedPins || index >= GetInputCount() || GetInput(index)->GetType() == type)
        return;
    FreeCell(index - kFixedPins);
    CInst::SetInputType(index, type);
    if (CConnectorOut* output = GetOutput(index))
        output->SetType(type);
    if (type == ctTemplate)
        OnInputLinksChanged(index);
}

std::vector<int> CInstExternalDll::GetAllowedInputTypes(short /*index*/)
{
    return ParameterTypes();
}

void CInstExternalDll::OnInputRemoved(short index)
{
    FreeCell(index - kFixedPins);
}

void CInstExternalDll::OnInputInserted(short index)
{
    InsertCell(index);
}

// ---- Cells -----------------------------------------------------------------------------------

void CInstExternalDll::CreateCells()
{
    CSingleLock lock(&m_mutex, TRUE);
    m_pairCount = std::max(GetInputCount() - kFixedPins, 0);
    m_inputCells.assign(static_cast<std::size_t>(m_pairCount), 0);
    m_outputCells.assign(static_cast<std::size_t>(m_pairCount), 0);
}

void CInstExternalDll::DestroyCells()
{
    CSingleLock lock(&m_mutex, TRUE);
    for (int k = 0; k < m_pairCount; ++k)
        FreeCell(k);
    m_inputCells.clear();
    m_outputCells.clear();
    m_pairCount = 0;
}

void CInstExternalDll::FreeCell(int pair)
{
    CSingleLock lock(&m_mutex, TRUE);
    if (pair < 0 || pair >= m_pairCount || pair >= static_cast<int>(m_inputCells.size()))
        return;
    std::uint32_t& cell = m_inputCells[static_cast<std::size_t>(pair)];
    CConnectorIn* input = GetInput(kFixedPins + pair);
    FreeBlock(input ? input->GetType() : 0, cell);
    cell = 0;
    m_outputCells[static_cast<std::size_t>(pair)] = 0;
}

void CInstExternalDll::InsertCell(short index)
{
    CSingleLock lock(&m_mutex, TRUE);
    const int at = index - kFixedPins;
    if (at < 0 || at > m_pairCount)
        return;
    m_inputCells.insert(m_inputCells.begin() + at, 0);
    m_outputCells.insert(m_outputCells.begin() + at, 0);
    ++m_pairCount;
}

void CInstExternalDll::ResizeCells()
{
    CSingleLock lock(&m_mutex, TRUE);
    const int pairs = std::max(GetInputCount() - kFixedPins, 0);
    m_pairCount = pairs;
    m_inputCells.resize(static_cast<std::size_t>(pairs), 0);
    m_outputCells.resize(static_cast<std::size_t>(pairs), 0);
}

void CInstExternalDll::WriteInputCell(int pair, int id)
{
    CConnectorIn* input = GetInput(kFixedPins + pair);
    const int type = input->GetType();
    if (type == ctValue)
        return;
    // Pull before taking the lock: the source may be slow or re-enter.
    std::uint32_t value = 0;
    switch (type) {
    case ctFloat: value = BitsOf(input->GetFloat(id)); break;
    case ctInt: value = static_cast<std::uint32_t>(input->GetInt(id)); break;
    case ctBoolean: value = input->GetBoolean(id) ? 1 : 0; break;
    case ctString: value = CellOf(CopyText(input->GetString(id))); break;
    case ctFloatArray: value = CellOf(CountedBlock(input->GetFloatArray(id))); break;
    case ctIntArray: value = CellOf(CountedBlock(input->GetIntArray(id))); break;
    case ctStringArray:
        if (const StringArray* texts = input->GetStringArray(id); texts && !texts->empty()) {
            auto* block = static_cast<std::uint32_t*>(std::malloc(4 * (texts->size() + 1)));
            block[0] = static_cast<std::uint32_t>(texts->size());
            for (std::size_t i = 0; i < texts->size(); ++i)
                block[1 + i] = CellOf(CopyText((*texts)[i]));
            value = CellOf(block);
        }
        break;
    default: break;
    }
    CSingleLock lock(&m_mutex, TRUE);
    if (pair >= m_pairCount) {
        // The pair went while the value was pulled: nothing holds the block.
        FreeBlock(type, value);
        return;
    }
    const std::uint32_t keepOutput = m_outputCells[static_cast<std::size_t>(pair)];
    FreeCell(pair);
    m_inputCells[static_cast<std::size_t>(pair)] = value;
    m_outputCells[static_cast<std::size_t>(pair)] = keepOutput;
}

// ---- Inputs ----------------------------------------------------------------------------------

bool CInstExternalDll::IsAvailable() const
{
    return m_memoryMode ? m_module != nullptr : DllFileExists(m_path);
}

void CInstExternalDll::SetAvailable(bool available, int id)
{
    if (available == m_available)
        return;
    m_available = available;
    Fire(*this, 0, id);
}

void CInstExternalDll::SetFound(bool found, int id)
{
    if (found == m_found)
        return;
    m_found = found;
    Fire(*this, 1, id);
}

void CInstExternalDll::L2R_TriggerId(int id, short index)
{
    switch (index) {
    case kPath:
        m_path = PullString(*this, kPath, id);
        if (m_memoryMode)
            LoadFromMemory();
        SetAvailable(IsAvailable(), id);
        CheckFunction(id);
        break;
    case kFunction:
        m_function = PullString(*this, kFunction, id);
        CheckFunction(id);
        break;
    case kMemoryMode:
        m_memoryMode = PullBoolean(*this, kMemoryMode, id);
        Unload();
        LoadFromMemory();
        CheckLoaded(id);
        CheckFunction(id);
        Fire(*this, 2, id);
        break;
    case kUnload:
        Unload();
        m_available = false;
        m_found = false;
        Fire(*this, 0, id);
        Fire(*this, 1, id);
        break;
    case kCall: CallDll(id); break;
    case kValueCall: break;
    default:
        if (index - kFixedPins < m_pairCount)
            WriteInputCell(index - kFixedPins, id);
        break;
    }
}

void CInstExternalDll::CheckLoaded(int id)
{
    SetAvailable(IsAvailable(), id);
}

void CInstExternalDll::CheckFunction(int id)
{
    bool found = false;
    if (IsAvailable())
        found = m_memoryMode ? MemoryGetProcAddress(m_module, m_function.GetString()) != nullptr
                             : CanLoadDll(m_path, m_function);
    SetFound(found, id);
}

void CInstExternalDll::FreeMemoryModule()
{
    MemoryFreeLibrary(m_module);
    m_module = nullptr;
    m_image.clear();
}

void CInstExternalDll::LoadFromMemory()
{
    FreeMemoryModule();
    if (!m_memoryMode)
        return;
    CFile file;
    if (file.Open(m_path.GetString(), CFile::modeRead | CFile::shareDenyWrite)) {
        m_image.resize(static_cast<std::size_t>(file.GetLength()));
        if (file.Read(m_image.data(), static_cast<UINT>(m_image.size())) == m_image.size())
            m_module = MemoryLoadLibrary(m_image.data(), m_image.size());
    }
    if (!m_module) {
        m_image.clear();
        m_memoryMode = false;
        Fire(*this, 2, NewTriggerId());
    }
}

bool CInstExternalDll::CheckLoadsFromMemory()
{
    CFile file;
    if (!file.Open(m_path.GetString(), CFile::modeRead | CFile::shareDenyWrite))
        return false;
    std::vector<BYTE> image(static_cast<std::size_t>(file.GetLength()));
    if (file.Read(image.data(), static_cast<UINT>(image.size())) != image.size())
        return false;
    HMEMORYMODULE module = MemoryLoadLibrary(image.data(), image.size());
    MemoryFreeLibrary(module);
    return module != nullptr;
}

void CInstExternalDll::Unload()
{
    {
        CSingleLock lock(&m_mutex, TRUE);
        if (m_memoryMode) {
            MemoryFreeLibrary(m_module);
            m_module = nullptr;
            m_image.clear();
        } else {
            CSynth* synth = SynthOf(GetEngine());
            DllCache().Unload(m_path, synth);
            // Every component that calls the freed library forgets what it returned.
            std::vector<CInstExternalDll*> users;
            {
                std::lock_guard<std::mutex> registry(g_registryMutex);
                for (CInstExternalDll* other : g_registry) {
                    if (other != this && other->GetEngine() == GetEngine() && other->m_path == m_path)
                        users.push_back(other);
                }
            }
            for (CInstExternalDll* other : users)
                other->OnDllUnloaded();
        }
        std::fill(m_outputCells.begin(), m_outputCells.end(), 0);
    }
    SendOutputs();
}

void CInstExternalDll::OnDllUnloaded()
{
    if (m_memoryMode)
        return;
    {
        CSingleLock lock(&m_mutex, TRUE);
        std::fill(m_outputCells.begin(), m_outputCells.end(), 0);
    }
    const int id = NewTriggerId();
    Fire(*this, 0, id);
    Fire(*this, 1, id);
}

// ---- The call --------------------------------------------------------------------------------

void CInstExternalDll::CallDll(int /*id*/)
{
    if (!GetEngine() || m_switchedOff)
        return;
    bool available = false;
    bool found = false;
    {
        CSingleLock lock(&m_mutex, TRUE);
        void* address = nullptr;
        if (m_memoryMode) {
            available = m_module != nullptr;
            address = available ? MemoryGetProcAddress(m_module, m_function.GetString()) : nullptr;
        } else {
            address = DllCache().GetProc(m_path, m_function, available);
        }
        found = address != nullptr;
        if (found) {
            CUserCall call{reinterpret_cast<UserFunction>(address), m_pairCount,
                           m_pairCount ? m_inputCells.data() : nullptr, m_pairCount ? m_outputCells.data() : nullptr};
            DWORD fault = 0;
            if (!CallWithCrashGuard(RunUserCall, &call, fault)) {
                m_switchedOff = true;
                // What the function left behind cannot be trusted.
                std::fill(m_outputCells.begin(), m_outputCells.end(), 0);
                char message[600];
                std::snprintf(message, sizeof message,
                              "External DLL: %s in %s crashed at address 0x%08lx; the component is switched off",
                              m_function.GetString(), m_path.GetString(), static_cast<unsigned long>(fault));
                OutputDebugStringA(message);
            }
        }
    }
    SetAvailable(available, NewTriggerId());
    SetFound(found, NewTriggerId());
    SendOutputs();
}

void CInstExternalDll::SendOutputs()
{
    const int id = NewTriggerId();
    for (int k = 0; k < m_pairCount; ++k) {
        if (GetOutput(kFixedPins + k)->GetType() != ctValue)
            Fire(*this, kFixedPins + k, id);
    }
}

// ---- Outputs ---------------------------------------------------------------------------------

bool CInstExternalDll::IsParameterOf(short index, int type) const
{
    if (index < kFixedPins || index - kFixedPins >= m_pairCount)
        return false;
    CConnectorIn* input = GetInput(index);
    return input && input->GetType() == type;
}

std::uint32_t CInstExternalDll::OutputCell(short index) const
{
    return m_outputCells[static_cast<std::size_t>(index - kFixedPins)];
}

bool CInstExternalDll::R2L_GetBoolean(int /*id*/, short index)
{
    switch (index) {
    case 0: return m_available;
    case 1: return m_found;
    case 2: return m_memoryMode;
    default: break;
    }
    CSingleLock lock(&m_mutex, TRUE);
    return IsParameterOf(index, ctBoolean) && (OutputCell(index) & 0xFF) != 0;
}

int CInstExternalDll::R2L_GetInt(int /*id*/, short index)
{
    CSingleLock lock(&m_mutex, TRUE);
    return IsParameterOf(index, ctInt) ? static_cast<int>(OutputCell(index)) : 0;
}

float CInstExternalDll::R2L_GetFloat(int /*id*/, short index)
{
    CSingleLock lock(&m_mutex, TRUE);
    if (!IsParameterOf(index, ctFloat))
        return 0.0f;
    const std::uint32_t bits = OutputCell(index);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

CString CInstExternalDll::R2L_GetString(int /*id*/, short index)
{
    CSingleLock lock(&m_mutex, TRUE);
    if (!IsParameterOf(index, ctString))
        return CString();
    const char* text = BlockOf<const char>(OutputCell(index));
    return text ? CString(text) : CString();
}

template <class T>
static T* HoldElements(std::vector<CTypedValueSlot>& slots, short index, std::uint32_t cell)
{
    if (slots.size() <= static_cast<std::size_t>(index))
        slots.resize(static_cast<std::size_t>(index) + 1);
    return slots[static_cast<std::size_t>(index)].Hold(ElementsOf<typename T::value_type>(cell));
}

IntArray* CInstExternalDll::R2L_GetIntArray(int /*id*/, short index)
{
    CSingleLock lock(&m_mutex, TRUE);
    if (!IsParameterOf(index, ctIntArray) || !OutputCell(index))
        return nullptr;
    return HoldElements<IntArray>(m_slots, index, OutputCell(index));
}

FloatArray* CInstExternalDll::R2L_GetFloatArray(int /*id*/, short index)
{
    CSingleLock lock(&m_mutex, TRUE);
    if (!IsParameterOf(index, ctFloatArray) || !OutputCell(index))
        return nullptr;
    return HoldElements<FloatArray>(m_slots, index, OutputCell(index));
}

StringArray* CInstExternalDll::R2L_GetStringArray(int /*id*/, short index)
{
    CSingleLock lock(&m_mutex, TRUE);
    if (!IsParameterOf(index, ctStringArray) || !OutputCell(index))
        return nullptr;
    const auto* block = BlockOf<const std::uint32_t>(OutputCell(index));
    StringArray texts;
    for (std::uint32_t i = 0; i < block[0]; ++i) {
        const char* text = BlockOf<const char>(block[1 + i]);
        texts.push_back(text ? CString(text) : CString());
    }
    if (m_slots.size() <= static_cast<std::size_t>(index))
        m_slots.resize(static_cast<std::size_t>(index) + 1);
    return m_slots[static_cast<std::size_t>(index)].Hold(std::move(texts));
}

REGISTER_COMPONENT_CLASS(CInstExternalDll, CreateComponentOf<CInstExternalDll>);

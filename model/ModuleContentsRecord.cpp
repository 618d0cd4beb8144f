// The contents record of a module (little-endian):
//   component count   BYTE; 255 and then a 16-bit count from file version 107
//   component slots   each a 16-bit type id and that component's record;
//                     the id 0xFFFF is an empty slot without a record
//   link count        BYTE before file version 78, else 16 bits
//   link records      resolved against the slots as read, empty ones included;
//                     written in the module's list order, except that the
//                     links of a connector with more than 256 follow that
//                     connector's order (LinkRecordOrder.h)
// Counts are signed: the reader takes at most 32,767 of each.

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/Inst.h"
#include "model/InstCustom.h"
#include "model/Link.h"
#include "model/LinkRecordOrder.h"
#include "model/ModelEngine.h"
#include "model/ModuleContents.h"
#include "platform/Archive.h"
#include "platform/TextException.h"

#include <algorithm>

namespace {

constexpr WORD kCountEscapeVersion = 107;
constexpr WORD kWordLinkCountVersion = 78;
constexpr BYTE kCountEscape = 255;
constexpr short kEmptySlot = -1; // 0xFFFF

constexpr LPCSTR kTypeNotFoundText = "Schematic Load: Type (%d) not found";
constexpr LPCSTR kCountTooLargeText = "Schematic Load: a module holds %u %s, more than the 32767 a file can hold";
constexpr LPCSTR kSaveTooLargeText =
    "Schematic Save: module \"%s\" holds %d %s; a file can hold at most 32767, so it cannot be saved";

int CheckedCount(WORD count, LPCSTR what)
{
    if (count > CModuleContents::kMaxRecordCount) {
        CString text;
        text.Format(kCountTooLargeText, static_cast<unsigned>(count), what);
        throw CTextException(text);
    }
    return count;
}

} // namespace

void CModuleContents::Load(CArchive& ar, WORD version)
{
    BYTE countByte;
    ar >> countByte;
    int count = countByte;
    if (countByte == kCountEscape && version >= kCountEscapeVersion) {
        WORD wide;
        ar >> wide;
        count = CheckedCount(wide, "components");
    }

    IModelEngine* engine = m_module ? m_module->GetEngine() : nullptr;
    bool emptySlots = false;
    m_components.reserve(m_components.size() + static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        short typeId;
        ar >> typeId;
        if (typeId == kEmptySlot) {
            m_components.emplace_back();
            emptySlots = true;
            continue;
        }
        std::unique_ptr<CInst> component = m_module ? m_module->CreateComponent(typeId, engine, 0, 0) : nullptr;
        if (!component) {
            CString text;
            text.Format(kTypeNotFoundText, typeId);
            throw CTextException(text);
        }
        // Listed while it reads; a record that fails takes the component
        // out again (a port its module connector with it) and frees it, so
        // no half-read component stays in the tree.
        CInst* added = AddComponent(std::move(component));
        try {
            added->Load(ar, version);
        } catch (...) {
            RemoveComponent(added).reset();
            throw;
        }
    }

    int links;
    if (version < kWordLinkCountVersion) {
        BYTE n;
        ar >> n;
        links = n;
    } else {
        WORD n;
        ar >> n;
        links = CheckedCount(n, "links");
    }
    m_links.reserve(m_links.size() + static_cast<std::size_t>(links));
    for (int l = 0; l < links; ++l) {
        auto* link = new CLink(m_module);
        try {
            link->Load(ar, version);
        } catch (...) {
            link->Delete();
            throw;
        }
        if (link->GetSource() && link->GetTarget()) {
            AddLink(link);
        } else {
            link->DeletePoints();
            link->Delete();
        }
    }

    if (emptySlots) {
        m_components.erase(std::remove(m_components.begin(), m_components.end(), nullptr), m_components.end());
        Renumber();
    }
    // The links are in order at their connectors; from now on each order
    // index is the link's position there.
    for (const std::unique_ptr<CInst>& component : m_components) {
        for (int i = 0; i < component->GetInputCount(); ++i)
            component->GetInput(i)->RenumberLinks();
        for (int o = 0; o < component->GetOutputCount(); ++o)
            component->GetOutput(o)->RenumberLinks();
    }
}

void CModuleContents::Save(CArchive& ar)
{
    IModelEngine* engine = m_module ? m_module->GetEngine() : nullptr;
    const bool filter = engine && engine->IsExportFilterRaised();
    const auto leftOut = [filter](CInst* component) {
        return filter && component && component->IsCustom() && static_cast<CInstCustom*>(component)->m_exportExcluded;
    };
    const bool anyLeftOut = std::any_of(m_components.begin(), m_components.end(),
                                        [&](const std::unique_ptr<CInst>& slot) { return leftOut(slot.get()); });
    std::vector<CLink*> written;
    for (CLink* link : GetLinks())
        if (!anyLeftOut || !link->TouchesExcludedModule())
            written.push_back(link);

    // Refused before anything is written: a larger count could not be read back.
    const int count = GetComponentCount();
    const auto refuse = [this](int n, LPCSTR what) {
        CString text;
        text.Format(kSaveTooLargeText, m_module ? m_module->GetLabel().GetString() : "", n, what);
        throw CTextException(text);
    };
    if (count > kMaxRecordCount)
        refuse(count, "components");
    if (static_cast<int>(written.size()) > kMaxRecordCount)
        refuse(static_cast<int>(written.size()), "links");

    if (count < kCountEscape)
        ar << static_cast<BYTE>(count);
    else
        ar << kCountEscape << static_cast<short>(count);
    for (const std::unique_ptr<CInst>& slot : m_components) {
        if (!slot || leftOut(slot.get()))
            ar << kEmptySlot;
        else
            slot->Save(ar);
    }
    ar << static_cast<short>(written.size());
    for (const CLinkRecordEntry& entry : OrderLinksForRecord(written))
        entry.link->Save(ar, entry.sourceOrder, entry.targetOrder);
}

/*
 * Resolves a type id in two steps, id to class entry and class entry to creation function. The
 * table is built from the type table's rows with null creators, and registrations fill them in by
 * class name, or by number for ids without a class. Creation then reads whichever applies. The
 * insert letters are a separate fixed list, searched in both directions.
 */
#include "model/ComponentFactory.h"

#include "model/ComponentTypeTable.h"
#include "model/Inst.h"

#include <array>
#include <atomic>
#include <map>

namespace {

// One entry per class of the type table; the slots of its ids point at it,
// so a class registered after the table was built reaches all its ids.
struct ClassEntry {
    std::atomic<ComponentCreator> creator{nullptr};
};

struct ComponentFactoryTable {
    ComponentFactoryTable()
    {
        // Rows of one class get the same map node, and std::map nodes never move, so the stored
        // pointers stay valid as more classes are added.
        for (const ComponentTypeRow& row : ComponentTypeRows())
            slots[static_cast<std::size_t>(row.id)] = &classes[row.className];
    }

    std::map<std::string_view, ClassEntry> classes;
    std::array<ClassEntry*, kComponentTypeSlots> slots{};
    std::array<std::atomic<ComponentCreator>, kComponentTypeSlots> extra{}; // ids the table leaves empty
};

ComponentFactoryTable& Factory()
{
    // Built on first call, so registrations run by static initialisers in other sources find it
    // whatever their order.
    static ComponentFactoryTable table;
    return table;
}

struct ShortcutRow {
    int typeId;
    char letter;
};

// In type id order.
constexpr ShortcutRow kShortcutLetters[] = {
    {1, 'M'},   {11, 'F'},  {17, 'Z'},  {22, 'Q'},  {29, 'D'},  {88, 'S'},   {138, 'I'},  {139, 'O'},
    {154, 'C'}, {236, 'A'}, {401, 'T'}, {402, 'R'}, {406, 'B'}, {1110, 'E'}, {1191, 'G'}, {1192, 'P'},
};

} // namespace

bool RegisterComponentClass(std::string_view className, ComponentCreator creator)
{
    auto& classes = Factory().classes;
    const auto found = classes.find(className);
    // find, not operator[], so an unknown name adds no entry.
    if (found == classes.end())
        return false;
    found->second.creator = creator;
    return true;
}

void RegisterComponentCreator(int typeId, ComponentCreator creator)
{
    if (typeId >= 0 && typeId < kComponentTypeSlots && !Factory().slots[static_cast<std::size_t>(typeId)])
        Factory().extra[static_cast<std::size_t>(typeId)] = creator;
}

bool IsComponentClassRegistered(std::string_view className)
{
    const auto& classes = Factory().classes;
    const auto found = classes.find(className);
    return found != classes.end() && found->second.creator.load();
}

std::unique_ptr<CInst> CreateComponentById(int typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
{
    // The unsigned cast rejects negative ids with the same comparison: -1 becomes 4294967295,
    // above 1199.
    if (static_cast<unsigned int>(typeId) >= static_cast<unsigned int>(kComponentTypeSlots))
        return nullptr;
    ComponentFactoryTable& table = Factory();
    const ClassEntry* entry = table.slots[static_cast<std::size_t>(typeId)];
    // A filled id whose class is unregistered yields null here; extra is not consulted for it.
    const ComponentCreator creator =
        entry ? entry->creator.load() : table.extra[static_cast<std::size_t>(typeId)].load();
    return creator ? creator(static_cast<short>(typeId), engine, parent, x, y) : nullptr;
}

char GetShortcutLetter(int typeId)
{
    for (const ShortcutRow& row : kShortcutLetters)
        if (row.typeId == typeId)
            return row.letter;
    return 0;
}

int FindTypeByShortcutLetter(char letter)
{
    for (const ShortcutRow& row : kShortcutLetters)
        if (row.letter == letter)
            return row.typeId;
    return -1;
}

#pragma once

// The device component tests' schematic: the network tests' fixture
// (sources, sinks, draining until something happened) and the check that
// a component's record saves and loads unchanged.

#include "../network/NetworkFixture.h"

namespace qmtest {

class HardwareFixture : public NetworkFixture {
protected:
    // A component of typeId with the given pins saves no data of its own;
    // its record (type id, position, label) reads back into a new one that
    // saves the same bytes.
    void ExpectPinsAndRecord(short typeId, const std::vector<int>& pins)
    {
        CInst* component = Add(typeId);
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(TypesOf(*component), pins);
        component->SetLabel("device");
        component->SetPosition(12, 34);
        EXPECT_TRUE(SaveDataOf(*component).empty());
        const std::vector<BYTE> record = SavedBytes([&](CArchive& ar) { component->Save(ar); });
        ASSERT_GE(record.size(), 2u);
        EXPECT_EQ(record[0] | record[1] << 8, typeId);
        std::vector<BYTE> rest(record.begin() + 2, record.end());
        CMemFile file(rest.data(), static_cast<UINT>(rest.size()));
        CArchive ar(&file, CArchive::load);
        CInst* loaded = Add(typeId);
        loaded->Load(ar, 250);
        EXPECT_EQ(loaded->GetLabel(), "device");
        EXPECT_EQ(loaded->GetX(), 12);
        EXPECT_EQ(SavedBytes([&](CArchive& a) { loaded->Save(a); }), record);
    }
};

} // namespace qmtest

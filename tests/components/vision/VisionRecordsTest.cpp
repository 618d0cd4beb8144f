// The vision components keep nothing beyond the component record: the
// record (type id, position, label) is read back into a new component of the
// type, which saves the same bytes.

#include "VisionFixture.h"
#include "components/vision/InstCamShift.h"
#include "components/vision/InstColorDetect.h"
#include "components/vision/InstHaarFace.h"
#include "components/vision/InstImShow.h"
#include "components/vision/InstImageFilters.h"
#include "components/vision/InstMotionDetect.h"
#include "components/vision/InstVideoSave.h"
#include "components/vision/InstWebCam.h"

namespace {

using namespace qmtest;

class VisionRecordsTest : public VisionFixture {};

TEST_F(VisionRecordsTest, RecordRoundTripsAndNeedsOpenCv)
{
    const short types[] = {CInstCannyEdge::kTypeId,   CInstGaussianBlur::kTypeId, CInstVideoDelay::kTypeId,
                           CInstColorDetect::kTypeId, CInstHaarFace::kTypeId,     CInstMotionDetect::kTypeId,
                           CInstCamShift::kTypeId,    CInstWebCam::kTypeId,       CInstVideoSave::kTypeId,
                           CInstImShow::kTypeId};
    // Each type gets two components, one that saves and one that loads; a failed ASSERT leaves the
    // whole test, so later types then go unchecked.
    for (short type : types) {
        SCOPED_TRACE(type);
        CInst* component = Add(type);
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(component->GetTypeId(), type);
        EXPECT_EQ(component->GetRequiredDlls(), static_cast<DWORD>(rdOpenCv));
        // X and Y differ so that a load that swaps them fails below.
        component->SetLabel("eye");
        component->SetPosition(21, 43);
        EXPECT_TRUE(SaveDataOf(*component).empty());
        const std::vector<BYTE> record = SavedBytes([&](CArchive& ar) { component->Save(ar); });
        // Guards the two index reads and the begin() + 2 that follow.
        ASSERT_GE(record.size(), 2u);
        // The type id comes first, low byte first: bytes 0x2C, 0x01 would give 0x2C | 0x100 = 300.
        EXPECT_EQ(record[0] | record[1] << 8, type);
        // Load is given the record without its type id. CMemFile works on this buffer in place, so
        // the vector is declared before the file and archive and outlives both.
        std::vector<BYTE> rest(record.begin() + 2, record.end());
        CMemFile file(rest.data(), static_cast<UINT>(rest.size()));
        CArchive ar(&file, CArchive::load);
        CInst* loaded = Add(type);
        loaded->Load(ar, 250);
        // Equal bytes alone would not reveal a field that both Save and Load leave out, so the
        // values are checked too.
        EXPECT_EQ(loaded->GetLabel(), "eye");
        EXPECT_EQ(loaded->GetX(), 21);
        EXPECT_EQ(loaded->GetY(), 43);
        EXPECT_EQ(SavedBytes([&](CArchive& a) { loaded->Save(a); }), record);
    }
}

} // namespace

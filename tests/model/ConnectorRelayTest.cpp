/*
 * Checks which neighbours an operation reaches when it starts at a connector. CRecorder logs each
 * arriving call as name@index, and the tests compare these logs. Calls from an input go to the
 * producers with the link's output index; calls from an output go to the consumers with the link's
 * input index. How far a call travels depends on the operation: it may stop at the first link,
 * visit all of them or end at the first useful answer. The last test covers the error flags of
 * links in a feedback loop.
 */
#include "ModelFixture.h"

#include "model/ViewMouseEvent.h"

#include <string>

namespace qmtest {
namespace {

// Records which operations arrive, with which connector index, and answers
// with what the test sets.
class CRecorder : public CProbe {
public:
    using CProbe::CProbe;

    // The comma operator logs the call first and then yields the canned answer; the other one-line
    // overrides work the same way.
    RectF* R2L_GetArea(int, short index) override { return Note("GetArea", index), area; }
    void R2L_Redraw(int, short index) override { Note("Redraw", index); }
    void R2L_SetCapture(int, CLink* link, short index) override { Note("SetCapture", index), captureLink = link; }
    void L2R_Midi(int, const CMidiMessage&, short index) override { Note("Midi", index); }
    void L2R_VoiceRelease(int, int voice, int note, float, int, short index) override
    {
        Note("VoiceRelease", index);
        // One sum covers both arguments: voice 4 and note 60 give 64.
        lastVoice = voice + note;
    }
    bool L2R_SetCurrentProg(int program, short index, bool) override
    {
        Note("SetCurrentProg", index);
        return program == answerProgram;
    }
    int L2R_BusGetInputType(const CString&, int, short index) override
    {
        return Note("BusGetInputType", index), busType;
    }
    bool L2R_StreamIsActive(int, short index) override { return Note("StreamIsActive", index), active; }
    CHitRecord* L2R_GetMousePositionInfo(int, const PointF&, short index) override
    {
        return Note("GetMousePositionInfo", index), hit;
    }
    int GetTemplateInputType(int, short index) override { return Note("GetTemplateInputType", index), templateType; }

    void Note(const char* what, short index) { calls.push_back(std::string(what) + "@" + std::to_string(index)); }

    std::vector<std::string> calls;
    RectF* area = nullptr;
    CLink* captureLink = nullptr;
    int lastVoice = 0;
    // No program in these tests has this number, so a recorder answers false until a test sets it.
    int answerProgram = -1;
    int busType = 0;
    bool active = false;
    CHitRecord* hit = nullptr;
    int templateType = 0;
};

class RelayTest : public ModelTest {
protected:
    // The module's contents own the recorder; the returned pointer is only borrowed.
    CRecorder* AddRecorder()
    {
        return static_cast<CRecorder*>(
            root->GetContents().AddComponent(std::make_unique<CRecorder>(kProbeType, &engine, root.get(), 0, 0)));
    }
    using Calls = std::vector<std::string>;
};

TEST_F(RelayTest, PullsStartedAtAnInputReachTheProducersWithTheirOutputIndex)
{
    CRecorder* first = AddRecorder();
    CRecorder* second = AddRecorder();
    CRecorder* consumer = AddRecorder();
    RectF area(1, 2, 3, 4);
    first->area = &area;
    // Both links end at input 1 but start at outputs 2 and 3, so the logged index can only come
    // from the producer's side.
    CLink* firstLink = Connect(first, 2, consumer, 1);
    CLink* secondLink = Connect(second, 3, consumer, 1);
    CConnectorIn* input = consumer->GetInput(1);

    // First link only.
    EXPECT_EQ(input->GetArea(1), &area);
    EXPECT_EQ(first->calls, Calls{"GetArea@2"});
    EXPECT_TRUE(second->calls.empty());

    // Every link in order, and the capture marks of each.
    input->Redraw(2);
    input->SetCapture(3);
    // The logs are not cleared between steps, so the earlier GetArea call is still at the front.
    EXPECT_EQ(first->calls, (Calls{"GetArea@2", "Redraw@2", "SetCapture@2"}));
    EXPECT_EQ(second->calls, (Calls{"Redraw@3", "SetCapture@3"}));
    EXPECT_EQ(first->captureLink, firstLink);
    EXPECT_EQ(second->captureLink, secondLink);
    EXPECT_TRUE(secondLink->GetFlags() & CLink::lfCapture);
    input->ReleaseCapture(4);
    EXPECT_FALSE(firstLink->GetFlags() & CLink::lfCapture);

    // Nothing is asked without links.
    EXPECT_EQ(consumer->GetInput(0)->GetArea(5), nullptr);
}

TEST_F(RelayTest, PushesStartedAtAnOutputReachEveryConsumerWithItsInputIndex)
{
    CRecorder* source = AddRecorder();
    CRecorder* a = AddRecorder();
    CRecorder* b = AddRecorder();
    Connect(source, 0, a, 3);
    Connect(source, 0, b, 1);
    CConnectorOut* output = source->GetOutput(0);

    output->VoiceRelease(1, 4, 60, 0.5f, 0);
    EXPECT_EQ(a->calls, Calls{"VoiceRelease@3"});
    EXPECT_EQ(b->calls, Calls{"VoiceRelease@1"});
    EXPECT_EQ(b->lastVoice, 64);

    // The answer of the last link counts.
    a->answerProgram = 7;
    // The first consumer accepts program 7, yet the result is false because the second, asked
    // last, does not.
    EXPECT_FALSE(output->SetCurrentProg(7, false));
    b->answerProgram = 7;
    EXPECT_TRUE(output->SetCurrentProg(7, false));

    // The first answer that is neither none nor Template.
    a->busType = ctTemplate;
    b->busType = ctFloat;
    EXPECT_EQ(output->BusGetInputType("item", 1), ctFloat);

    // True at the first link that answers true.
    a->active = true;
    // Old entries are dropped so that an empty log for b proves it was not asked.
    a->calls.clear();
    b->calls.clear();
    EXPECT_TRUE(output->StreamIsActive(1));
    EXPECT_EQ(a->calls, Calls{"StreamIsActive@3"});
    EXPECT_TRUE(b->calls.empty());
}

TEST_F(RelayTest, MousePositionQueriesVisitLinksLastToFirst)
{
    CRecorder* view = AddRecorder();
    CRecorder* lower = AddRecorder();
    CRecorder* upper = AddRecorder();
    Connect(view, 0, lower, 0);
    Connect(view, 0, upper, 2);
    // The recorder only hands this pointer back and the test only compares it, so no real hit
    // record is needed.
    auto* hit = reinterpret_cast<CHitRecord*>(&view->calls); // any distinct address
    lower->hit = hit;
    EXPECT_EQ(view->GetOutput(0)->GetMousePositionInfo(1, PointF(0, 0)), hit);
    // The upper recorder was linked last and answers null, so the query goes on to the lower one.
    EXPECT_EQ(upper->calls, Calls{"GetMousePositionInfo@2"});
    EXPECT_EQ(lower->calls, Calls{"GetMousePositionInfo@0"});
}

TEST_F(RelayTest, LinkedInputTypeSkipsTemplates)
{
    CRecorder* source = AddRecorder();
    CRecorder* typed = AddRecorder();
    CRecorder* templated = AddRecorder();
    templated->SetInputType(0, ctTemplate);
    templated->templateType = ctString;
    Connect(source, 0, templated, 0);
    Connect(source, 0, typed, 1);
    typed->SetInputType(1, ctFloat);
    // The template input has no type of its own and asks its owner, which says ctString. That
    // settles the answer, although the second link leads to a ctFloat input.
    EXPECT_EQ(source->GetOutput(0)->GetLinkedInputType(0), ctString);
    EXPECT_EQ(templated->calls, Calls{"GetTemplateInputType@0"});
    EXPECT_EQ(typed->GetInput(1)->GetSourceType(), ctInt);
}

TEST_F(ModelTest, DetachingAFlaggedLinkSettlesBothEndsAndTheModuleMark)
{
    // The two probes pass triggers to each other, so only these limits end the loop and raise the
    // error.
    ScopedFeedbackLimits limits(kNormalFeedbackLimits);
    CProbe* a = AddProbe();
    CProbe* b = AddProbe();
    CLink* ab = Connect(a, 0, b, 0);
    Connect(b, 0, a, 0);
    a->forwardTriggers = b->forwardTriggers = true;
    a->GetOutput(0)->Trigger(1);
    ASSERT_TRUE(root->HasError());

    // Forwarding is switched off first, so that no trigger can run round the loop during the steps
    // below.
    a->forwardTriggers = b->forwardTriggers = false;
    b->triggers.clear();
    ab->Detach(true);
    // Only the other link is flagged now, and its loop is open.
    EXPECT_TRUE(root->HasError());
    // With ab detached, the front link is the other one. Clearing the last flag also clears the
    // module's error mark.
    root->GetContents().GetLinks().front()->SetOverflowFlag(false, false);
    EXPECT_FALSE(root->HasError());
    ab->Reattach();
    EXPECT_TRUE(root->HasError()); // the reattached link still carries its flag
}

} // namespace
} // namespace qmtest

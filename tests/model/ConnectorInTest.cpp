/*
 * Checks how one input merges the answers of its linked producers and how it keeps its links in
 * order. Feed builds a consumer with one producer per canned answer, so a pull at the returned
 * input runs over the links and comes back as one combined value. The last test leaves values
 * aside and works on bare links, whose stored target order and place in the input's list have to
 * agree.
 */
#include "ModelFixture.h"

#include <climits>

namespace qmtest {
namespace {

// One consumer whose input 0 is fed by several producers, in link order.
class CombineTest : public ModelTest {
protected:
    // Each call makes a new consumer but only appends to producers. In a test that calls Feed
    // again, producers[0] still belongs to the first call.
    CConnectorIn* Feed(int type, std::vector<Answer> answers)
    {
        consumer = AddProbe();
        consumer->SetInputType(0, type);
        for (const Answer& answer : answers) {
            CProbe* producer = AddProbe();
            producer->SetOutputType(0, type);
            producer->answers[0] = answer;
            producers.push_back(producer);
            Connect(producer, 0, consumer, 0);
        }
        return consumer->GetInput(0);
    }

    CProbe* consumer = nullptr;
    std::vector<CProbe*> producers;
};

TEST_F(CombineTest, IntsAreSummedWithWrapAround)
{
    struct SumCase {
        std::vector<int> values;
        int sum;
    };
    // Without links the sum is 0. INT_MAX + 1 must give INT_MIN, which plain signed addition does
    // not guarantee in C++, where signed overflow is undefined.
    const SumCase cases[] = {{{}, 0}, {{7}, 7}, {{3, 4, -2}, 5}, {{INT_MAX, 1}, INT_MIN}, {{INT_MIN, -1}, INT_MAX}};
    for (const SumCase& c : cases) {
        std::vector<Answer> answers;
        for (int v : c.values)
            answers.push_back({.i = v});
        EXPECT_EQ(Feed(ctInt, answers)->GetInt(1), c.sum);
    }
}

TEST_F(CombineTest, FloatsAreSummed)
{
    EXPECT_EQ(Feed(ctFloat, {})->GetFloat(1), 0.0f);
    EXPECT_FLOAT_EQ(Feed(ctFloat, {{.f = 1.5f}, {.f = 2.25f}, {.f = -0.5f}})->GetFloat(1), 3.25f);
}

TEST_F(CombineTest, BooleanStopsAtTheFirstTrue)
{
    CConnectorIn* input = Feed(ctBoolean, {{.b = false}, {.b = true}, {.b = true}});
    EXPECT_TRUE(input->GetBoolean(1));
    // The second producer's true settles the answer, so the third is never pulled: the counts are
    // 1, 1, 0.
    EXPECT_EQ(producers[0]->booleanPulls, 1);
    EXPECT_EQ(producers[1]->booleanPulls, 1);
    EXPECT_EQ(producers[2]->booleanPulls, 0);
    EXPECT_FALSE(Feed(ctBoolean, {{.b = false}, {.b = false}})->GetBoolean(2));
    EXPECT_FALSE(Feed(ctBoolean, {})->GetBoolean(3));
}

TEST_F(CombineTest, StringsConcatenateInLinkOrder)
{
    CConnectorIn* input = Feed(ctString, {{.s = "ab"}, {.s = "cd"}});
    EXPECT_EQ(input->GetString(1), "abcd");
    EXPECT_TRUE(input->MoveLink(0, -1));
    EXPECT_EQ(input->GetString(2), "cdab");
    // Moving a link also renumbers the stored order of the links, so list position and index still
    // match.
    EXPECT_EQ(input->GetLink(0)->GetTargetOrder(), 0);
    EXPECT_EQ(input->GetLink(1)->GetTargetOrder(), 1);
}

TEST_F(CombineTest, ArraysCombineElementByElement)
{
    IntArray ints1{1, 2, 3}, ints2{10, 20}, intsWrap{INT_MAX};
    FloatArray floats1{0.5f}, floats2{1.0f, 2.0f};
    StringArray texts1{"a", "b"}, texts2{"x"};

    // The result is as long as the longest list, and a missing element adds nothing: 1+10, 2+20,
    // then 3 alone.
    EXPECT_EQ(*Feed(ctIntArray, {{.intArray = &ints1}, {.intArray = &ints2}})->GetIntArray(1), (IntArray{11, 22, 3}));
    EXPECT_EQ(*Feed(ctIntArray, {{.intArray = &intsWrap}, {.intArray = &ints1}})->GetIntArray(1),
              (IntArray{INT_MIN, 2, 3}));
    EXPECT_EQ(*Feed(ctFloatArray, {{.floatArray = &floats1}, {.floatArray = &floats2}})->GetFloatArray(1),
              (FloatArray{1.5f, 2.0f}));
    EXPECT_EQ(*Feed(ctStringArray, {{.stringArray = &texts1}, {.stringArray = &texts2}})->GetStringArray(1),
              (StringArray{"ax", "b"}));
    // A null answer is skipped.
    EXPECT_EQ(*Feed(ctIntArray, {{}, {.intArray = &ints2}})->GetIntArray(1), ints2);
}

TEST_F(CombineTest, OneLinkGivesItsOwnListAndNoneGivesNull)
{
    IntArray ints{4, 5};
    // This compares addresses, not contents: with a single link the caller gets the producer's own
    // list, not a merged copy.
    EXPECT_EQ(Feed(ctIntArray, {{.intArray = &ints}})->GetIntArray(1), &ints);
    EXPECT_EQ(Feed(ctIntArray, {})->GetIntArray(1), nullptr);
    EXPECT_EQ(Feed(ctFloatArray, {})->GetFloatArray(1), nullptr);
    EXPECT_EQ(Feed(ctStringArray, {})->GetStringArray(1), nullptr);
}

TEST_F(ModelTest, LinkOrderAtAnInput)
{
    CProbe* consumer = AddProbe();
    CConnectorIn* input = consumer->GetInput(0);
    std::vector<CLink*> links;
    for (int i = 0; i < 3; ++i) {
        links.push_back(new CLink(root.get()));
        root->GetContents().AddLink(links.back());
    }

    // Sorting by stored order index is stable: equal indexes keep list order.
    links[0]->SetTargetOrder(2);
    links[1]->SetTargetOrder(0);
    links[2]->SetTargetOrder(2);
    // The stored orders are 2, 0, 2, so links[1] comes first, and links[0] stays ahead of links[2]
    // because it was added earlier.
    for (CLink* link : links)
        input->AddLink(link, false, true);
    EXPECT_EQ(input->GetLinks(), (std::vector<CLink*>{links[1], links[0], links[2]}));

    // MoveLink: -1 is the last position; out of range changes nothing.
    const std::pair<int, int> refused[] = {{-2, 0}, {0, -2}, {4, 0}, {0, 4}, {3, 0}};
    // With three links a source may be -1 to 2, but a destination may also be 3, the place after
    // the last link. That is why {3, 0} is refused here while MoveLink(0, 3) succeeds below.
    for (const auto& [from, to] : refused) {
        EXPECT_FALSE(input->MoveLink(from, to)) << from << " to " << to;
        EXPECT_EQ(input->GetLinks(), (std::vector<CLink*>{links[1], links[0], links[2]}));
    }
    EXPECT_TRUE(input->MoveLink(1, 1));
    EXPECT_TRUE(input->MoveLink(-1, 0));
    EXPECT_EQ(input->GetLinks(), (std::vector<CLink*>{links[2], links[1], links[0]}));
    EXPECT_TRUE(input->MoveLink(0, 3));
    EXPECT_EQ(input->GetLinks(), (std::vector<CLink*>{links[1], links[0], links[2]}));

    // Remove renumbers; InsertLinkAt puts a link back at its stored index.
    EXPECT_EQ(input->RemoveLink(links[1]), 2);
    EXPECT_EQ(links[0]->GetTargetOrder(), 0);
    links[1]->SetTargetOrder(1);
    EXPECT_EQ(input->InsertLinkAt(links[1]), 3);
    // Inserting a link that is already listed adds no second entry; the count stays 3.
    EXPECT_EQ(input->InsertLinkAt(links[1]), 3);
    EXPECT_EQ(input->GetLinks(), (std::vector<CLink*>{links[0], links[1], links[2]}));
    // An index beyond the end is no error: the link is appended and lands at position 2.
    links[1]->SetTargetOrder(200);
    input->RemoveLink(links[1]);
    input->InsertLinkAt(links[1]);
    EXPECT_EQ(input->GetLink(2), links[1]);

    // These links were listed by hand, not attached with SetTo: unlist them
    // so that the module alone frees them.
    for (CLink* link : links)
        input->RemoveLink(link);
}

} // namespace
} // namespace qmtest

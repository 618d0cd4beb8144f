// Link proposals: the links the window offers between components picked up
// next to others, or for "Link Selected". Timer 1 waits the "Complete
// Delay", timer 2 blinks the proposals five times, timer 3 links them. Links
// made while a selection drag lasts are made at once and become steps to
// undo when the drag ends; otherwise each goes through DoAction, the later
// ones joined to the first.

#include "editor/SchematicWnd.h"

#include "editor/actions/ActionCreateNewLink.h"
#include "engine/Preferences.h"
#include "engine/Synth.h"
#include "model/Inst.h"

#include <algorithm>
#include <cmath>

using namespace Gdiplus;

namespace {

constexpr UINT kFirstBlinkMs = 100;
constexpr UINT kBlinkMs = 50;
constexpr UINT kCommitMs = 50;
// "Link Selected" starts two blinks in, after this.
constexpr UINT kAcceptMs = 50;
constexpr int kAcceptBlinks = 2;
constexpr ARGB kProposalDash = 0x64000000;

} // namespace

void CSchematicWnd::SetLinkProposals(std::vector<LinkProposal> proposals)
{
    m_linkProposals = std::move(proposals);
    m_proposalBlinks = 0;
    StartProposalTimer(kProposalDelayTimer, static_cast<UINT>(std::max(CPreferences::Get().m_completeDelay, 0)));
}

void CSchematicWnd::UpdateLinkProposals()
{
    const CPreferences& preferences = CPreferences::Get();
    if (!preferences.m_enableAutoLink)
        return;
    StopProposalTimer();
    m_proposalBlinks = 0;
    if (preferences.m_autoComplete)
        StartProposalTimer(kProposalDelayTimer, static_cast<UINT>(std::max(preferences.m_completeDelay, 0)));
    std::vector<LinkProposal> proposals = m_model.ProposeNeighbourLinks(m_dragItems);
    if (proposals != m_linkProposals)
        m_linkProposals = std::move(proposals);
}

void CSchematicWnd::StartProposalTimer(UINT_PTR id, UINT periodMs)
{
    StopProposalTimer();
    m_proposalTimer = SetTimer(id, periodMs, nullptr);
}

void CSchematicWnd::StopProposalTimer()
{
    if (m_proposalTimer)
        KillTimer(m_proposalTimer);
    m_proposalTimer = 0;
}

void CSchematicWnd::DropLinkProposals()
{
    m_acceptedProposals.clear();
    m_linkProposals.clear();
    StopProposalTimer();
    m_proposalBlinks = 0;
}

void CSchematicWnd::OnProposalTimer(UINT_PTR id)
{
    StopProposalTimer();
    switch (id) {
    case kProposalCommitTimer:
        for (const LinkProposal& proposal : m_linkProposals)
            if (std::find(m_acceptedProposals.begin(), m_acceptedProposals.end(), proposal)
                == m_acceptedProposals.end())
                m_acceptedProposals.push_back(proposal);
        CommitAutoLinks();
        break;
    case kProposalBlinkTimer:
        ++m_proposalBlinks;
        if (!m_linkProposals.empty())
            RedrawLinkProposals();
        StartProposalTimer(m_proposalBlinks < kProposalBlinks ? kProposalBlinkTimer : kProposalCommitTimer,
                           m_proposalBlinks < kProposalBlinks ? kBlinkMs : kCommitMs);
        break;
    default: StartProposalTimer(kProposalBlinkTimer, kFirstBlinkMs); break;
    }
}

bool CSchematicWnd::AcceptProposalsNow()
{
    // The proposals the pointer showed on the button, else those it would have shown.
    if (m_linkProposals.empty())
        m_linkProposals = m_model.ProposeLinksForSelection();
    if (m_linkProposals.empty())
        return false;
    m_acceptedProposals = m_linkProposals;
    m_applyProposalsDirectly = false;
    StopProposalTimer();
    m_proposalBlinks = kAcceptBlinks;
    StartProposalTimer(kProposalBlinkTimer, kAcceptMs);
    return true;
}

void CSchematicWnd::CommitAutoLinks()
{
    std::vector<std::unique_ptr<CAction>> actions;
    for (const LinkProposal& p : m_acceptedProposals) {
        CInst* source = p.first.GetComponent();
        CInst* target = p.second.GetComponent();
        // A proposal whose components went or moved apart since it was made links nothing.
        if (!source || !target || !source->GetParent() || target->GetParent() != source->GetParent()
            || !p.first.IsOutputIndex(p.firstPin) || p.secondPin < 0 || p.secondPin >= target->GetInputCount())
            continue;
        // The proposal's first pin counts the source's inputs; the action counts outputs only.
        actions.push_back(std::make_unique<CActionCreateNewLink>(
            &m_model, p.first, p.firstPin - p.first.GetInputCount(), true, p.second, p.secondPin, !actions.empty()));
    }
    // Outside a drag no step would record a link made at once.
    const bool tentative = m_applyProposalsDirectly && m_mouseMode == kMouseSelectionDrag;
    const bool made = !actions.empty();
    for (std::unique_ptr<CAction>& action : actions) {
        if (tentative) {
            action->Do();
            m_pendingLinkActions.push_back(std::move(action));
        } else {
            DoAction(std::move(action));
        }
    }
    m_acceptedProposals.clear();
    m_linkProposals.clear();
    m_proposalBlinks = 0;
    if (made)
        m_applyProposalsDirectly = true;
    RedrawSchematic();
}

void CSchematicWnd::RecordPendingLinkActions()
{
    std::vector<std::unique_ptr<CAction>> pending = std::move(m_pendingLinkActions);
    m_pendingLinkActions.clear();
    for (std::unique_ptr<CAction>& action : pending) {
        action->Undo();
        DoAction(std::move(action));
    }
}

void CSchematicWnd::RedrawLinkProposals()
{
    ++m_proposalRedraws;
    RedrawSchematic();
}

void CSchematicWnd::EraseLinkProposals()
{
    // Each proposal's line with half a zoom around it, drawn while none is proposed.
    std::vector<LinkProposal> kept;
    kept.swap(m_linkProposals);
    const float z = m_model.GetZoom();
    for (const LinkProposal& p : kept) {
        const PointF a = m_model.SchematicToView(p.GetFirstPinPos(z)),
                     b = m_model.SchematicToView(p.GetSecondPinPos(z));
        const float left = std::min(a.X, b.X) - z / 2, top = std::min(a.Y, b.Y) - z / 2;
        const float right = std::max(a.X, b.X) + z / 2, bottom = std::max(a.Y, b.Y) + z / 2;
        const int l = static_cast<int>(std::lround(left)), t = static_cast<int>(std::lround(top));
        RedrawRect(Rect(l, t, static_cast<int>(std::lround(right)) - l, static_cast<int>(std::lround(bottom)) - t));
    }
    m_linkProposals.swap(kept);
}

void CSchematicWnd::DrawAutoLinkProposals(Graphics& g) const
{
    if (m_linkProposals.empty())
        return;
    const float z = m_model.GetZoom();
    const bool odd = m_proposalBlinks % 2 != 0;
    for (const LinkProposal& p : m_linkProposals) {
        Pen pen(Color(odd ? p.first.GetOutputColour(p.firstPin, 0.0f) : kProposalDash), z * 2 * 0.125f);
        if (!odd)
            pen.SetDashStyle(DashStyleDash);
        g.DrawLine(&pen, m_model.SchematicToView(p.GetFirstPinPos(z)), m_model.SchematicToView(p.GetSecondPinPos(z)));
    }
}

#pragma once

// The actions that take out, move and reshape existing links. A link taken
// out is detached from both connectors and its module and held by the
// action; putting it back restores it at the places it had in both
// connectors' link lists and in the module's. The top link of an input is
// the last in its list.
//
// CActionDeleteLink: the first link into an input from a given output
// (named by its pin number, the source's combined index of it).
//
// CActionDeleteTopLink: the top link of an input.
//
// CActionMoveLink: the top link of one input moves its target end to
// another input; Undo moves it back.
//
// CActionMoveLinkPos: a link changes its place in its input's list (-1:
// the last place).
//
// CActionChangeLinkPoints: a link's bend points, given in schematic pixels
// at the zoom the shown module had when the action was made.
//
// Ownership: while done, the delete actions own the link they hold and
// delete it (with its bend points) when they are destroyed.
//
// Threads: the GUI thread only.

#include "editor/actions/Action.h"
#include "editor/actions/LinkOrder.h"
#include "editor/actions/WirelessUpkeep.h"
#include "model/LinkRef.h"

#include <vector>

class CLink;

// A stream type (any kind) or the bus: changing a link of it changes sound code.
bool IsStreamOrBusType(int type);

// What the two delete actions share: the link taken out, owned while
// done, put back by Undo, and the types of its ends.
class CLinkDeletingAction : public CAction {
public:
    using CAction::CAction;
    ~CLinkDeletingAction() override;

    // The link back at its places, the module's list included.
    void Undo() override;
    CLink* GetLink() const { return m_link; }

protected:
    // Takes the link out, its places remembered.
    void TakeOut(CLink* link);

    LinkEndTypes m_types;
    CLink* m_link = nullptr; // taken out by Do; owned while done

private:
    CLinkOrderSnapshot m_linkOrder; // the order of the links at its ends and in the module
};

class CActionDeleteLink : public CLinkDeletingAction {
public:
    CActionDeleteLink(CSchematicModifier* modifier, const CModuleRef& source, int pin, const CModuleRef& destination,
                      int input, bool flag = false);

    void Do() override;
    bool NeedsSoundRebuild() const override;
    void NotifyTargets(bool afterDo, bool afterRedo, bool afterUndo) override;
    bool UpdateTargets(bool afterDo, bool afterRedo, bool afterUndo) override;
    std::unique_ptr<CAction> CloneFor(const CModuleRef& source, const CModuleRef& copy) const override;

private:
    CModuleRef m_source;
    int m_pin;
    CModuleRef m_destination;
    int m_input;
};

class CActionDeleteTopLink : public CLinkDeletingAction {
public:
    CActionDeleteTopLink(CSchematicModifier* modifier, const CModuleRef& component, int input);

    void Do() override;
    bool NeedsSoundRebuild() const override;
    void NotifyTargets(bool afterDo, bool afterRedo, bool afterUndo) override;
    bool UpdateTargets(bool afterDo, bool afterRedo, bool afterUndo) override;
    std::unique_ptr<CAction> CloneFor(const CModuleRef& source, const CModuleRef& copy) const override;

private:
    CModuleRef m_component;
    int m_input;
};

class CActionMoveLink : public CAction {
public:
    CActionMoveLink(CSchematicModifier* modifier, const CModuleRef& from, int fromInput, const CModuleRef& to,
                    int toInput)
        : CAction(modifier), m_from(from), m_fromInput(fromInput), m_to(to), m_toInput(toInput)
    {}

    void Do() override;
    void Undo() override;
    bool NeedsSoundRebuild() const override;
    void NotifyTargets(bool afterDo, bool afterRedo, bool afterUndo) override;
    bool UpdateTargets(bool afterDo, bool afterRedo, bool afterUndo) override;
    std::unique_ptr<CAction> CloneFor(const CModuleRef& source, const CModuleRef& copy) const override;

private:
    CModuleRef m_from;
    int m_fromInput;
    CModuleRef m_to;
    int m_toInput;
    bool m_moved = false;           // Do moved a link: Undo moves it back, and nothing else
    CLinkOrderSnapshot m_linkOrder; // the module's link order before Do
};

class CActionMoveLinkPos : public CAction {
public:
    CActionMoveLinkPos(CSchematicModifier* modifier, const CModuleRef& component, int input, int from, int to)
        : CAction(modifier), m_component(component), m_input(input), m_from(from), m_to(to)
    {}

    void Do() override { m_component.MoveLinkPosition(m_input, m_from, m_to); }
    void Undo() override { m_component.MoveLinkPosition(m_input, m_to, m_from); }
    bool NeedsSoundRebuild() const override;
    std::unique_ptr<CAction> CloneFor(const CModuleRef& source, const CModuleRef& copy) const override;

private:
    CModuleRef m_component;
    int m_input;
    int m_from;
    int m_to;
};

class CActionChangeLinkPoints : public CAction {
public:
    CActionChangeLinkPoints(CSchematicModifier* modifier, const CLinkRef& link, std::vector<PointF> oldPoints,
                            std::vector<PointF> newPoints);

    void Do() override { m_link.SetBendPoints(m_newPoints, m_zoom); }
    void Undo() override { m_link.SetBendPoints(m_oldPoints, m_zoom); }
    // The counterpart link: from the counterpart of the source, by the same
    // pin, into the same input of the counterpart of the target.
    std::unique_ptr<CAction> CloneFor(const CModuleRef& source, const CModuleRef& copy) const override;
    const CLinkRef& GetLink() const { return m_link; }

private:
    CLinkRef m_link;
    std::vector<PointF> m_oldPoints;
    std::vector<PointF> m_newPoints;
    float m_zoom;
};

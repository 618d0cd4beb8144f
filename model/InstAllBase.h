#pragma once

// CInstAllBase: the base of the type-adaptive components, whose connector
// types follow what is linked to them. Each class declares one table of the
// type combinations it accepts (a row per combination: one connector type
// id per input, then one per output; Template leaves a connector open), and
// the base settles the connectors on the row that fits best whenever links
// are made or removed, the user picks a type, or the component is loaded.
//
// Connectors the user typed explicitly are kept in the fixed lists; they
// weigh more when rows are scored and ignore link changes. The chosen types
// and the fixed lists are saved with the component.
//
// Older type ids of a class create it under its current id with the older
// variant's pin types preset (ComponentTypeTable.h); the base applies them.

#include "model/Inst.h"

#include <initializer_list>
#include <vector>

class CInstAllBase : public CInst {
public:
    using TypeRow = std::vector<int>;
    using TypeRows = std::vector<TypeRow>;

    // typeId may be an older id of the class: the component takes the
    // current id (and its symbol) and the older id's preset pin types.
    CInstAllBase(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstAllBase() override;

    // ---- Operations of the component table ---------------------------------------
    // The type data, unless the component was created from an older id that
    // saved none.
    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    // Sends no stream-type wave: the types come from the rows.
    void Initialise() override {}
    void OnInputLinksChanged(short index) override;
    void OnOutputLinksChanged(short index) override;
    void SetInputType(short index, int type) override;
    void SetOutputType(short index, int type) override;
    // The distinct values of the connector's column, Template and 0 first,
    // then ascending.
    std::vector<int> GetAllowedInputTypes(short index) override;
    std::vector<int> GetAllowedOutputTypes(short index) override;

    // ---- The class's own operations -----------------------------------------------
    // The class's row table: built on first use, never changed.
    virtual const TypeRows& GetTypeCombinations() = 0;
    // After the resolved types changed.
    virtual void OnTypesChanged(int /*id*/) {}
    // Triggers output 0 with the id; nothing without an output.
    virtual void FireOutput(int id);

    // ---- Type resolution ----------------------------------------------------------
    bool IsAllowedInputType(short index, int type);
    bool IsAllowedOutputType(short index, int type);
    // Re-derives every connector type, from the links unless fromLinks is
    // false; changed is -1 or the position (inputs first, then outputs) of
    // the connector the user just typed. True when any type changed.
    bool ResolveTypes(bool fromLinks, int changed);
    // Picks the best row for the current types and applies it; true when
    // any connector's type changed.
    bool ScoreTypeRows(const std::vector<int>& current, int changed);

    const std::vector<int>& GetFixedInputs() const { return m_fixedInputs; }
    const std::vector<int>& GetFixedOutputs() const { return m_fixedOutputs; }
    // The id the component was asked for (an older id or the current one).
    short GetRequestedTypeId() const { return m_requestedTypeId; }

protected:
    // Older ids of a class that saved no type data: LoadData reads nothing
    // for them and only reconciles the preset types with the rows.
    void SetIdsWithoutTypeData(std::initializer_list<short> ids);
    bool ReadsTypeData() const { return m_readsTypeData; }
    // Whether output index exists and currently has the type.
    bool IsOutputOfType(short index, int type);
    // Reads the saved type data by the gates of the given file version and
    // reconciles the types with the rows (links are not looked at).
    void LoadTypeData(CArchive& ar, WORD version);
    bool IsInputFixed(int index) const;
    bool IsOutputFixed(int index) const;

private:
    std::vector<int> AllowedTypesOfColumn(std::size_t column);
    void ApplyLegacyPins();

    std::vector<int> m_fixedInputs;  // input indices the user typed, in insertion order
    std::vector<int> m_fixedOutputs; // output indices the user typed
    short m_requestedTypeId;
    bool m_readsTypeData = true;
};

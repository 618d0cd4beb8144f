#pragma once

// CInstModMatrix: routes stream inputs to stream outputs by a text of
// (input, output) number pairs on its String input 0, such as
// "0, 0, 1, 0\r\n1, 2". Every output carries the sum of the inputs routed
// to it and an output with nothing routed to it carries zeros. Inputs and
// outputs both grow and shrink with the links around one spare each;
// parked connectors are reused from the lowest former position up.
//
// The mixing is machine code written straight into the routine while the
// sound process is compiled (ebp holds the data block): per routed output
// one load of the first source's four lanes, one addition per further
// source and one store into the output's 16-byte slot; unrouted outputs are
// cleared from the data block's zero area in stage 1. Only single-precision
// streams are summed; boolean streams are combined lane by lane with a
// bitwise or (a sum of masks would not be a mask), and any other type,
// double streams included, makes the matrix a plain Stream so that its
// inputs convert what they receive. A change of routing re-links.

#include "components/data/routing/InstRouting.h"

#include <memory>
#include <mutex>
#include <vector>

class CInstModMatrix : public CInstRouting {
public:
    static constexpr short kTypeId = 541;

    CInstModMatrix(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstModMatrix() override;
    CString GetName() override { return "Mod Matrix"; }
    CString GetDescription() override { return "Sums the inputs routed to each output"; }

    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    void OnInputLinksChanged(short index) override;
    void OnOutputLinksChanged(short index) override;
    CConnectorIn* GetInputForLink(short index) override;
    CConnectorOut* GetOutputForLink(short index) override;

    void R2L_AllocateOffsets(int id, int& offset, short index) override;
    void R2L_Compile(int id, int stage, BYTE* code, int& position, short index) override;
    void R2L_InitSound(int id, CPolyInitInfo* info, short index) override;
    void R2L_InitData(int id, CMonoSoundProcess* process, short index) override;
    int R2L_GetOffset(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;
    void L2R_ReLink(int id, short index) override;
    void R2L_SetInOutType(int id, int type, short index) override;
    bool L2R_StreamIsActive(int id, short index) override;
    void L2R_GetPolyStreamEndPoints(int id, PolyStreamEndPointSet& set, short index) override;
    void R2L_GetPolyStreamEndPoints(int id, PolyStreamEndPointSet& set, short index) override;

    // ---- Own operations -------------------------------------------------------------
    void GrowConnectors(bool forced);
    void TrimConnectors();
    void RetypeConnectors();
    // Empties the routes, sized to the current connector counts.
    void ResetRouting();
    void ParseRouting(const CString& text);
    // Reads the text with the id, parses it, and keeps it when it changed.
    void UpdateRouting(int id);
    void ApplyStreamType(int id, int type);

    // Outputs that data input i feeds, and inputs that feed data output j.
    const std::vector<int>& GetDestinations(int input) const;
    const std::vector<int>& GetSources(int output) const;
    CString GetRoutingText() const
    {
        const std::lock_guard<std::mutex> lock(m_routesLock);
        return m_text;
    }
    int GetOutputType() const { return m_outputType; }
    int GetInputType() const { return m_inputType; }

protected:
    // One line per route.
    void DrawInside(Gdiplus::Graphics& g, const PointF& position, float zoom) override;

private:
    bool IsStream() const;
    void GrowInputs(bool forced);
    void GrowOutputs(bool forced);
    void ResetTypesWhenBare();
    // Parses the text again when the connector counts moved since.
    void EnsureRoutesFit();
    struct Routes {
        std::vector<std::vector<int>> destinations, sources;
    };
    Routes RoutesOf(const CString& text) const;

    // The text and the routes kept from it: the trigger's thread and the
    // compile replace them while the GUI thread draws.
    mutable std::mutex m_routesLock;
    CString m_text;
    std::vector<std::vector<int>> m_destinations; // per data input
    std::vector<std::vector<int>> m_sources;      // per data output
    std::vector<int> m_outOffsets;                // per output, the spare included
    bool m_offsetsAllocated = false;
    int m_outputType; // decides whether the matrix is in a stream type
    int m_inputType;  // the type that is saved
    int m_loadedType;
    std::vector<std::unique_ptr<CConnectorIn>> m_inReserve;   // lowest former position first
    std::vector<std::unique_ptr<CConnectorOut>> m_outReserve; // lowest former position first
};

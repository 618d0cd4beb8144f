#pragma once

// CInstRouting: the base of the selector, the multiplexer and the
// modulation matrix. Where the symbol gives no connectors it makes the
// three they start with: input 0 that steers the routing (the selector's
// and the multiplexer's Int index, the matrix's String of pairs), one
// unlinked spare data input, and output 0, both spares Template. It keeps
// the last run-time id of each stream walk, with which a walk that reaches
// the component over several links does its work once (UpdateIfChanged).

#include "components/data/InstGrowing.h"

class CInstRouting : public CInstGrowing {
protected:
    CInstRouting(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y, int controlType);

    int m_allocateId = -1;
    int m_initDataId = -1;
    int m_compileIds[4] = {-1, -1, -1, -1};
    int m_endPointsId = -1;
    int m_relinkId = -1;
    int m_streamActiveId = -1;
    bool m_streamActive = false; // the answer of the last StreamIsActive walk
};

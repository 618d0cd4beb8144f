// Stream-type propagation: components whose pins are declared with a generic
// stream type (Stream, StreamBoolean, StreamDouble) adopt the mono or poly
// type of what they are linked to, and fall back to the generic type when
// their outputs lose their last link.

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorType.h"
#include "model/Inst.h"
#include "model/ModelEngine.h"
#include "model/RunTimeId.h"
#include "model/symbols/PrimitiveSymbol.h"

namespace {

bool IsGenericStream(int type)
{
    return IsConnectorTypeOfClass(type, ctcGenericStream);
}

// The type a pin declared as a generic stream type takes when a stream of
// the incoming type asks it to adopt; kind is Poly, Mono or Stream.
int AdoptedType(int declared, int kind, int incoming)
{
    // ctMono4 and ctMono4Double are settled before the switch, because kind can only say Poly,
    // Mono or Stream. Precision follows the declared pin, so ctMono4Double reaching a ctStream pin
    // gives ctMono4.
    if (incoming == ctMono4 || incoming == ctMono4Double) {
        if (declared == ctStream)
            return ctMono4;
        if (declared == ctStreamDouble)
            return ctMono4Double;
    }
    // A ctStreamDouble pin asked with kind ctPoly becomes ctPolyDouble; a pin declared with a type
    // outside the three generic ones keeps its declared type.
    switch (declared) {
    case ctStream: return kind;
    case ctStreamBoolean: return kind == ctPoly ? ctPolyBoolean : kind == ctMono ? ctMonoBoolean : ctStreamBoolean;
    case ctStreamDouble: return kind == ctPoly ? ctPolyDouble : kind == ctMono ? ctMonoDouble : ctStreamDouble;
    default: return declared;
    }
}

} // namespace

void CInst::Initialise()
{
    // Each input gets a new id, since L2R_UpdateStreamType drops an id equal to m_lastId and would
    // otherwise serve only the first input.
    for (int i = 0; i < GetInputCount(); ++i)
        if (IsConnectorTypeOfClass(m_inputs[i]->GetType(), ctcMonoOrPoly))
            L2R_UpdateStreamType(NewTriggerId(), static_cast<short>(i));
}

void CInst::InitialiseNoRedraw()
{
    IModelEngine* engine = GetEngine();
    if (engine)
        engine->SuspendRedraws();
    Initialise();
    if (engine)
        engine->ResumeRedraws();
}

void CInst::L2R_UpdateStreamType(int id, short index)
{
    // Stops a wave that comes back to this component through a loop or a second path.
    if (!UpdateIfChanged(id, m_lastId))
        return;
    for (std::size_t j = 0; j < m_outputs.size(); ++j)
        m_outputs[j]->UpdateStreamType(id);
    // The outputs go first under the wave's id; the input that raised the change then announces
    // its own type under a new id, apart from the wave just recorded in m_lastId.
    CConnectorIn* input = GetInput(index);
    if (input && IsConnectorTypeOfClass(input->GetType(), ctcMonoOrPoly))
        input->SetInOutType(NewTriggerId(), input->GetType());
}

void CInst::R2L_SetInOutType(int id, int type, short /*index*/)
{
    if (!UpdateIfChanged(id, m_lastId))
        return;
    if (!IsConnectorTypeOfClass(type, ctcAnyStream))
        return;
    const int kind = IsConnectorTypeOfClass(type, ctcPolyStream)   ? ctPoly
                     : IsConnectorTypeOfClass(type, ctcMonoStream) ? ctMono
                                                                   : ctStream;
    // The declared pin type decides, not the current one, so a pin that has already adopted ctMono
    // can later switch to ctPoly. Inputs also send the adopted type on; outputs are only set.
    for (int j = 0; j < GetInputCount(); ++j) {
        const int declared = DeclaredInputPinType(j);
        if (!IsGenericStream(declared))
            continue;
        const int adopted = AdoptedType(declared, kind, type);
        m_inputs[j]->SetType(adopted);
        m_inputs[j]->SetInOutType(id, adopted);
    }
    for (int j = 0; j < GetOutputCount(); ++j) {
        const int declared = DeclaredOutputPinType(j);
        if (IsGenericStream(declared))
            m_outputs[j]->SetType(AdoptedType(declared, kind, type));
    }
}

void CInst::OnOutputLinksChanged(short index)
{
    // Falls back only when this output has lost its last link and still carries an adopted type; a
    // negative declared type also ends the call.
    CConnectorOut* output = GetOutput(index);
    const int declared = DeclaredOutputPinType(index);
    if (!output || declared < 0 || output->HasLinks())
        return;
    if (!IsGenericStream(declared) || output->GetType() == declared)
        return;

    const int id = NewTriggerId();
    output->SetType(declared);
    for (int j = 0; j < GetInputCount(); ++j) {
        const int inputDeclared = DeclaredInputPinType(j);
        if (IsGenericStream(inputDeclared) && m_inputs[j]->GetType() != inputDeclared) {
            m_inputs[j]->SetType(inputDeclared);
            m_inputs[j]->SetInOutType(id, inputDeclared);
        }
    }
    for (int j = 0; j < GetOutputCount(); ++j) {
        const int outputDeclared = DeclaredOutputPinType(j);
        if (IsGenericStream(outputDeclared) && m_outputs[j]->GetType() != outputDeclared)
            m_outputs[j]->SetType(outputDeclared);
    }
    // Runs after all generic pins are reset, so the stream outputs ask with their declared types
    // in place.
    for (int j = 0; j < GetOutputCount(); ++j) {
        const short jj = static_cast<short>(j);
        if (IsOutputStream(jj) || IsOutputStreamBool(jj) || IsOutputStreamDouble(jj))
            m_outputs[j]->UpdateStreamType(id);
    }
}

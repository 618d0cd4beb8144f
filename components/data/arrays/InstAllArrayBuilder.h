#pragma once

// Components that build an array from scalar inputs and split an array into
// scalar outputs, for Float, Int and String elements.
//
// CInstAllArrayBuilder: one input per element plus one spare input behind
// them; linking the spare input adds a new spare one, and unlinked inputs at
// the end are trimmed back to one spare. Inputs in the middle keep their
// place (and their element) when they lose their links. Trimmed connectors
// are kept in a reserve and reused, last in first out, so that a link that
// comes back to one finds it at its old index.
//
// CInstAllArraySplit: the same with outputs: one output per element plus a
// spare one.
//
// The element type follows the links until the user picks one; linked
// types that disagree leave every type as it was.

#include "components/data/InstGrowing.h"

#include <memory>
#include <vector>

class CConnectorIn;
class CConnectorOut;

// The element type of an array connector type and back; Template for any
// other type.
int ElementTypeOfArray(int arrayType);
int ArrayTypeOfElement(int elementType);

class CInstAllArrayBuilder : public CInstGrowing {
public:
    CInstAllArrayBuilder(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstAllArrayBuilder() override;
    CString GetName() override { return "Array Builder"; }
    CString GetDescription() override { return "An array of the inputs' values"; }

    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    void OnInputLinksChanged(short index) override;
    void OnOutputLinksChanged(short index) override;
    void SetInputType(short index, int type) override;
    void SetOutputType(short index, int type) override;
    CConnectorIn* GetInputForLink(short index) override;
    bool CanChangeOutputType(short /*index*/) override { return true; }
    bool CanChangeInputType(short /*index*/) override { return true; }
    std::vector<int> GetAllowedInputTypes(short index) override;
    std::vector<int> GetAllowedOutputTypes(short index) override;

    // The values of every input but the spare one, in index order.
    IntArray* R2L_GetIntArray(int id, short index) override;
    FloatArray* R2L_GetFloatArray(int id, short index) override;
    StringArray* R2L_GetStringArray(int id, short index) override;
    // Passes each new id on once.
    void L2R_TriggerId(int id, short index) override;

    void GrowInputs();
    void TrimInputs();
    void ResolveElementType();

    int GetElementType() const { return m_elementType; }
    bool IsTypeFixed() const { return m_typeFixed; }
    std::size_t GetReserveCount() const { return m_reserve.size(); }

protected:
    // One numbered tab per element.
    void DrawInside(Gdiplus::Graphics& g, const PointF& position, float zoom) override;

private:
    void ApplyElementType(int type);

    bool m_typeFixed = false;
    int m_elementType;
    StringArray m_strings;
    FloatArray m_floats;
    IntArray m_ints;
    std::vector<std::unique_ptr<CConnectorIn>> m_reserve;
    int m_lastTriggerId = -1;
};

class CInstAllArraySplit : public CInstGrowing {
public:
    CInstAllArraySplit(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstAllArraySplit() override;
    CString GetName() override { return "Array Split"; }
    CString GetDescription() override { return "The elements of the array, one per output"; }

    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    void OnInputLinksChanged(short index) override;
    void OnOutputLinksChanged(short index) override;
    void SetInputType(short index, int type) override;
    void SetOutputType(short index, int type) override;
    CConnectorOut* GetOutputForLink(short index) override;
    bool CanChangeOutputType(short /*index*/) override { return true; }
    bool CanChangeInputType(short /*index*/) override { return true; }
    std::vector<int> GetAllowedInputTypes(short index) override;
    std::vector<int> GetAllowedOutputTypes(short index) override;

    // Element index of the input's array; 0 or empty beyond its end.
    int R2L_GetInt(int id, short index) override;
    float R2L_GetFloat(int id, short index) override;
    CString R2L_GetString(int id, short index) override;
    // Passes each new id on to every output but the spare one.
    void L2R_TriggerId(int id, short index) override;

    void GrowOutputs();
    void TrimOutputs();
    void ResolveElementType();

    int GetElementType() const { return m_elementType; }
    bool IsTypeFixed() const { return m_typeFixed; }

protected:
    // One numbered tab per element.
    void DrawInside(Gdiplus::Graphics& g, const PointF& position, float zoom) override;

private:
    void ApplyElementType(int type);

    bool m_typeFixed = false;
    int m_elementType;
    std::vector<std::unique_ptr<CConnectorOut>> m_reserve;
    int m_lastTriggerId = -1;
};

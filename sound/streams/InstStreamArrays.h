#pragma once

// Streams to float arrays and back.
//
// CInstStreamToFloatArray (233, 553, 554, 555: 1, 2, 4 and 8 channels):
// its code records lane 0 of each Mono input into a ring of the last L
// samples (L from the Int input N, 1 to 44,100, 1024 at first); a trigger
// on input N + 1 copies the rings out, oldest sample first, into the N
// FloatArray outputs and triggers them. It is a stream end point, so its
// code runs although nothing downstream pulls it.
//
// CInstStreamFloatArrayRead (1129): the first 2048 elements of the array at
// input 0, copied on initialisation and on every trigger, read at index
// round(in1) AND 2047 into each lane.

#include "sound/InstStreamEndPoint.h"

#include <memory>
#include <vector>

class CInstStreamToFloatArray : public CInstStreamEndPoint {
public:
    static constexpr int kLongest = 44100;
    static constexpr int kInitialLength = 1024;

    CInstStreamToFloatArray(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstStreamToFloatArray() override;

    CString GetName() override { return "Stream To Array"; }
    CString GetDescription() override { return "Captures the last samples of mono streams into float arrays"; }
    void Initialise() override;
    void L2R_TriggerId(int id, short index) override;
    FloatArray* R2L_GetFloatArray(int id, short index) override;

    int GetChannelCount() const { return m_channels; }
    int GetLength() const { return m_length; }
    static CString BuildTemplateText(int channels);

private:
    void ReadLength(int id);
    void Capture(int id);

    const int m_channels;
    std::unique_ptr<float[]> m_recording; // channels x 44,100, written by the code
    std::unique_ptr<float[]> m_copy;
    alignas(4) int m_position = 0;            // read and written by the code
    alignas(4) int m_length = kInitialLength; // read by the code
    std::vector<FloatArray> m_arrays;
};

class CInstStreamFloatArrayRead : public CInstStreamBase {
public:
    static constexpr short kTypeId = 1129;
    static constexpr int kSize = 2048;

    CInstStreamFloatArrayRead(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstStreamFloatArrayRead() override;

    CString GetName() override { return "Array Read"; }
    CString GetDescription() override { return "Reads the elements of a float array at stream indexes"; }
    void Initialise() override;
    void L2R_TriggerId(int id, short index) override;
    static CString BuildTemplateText();
    float GetElement(int i) const { return m_buffer[i & (kSize - 1)]; }

private:
    void CopyArray(int id);

    alignas(16) float m_buffer[kSize] = {}; // read by the code
};

#pragma once

// The driver's side of an ASIO or DirectSound block: the output component
// that renders and the driver's buffers it fills. CSynth fills it for the
// driver callbacks.

class IDriverBlockOutput {
public:
    // The output component's processing has been compiled.
    virtual bool IsCompiled() const = 0;
    // Zeroes count frames of the driver's buffers.
    virtual void WriteSilence(int count) = 0;
    // The output processing for count samples from sample first of the block.
    virtual void RenderSamples(int first, int count) = 0;
    // Copies (ASIO) or converts to 16 bits (DirectSound) the rendered block
    // into the driver's buffers.
    virtual void CopyToDriver(int count) = 0;

protected:
    ~IDriverBlockOutput() = default;
};

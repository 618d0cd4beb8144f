#pragma once

// The loaders that outside bytes reach, each behind one entry function that
// takes a whole input and must neither crash nor read or write outside its
// memory, whatever the bytes. Every entry handles the errors its loader
// reports for bad input (as the loader's caller would) and lets anything
// else escape, so that the fuzzer, or the corpus replay in the tests, sees
// it. One source per entry, FuzzNAME.cpp; libFuzzer runs each as the
// program qm_fuzz_NAME (LibFuzzerMain.cpp), and tests/fuzz replays the
// inputs kept in fuzz/corpus/NAME through the same entries.

#include <cstddef>
#include <cstdint>

void FuzzAppendedFileTable(const std::uint8_t* data, std::size_t size);
void FuzzSchematicStream(const std::uint8_t* data, std::size_t size);
void FuzzModuleRecord(const std::uint8_t* data, std::size_t size);
void FuzzCodeObject(const std::uint8_t* data, std::size_t size);
void FuzzAsmText(const std::uint8_t* data, std::size_t size);
void FuzzMidiFile(const std::uint8_t* data, std::size_t size);
void FuzzPresetChunk(const std::uint8_t* data, std::size_t size);
void FuzzPresetFile(const std::uint8_t* data, std::size_t size);
void FuzzPresetTable(const std::uint8_t* data, std::size_t size);
void FuzzDspCode(const std::uint8_t* data, std::size_t size);
void FuzzRubyRecord(const std::uint8_t* data, std::size_t size);
void FuzzParserRules(const std::uint8_t* data, std::size_t size);
void FuzzStateMachine(const std::uint8_t* data, std::size_t size);
void FuzzMathEvaluator(const std::uint8_t* data, std::size_t size);
void FuzzWaveFile(const std::uint8_t* data, std::size_t size);
void FuzzSfzText(const std::uint8_t* data, std::size_t size);
void FuzzImageFile(const std::uint8_t* data, std::size_t size);
void FuzzSvgText(const std::uint8_t* data, std::size_t size);
void FuzzSerialInput(const std::uint8_t* data, std::size_t size);
void FuzzUdpInput(const std::uint8_t* data, std::size_t size);

struct FuzzTarget {
    const char* name; // NAME above: the corpus folder and the fuzzer's name
    void (*entry)(const std::uint8_t* data, std::size_t size);
};

#define QM_FUZZ_TARGET(name)                                                                                           \
    FuzzTarget                                                                                                         \
    {                                                                                                                  \
#name, Fuzz##name                                                                                              \
    }
inline constexpr FuzzTarget kFuzzTargets[] = {
    QM_FUZZ_TARGET(AppendedFileTable), QM_FUZZ_TARGET(SchematicStream), QM_FUZZ_TARGET(ModuleRecord),
    QM_FUZZ_TARGET(CodeObject),        QM_FUZZ_TARGET(AsmText),         QM_FUZZ_TARGET(MidiFile),
    QM_FUZZ_TARGET(PresetChunk),       QM_FUZZ_TARGET(PresetFile),      QM_FUZZ_TARGET(PresetTable),
    QM_FUZZ_TARGET(DspCode),           QM_FUZZ_TARGET(RubyRecord),      QM_FUZZ_TARGET(ParserRules),
    QM_FUZZ_TARGET(StateMachine),      QM_FUZZ_TARGET(MathEvaluator),   QM_FUZZ_TARGET(WaveFile),
    QM_FUZZ_TARGET(SfzText),           QM_FUZZ_TARGET(ImageFile),       QM_FUZZ_TARGET(SvgText),
    QM_FUZZ_TARGET(SerialInput),       QM_FUZZ_TARGET(UdpInput),
};
#undef QM_FUZZ_TARGET

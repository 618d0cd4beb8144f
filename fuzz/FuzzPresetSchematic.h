#pragma once

// The preset schematic of the preset entries: a manager of two programs
// whose Preset output reaches a float "Gain", a float array "Shape" of three
// values and a string "Title", in that order. The seeds in fuzz/corpus were written from this
// schematic, so that their records match its components.

#include "engine/presets/InstPresetFloat.h"
#include "engine/presets/InstPresetFloatArray.h"
#include "engine/presets/InstPresetManager.h"
#include "engine/presets/InstPresetString.h"
#include "fuzz/FuzzSchematic.h"

#include <vector>

struct CFuzzPresetSchematic : CFuzzSchematic {
    CFuzzPresetSchematic()
    {
        for (CInst* component : {static_cast<CInst*>(gain), static_cast<CInst*>(shape), static_cast<CInst*>(title)})
            Link(manager, 0, component, 0);
        CFuzzSource* programs = Feed(manager, 0, CFuzzSource::Int);
        programs->intValue = 2;
        programs->Fire(CFuzzSource::Int);
        CFuzzSource* size = Feed(shape, 1, CFuzzSource::Int);
        size->intValue = 3;
        size->Fire(CFuzzSource::Int);
        // The table finds a component by its name.
        Feed(gain, 2, CFuzzSource::String)->stringValue = "Gain";
        Feed(shape, 4, CFuzzSource::String)->stringValue = "Shape";
        Feed(title, 2, CFuzzSource::String)->stringValue = "Title";
    }

    // The manager's chunk, as a host gets it.
    std::vector<BYTE> Chunk(bool single)
    {
        void* data = nullptr;
        const int length = manager->GetChunk(&data, single);
        const auto* bytes = static_cast<const BYTE*>(data);
        return std::vector<BYTE>(bytes, bytes + length);
    }

    CInstPresetManager* manager = Make<CInstPresetManager>();
    CInstPresetFloat* gain = Make<CInstPresetFloat>();
    CInstPresetFloatArray* shape = Make<CInstPresetFloatArray>();
    CInstPresetString* title = Make<CInstPresetString>();
};

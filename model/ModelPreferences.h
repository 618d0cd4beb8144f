#pragma once

// The preferences that the component model reads, as process-wide values.
// The preferences object writes them when it loads or changes them; until
// then they hold the preference defaults.

struct ModelPreferences {
    bool displayExactFloats = false;   // "Display exact floats": "%.8g" in place of "%g"
    bool savePositionsAsBytes = false; // "Save Positions as Bytes for conversion to V1"
    int triggerLimitMode = 1000;       // "Trigger Limit": only 1 selects the high feedback limits
    float defaultZoom = 8.0f;          // "Default Zoom": the zoom of a new module's inside
    float linkCurvature = 0.5f;        // "Link Curvature": the tension of links with bend points
    bool linksOnTop = false;           // "Links on top": the editor draws links over components
    bool autoCloseProperties = true;   // "Auto close properties"
};

ModelPreferences GetModelPreferences();
void SetModelPreferences(const ModelPreferences& preferences);

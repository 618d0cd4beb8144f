#pragma once

// Process-wide switches of component drawing, read and set on the thread
// that draws: the shadow switch (on at start: components draw a shadow pass
// of their symbol and connectors before the normal pass; the toolbox turns
// it off while it draws its item pictures) and the label switch (on at
// start: components draw their label badges; the editor turns it off while
// it draws component previews).

bool GetDrawShadowsFlag();
void SetDrawShadowsFlag(bool on);
bool GetDrawLabelsFlag();
void SetDrawLabelsFlag(bool on);

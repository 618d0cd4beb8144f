#pragma once

// The byte limit of one linked sound routine, process-wide. Unset at start;
// the first reader then takes the preference "Last max code size" and the
// limit stays. An exported plug-in's header sets it (its exporter wrote the
// limit the editor used), and the exporters write GetCodeSizeLimit into new
// headers. Sound-process code builders size their routines by it.

int GetCodeSizeLimit();
void SetCodeSizeLimit(int limit);
// Back to unset: the next read takes the preference again (for tests).
void ForgetCodeSizeLimit();

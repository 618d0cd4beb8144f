#pragma once

// Reading a module file (as qmexample writes it and the editor saves one)
// into a module of an engine's root module.

class CInstCustom;
class CSynth;

// Throws CFileException or CArchiveException for a file that cannot be
// read, and CTextException for a file version outside 78 to 160.
CInstCustom* LoadModuleFile(CSynth& engine, const char* path);

#pragma once

// IDocumentHost: what the frame that embeds the editor's schematic window
// does with the document the window edits. The window's save key (Ctrl+S)
// asks it to save; when it has, the window takes the present state as the
// saved one. Its export keys (Ctrl+E for a plug-in, Ctrl+Shift+E for an
// executable) ask it to export.
//
// Threads: the window's (GUI) thread.

class IDocumentHost {
public:
    // Writes the document, under a name the user chooses first when
    // askForName is set or the document has none; true when it was saved.
    virtual bool SaveDocument(bool askForName) = 0;
    // Exports the document through the export dialogs; true when a file
    // was written. A host without exports answers false.
    virtual bool ExportDocument(bool /*executable*/) { return false; }

protected:
    ~IDocumentHost() = default;
};

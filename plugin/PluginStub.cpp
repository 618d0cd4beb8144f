// Entry of the plug-in library. The VST 2 entry points are added with the
// plug-in object; until then the library carries the core and exports nothing.

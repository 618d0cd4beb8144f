#pragma once

// The user's preferences: one process-wide object, created with its
// defaults on first use and filled from the registry key
// "Software\Ostrelworks\Quillmere" of the current user, except in the run
// modes without the editor (1 to 3), which always run on the defaults.
//
// Every stored value, with its kind, default and registry name, is one row
// of kPreferenceTable (PreferenceTable.cpp). Members are read from any
// thread without a lock and written on the GUI thread.

#include "engine/ExportSettings.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

class CPreferences {
public:
    // The process-wide object, constructed (defaults, then Load) on the
    // first call.
    static CPreferences& Get();

    // Every default, then Load. Tests construct their own.
    CPreferences();

    // Reads the store; the process-wide object then hands the values the
    // model reads to it (HandToModel).
    void Load();
    void Save();

    static CString GetRegistryKeyPath();

    // Hands the values the component model reads (ModelPreferences) to it:
    // the process-wide object does so whenever it loads, and the editor
    // after it changes one of them.
    void HandToModel() const;

    static constexpr int kWindowPlacementSize = 44;

    // The first opening of the key: editor layout and trigger limit.
    bool m_showToolbox;
    int m_toolboxSize;
    bool m_showNavigator;
    int m_navigatorSize;
    int m_startupOption;
    bool m_showTagBar;
    float m_toolboxScale;
    int m_triggerLimit; // 1 selects the alternative trigger-limit mode
    bool m_showFilterPane;

    // Export records: [0] 32-bit, [1] 64-bit.
    CExeExportSettings m_exe[2];
    CVstExportSettings m_vst2[2];
    CVstExportSettings m_vst3[2];

    // The editor's main window placement; its first 32-bit field is its
    // length, 44 once it was set.
    BYTE m_windowPlacement[kWindowPlacementSize] = {};
    bool m_windowPlacementRead = false;

    bool m_rightClickOutOfModule;
    bool m_enableAutoRecovery;
    int m_recoverySaveFrequency;
    bool m_enableAutoLink;
    bool m_autoComplete;
    int m_completeDelay;
    float m_defaultZoom;
    int m_autoLinkProximity;
    int m_outputDevice;
    float m_linkCurvature;
    int m_navigatorUpdates; // 0 all panels, 1 the current panel, 2 none
    bool m_showExperimentalComponents;
    bool m_showMeasurementsInPixels;
    int m_pgupOutOfModule;
    int m_pcKeyboardMidiChannel;
    int m_mruListSize;
    bool m_compileAsYouType;
    bool m_animateModules;
    bool m_autoCloseProperties;
    int m_moduleAnimationSpeed;
    bool m_linksOnTop;
    bool m_fileCompression;
    bool m_showModuleStatistics;
    int m_recoveryCount;
    bool m_enableSnapshots;
    bool m_warnOverwrites;
    bool m_displayExactFloats;
    bool m_checkForUpdates;
    bool m_logActions;
    int m_lastUpdateChecked;
    int m_lastMaxCodeSize;
    int m_recentToolboxItemsSize;
    bool m_savePositionsAsBytes;
    CString m_filterTypes; // one character per toolbox filter
    bool m_rubyInterpreterOn;
    bool m_allowStartAudio;
    bool m_forceOnAllRubyComponents;
    bool m_forceOffAllRubyComponents;
    bool m_allowSaveIoWhenRubyOff;
    float m_toolboxScrollBraking;
    float m_toolboxScrollSensitivity;
    bool m_toolboxDynamicScrolling;
    bool m_toolboxAutoCancelFilters;
    bool m_focusModeFromFile;
    int m_rubyTimeout; // milliseconds
    CString m_grisbox;
    bool m_overrideInitialFolder;
    CString m_lastSchematicFolder;
    CString m_lastSnippetFolder;
    int m_statusbarResourceDisplay;
    int m_hideDllWarning;
    bool m_exportedVst3Last;

    // Not stored by itself: while set, Save stores "Show Tag Bar" as true.
    bool m_tagBarShown = false;

private:
    struct ProcessWide {};
    explicit CPreferences(ProcessWide);
    void LoadFromStore();
    void SetDefaults();
    void CopySharedExportMembers();
};

// The 44-byte "Window Position" value of the preferences key.
bool ReadWindowPosition(BYTE (&block)[CPreferences::kWindowPlacementSize]);
bool WriteWindowPosition(const BYTE (&block)[CPreferences::kWindowPlacementSize]);

// The global functions of schematics' Ruby code (RubyGlobalFunctions.h).
//
// Like the methods of RubyEdit, each makes its Ruby calls that may raise
// before it builds anything native, and defers what must happen on the GUI
// thread to the host's deferred GUI list. alert and playSound act at once.

#include "ruby/RubyGlobalFunctions.h"

#include "ruby/RubyApi.h"

#include "engine/FileUtils.h"
#include "engine/Folders.h"
#include "engine/Synth.h"
#include "engine/TeachingGoals.h"
#include "engine/TimedEventGuiActions.h"
#include "platform/File.h"
#include "platform/FileFind.h"
#include "platform/MessageBox.h"
#include "platform/PlaySound.h"
#include "ruby/InstRubyEdit.h"
#include "ruby/RubyConvert.h"
#include "ruby/RubyCopyScope.h"
#include "ruby/RubyEditMethods.h"
#include "ruby/RubyHost.h"

#include <cstring>

namespace qmruby {

namespace {

using namespace qmruby::rubyedit;

// The component of a receiver that must be a RubyEdit object of this copy.
CInstRubyEdit* ComponentOf(VALUE self)
{
    Check_Type(self, T_DATA);
    if (!IsDataOf(self, CRubyHost::GetInstance()->Classes().rubyEdit))
        rb_raise(rb_eTypeError, "wrong argument type %s (expected RubyEdit)", rb_obj_classname(self));
    return Checked(self);
}

// ---- Message boxes ------------------------------------------------------------------------

struct FlagWord {
    const char* word;
    UINT flag;
};

// Each table is searched in order and its first word found wins, so that
// "yesnocancel" is tested before "yesno".
constexpr FlagWord kButtonWords[] = {
    {"okcancel", MB_OKCANCEL}, {"retrycancel", MB_RETRYCANCEL},           {"yesnocancel", MB_YESNOCANCEL},
    {"yesno", MB_YESNO},       {"abortretryignore", MB_ABORTRETRYIGNORE},
};
constexpr FlagWord kIconWords[] = {
    {"exclaimation", MB_ICONEXCLAMATION},
    {"warning", MB_ICONEXCLAMATION},
    {"information", MB_ICONINFORMATION},
    {"question", MB_ICONQUESTION},
    {"stop", MB_ICONSTOP},
    {"error", MB_ICONSTOP},
    {"hand", MB_ICONSTOP},
};
constexpr FlagWord kDefaultButtonWords[] = {
    {"defbutton1", MB_DEFBUTTON1},
    {"defbutton2", MB_DEFBUTTON2},
    {"defbutton3", MB_DEFBUTTON3},
    {"defbutton4", MB_DEFBUTTON4},
};

template <std::size_t N>
UINT FirstFound(const char* text, const FlagWord (&table)[N])
{
    for (const FlagWord& row : table)
        if (std::strstr(text, row.word))
            return row.flag;
    return 0;
}

VALUE Alert(VALUE /*self*/, VALUE text)
{
    Check_Type(text, T_STRING);
    AfxMessageBox(RubyToCString(text), MB_OK);
    return Qnil;
}

VALUE ShowCursorFunction(VALUE self, VALUE show)
{
    CInstRubyEdit* component = ComponentOf(self);
    CheckDeferredRoom();
    CSynth* synth = SynthOf(component->GetEngine());
    const double time = synth ? synth->GetEngineTime() : 0.0;
    CRubyHost::GetInstance()->AppendDeferredGuiEvent(std::make_unique<CTimedEventShowCursor>(time, show != Qfalse));
    return Qnil;
}

VALUE MessageBoxFunction(int argc, VALUE* argv, VALUE self)
{
    CInstRubyEdit* component = ComponentOf(self);
    CSynth* synth = SynthOf(component->GetEngine());
    if (!synth || !synth->GetSchematicView() || argc < 1)
        return Qnil;
    VALUE textValue = argc == 1 ? argv[0] : argv[1];
    const int id = argc == 1 ? 0 : RubyToInt(argv[0]);
    rb_string_value_ptr(&textValue);
    CheckDeferredRoom();
    auto event = std::make_unique<CTimedEventMessageBox>();
    event->m_time = synth->GetEngineTime();
    event->m_id = id;
    event->m_text = RubyToCString(textValue);
    event->m_title = argc > 2 && RB_TYPE_P(argv[2], T_STRING) ? RubyToCString(argv[2]) : CString("Alert");
    event->m_flags = argc > 3 ? MessageBoxFlagsOf(RubyToCString(argv[3])) : MB_OK;
    event->m_component = component;
    CRubyHost::GetInstance()->AppendDeferredGuiEvent(std::move(event));
    return Qtrue;
}

// ---- Sounds -----------------------------------------------------------------------------

VALUE PlaySoundFunction(int argc, VALUE* argv, VALUE self)
{
    if (argc == 0) {
        PlaySoundA(nullptr, nullptr, SND_SYNC);
        return Qtrue;
    }
    CInstRubyEdit* component = ComponentOf(self);
    const CString name = IsInstanceOf(argv[0], rb_cString) ? RubyToCString(argv[0]) : CString();
    DWORD flags = SND_FILENAME | SND_NODEFAULT | SND_ASYNC;
    if (argc > 1) {
        CString mode = IsInstanceOf(argv[1], rb_cString) ? RubyToCString(argv[1]) : CString();
        mode.MakeUpper();
        if (mode == "SYNC")
            flags = SND_FILENAME | SND_NODEFAULT;
        else if (mode == "LOOP")
            flags = SND_FILENAME | SND_LOOP | SND_NODEFAULT | SND_ASYNC;
    }
    if (name.IsEmpty()) {
        PlaySoundA(nullptr, nullptr, SND_SYNC);
        return Qtrue;
    }
    if (FileExists(name)) {
        PlaySoundA(name, nullptr, flags);
        return Qtrue;
    }
    // A name that is no file is taken relative to the schematic.
    CSynth* synth = SynthOf(component->GetEngine());
    const CString folder = synth ? GetPathFolder(synth->GetSchematicLocation()) : CString();
    if (!folder.IsEmpty())
        PlaySoundA(folder + "/" + name, nullptr, flags);
    return Qtrue;
}

// ---- Goal data --------------------------------------------------------------------------

CString LastPathPart(const CString& path)
{
    const int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    return path.Mid(slash + 1);
}

// The files that carry goal data: schematics as the editor saves them, and
// module files of the older lesson form.
constexpr const char* kGoalFilePatterns[] = {"/*.qms", "/*.qmm"};

// Calls visit with the path and name of every goal file directly in the
// folder; stops early when visit returns false.
template <class Visit>
void ForEachGoalFile(const CString& folder, Visit visit)
{
    for (const char* pattern : kGoalFilePatterns) {
        CFileFind finder;
        bool more = finder.FindFile(folder + pattern);
        while (more) {
            more = finder.FindNextFile();
            if (finder.IsDots() || finder.IsDirectory())
                continue;
            if (!visit(finder.GetFilePath(), finder.GetFileName()))
                return;
        }
    }
}

// The goals of every goal file directly in the folder, by file name
// without its extension: each goal's time when it is completed, else -1.
VALUE ModuleFilesHash(const CString& folder)
{
    const VALUE files = rb_hash_new();
    ForEachGoalFile(folder, [&](const CString& path, const CString& fileName) {
        const int dot = fileName.ReverseFind('.');
        const VALUE goals = rb_hash_new();
        rb_hash_aset(files, ToRubyString(dot >= 0 ? fileName.Left(dot) : fileName), goals);
        for (const CString& goal : ExtractGoalData(path)) {
            const int comma = goal.Find(',');
            if (comma < 0)
                continue;
            const int second = goal.Find(',', comma + 1);
            const bool completed = comma + 1 < goal.GetLength() && goal[comma + 1] == '1';
            const int time = second >= 0 ? LeadingInteger(goal.Mid(second + 1)) : 0;
            rb_hash_aset(goals, ToRubyString(goal.Left(comma)), INT2NUM(completed ? time : -1));
        }
        return true;
    });
    return files;
}

bool HasModuleFiles(const CString& folder)
{
    bool found = false;
    ForEachGoalFile(folder, [&](const CString&, const CString&) {
        found = true;
        return false;
    });
    return found;
}

// Mirrors the folder tree below folder as nested Hashes down to the folders
// that hold module files, whose Hashes hold the files' goals.
VALUE GoalDataToHash(const CString& folder)
{
    std::vector<CString> folders{folder};
    std::vector<int> depths{0};
    int depth = 0;
    ListSubfoldersRecursive(folder, folders, depths, depth);
    const VALUE result = rb_hash_new();
    VALUE stack = rb_ary_new_from_args(1, result);
    int current = 0;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        for (; depths[i] < current; --current)
            rb_ary_pop(stack);
        current = depths[i];
        const VALUE target = rb_ary_entry(stack, -1);
        const VALUE key = ToRubyString(LastPathPart(folders[i]));
        if (i + 1 < folders.size() && depths[i + 1] > depths[i]) {
            const VALUE inner = rb_hash_new();
            rb_hash_aset(target, key, inner);
            rb_ary_push(stack, inner);
        } else if (HasModuleFiles(folders[i])) {
            rb_hash_aset(target, key, ModuleFilesHash(folders[i]));
        } else {
            rb_hash_aset(target, key, rb_hash_new());
        }
    }
    RB_GC_GUARD(stack);
    return result;
}

VALUE ExtractGoalDataFunction(VALUE self, VALUE folder)
{
    if (!IsInstanceOf(folder, rb_cString))
        return rb_hash_new();
    ComponentOf(self);
    return GoalDataToHash(RubyToCString(folder));
}

VALUE SchematicLocation(VALUE self)
{
    CInstRubyEdit* component = ComponentOf(self);
    CSynth* synth = SynthOf(component->GetEngine());
    const CString path = synth ? synth->GetSchematicLocation() : CString();
    const VALUE hash = rb_hash_new();
    rb_hash_aset(hash, ID2SYM(rb_intern("folder")), ToRubyString(GetPathFolder(path)));
    rb_hash_aset(hash, ID2SYM(rb_intern("filename")), ToRubyString(GetPathFileName(path)));
    return hash;
}

// ---- Definition -------------------------------------------------------------------------

constexpr const char* kGlobalSource = R"(
def invertedColours
  false
end
module Kernel
  alias exec system
end
)";

bool g_inKernel = false; // the functions went into Kernel, where every object finds them

void Define(VALUE where)
{
    rb_define_private_method(where, "alert", Alert, 1);
    rb_define_private_method(where, "showCursor", ShowCursorFunction, 1);
    rb_define_private_method(where, "messageBox", MessageBoxFunction, -1);
    rb_define_private_method(where, "playSound", PlaySoundFunction, -1);
    rb_define_private_method(where, "extractGoalData", ExtractGoalDataFunction, 1);
    rb_define_private_method(where, "schematicLocation", SchematicLocation, 0);
}

// The Ruby text of these methods stays: it points into no copy.
constexpr const char* kRemoveSource = R"(
module Kernel
  %i[alert showCursor messageBox playSound extractGoalData schematicLocation].each do |m|
    remove_method(m) if private_method_defined?(m)
  end
end
)";

} // namespace

unsigned int MessageBoxFlagsOf(const char* options)
{
    CString lower(options);
    lower.MakeLower();
    return FirstFound(lower, kButtonWords) | FirstFound(lower, kIconWords) | FirstFound(lower, kDefaultButtonWords);
}

void DefineGlobalFunctions(CRubyClassHandles& classes)
{
    if (!CopyScopeIsTopLevel()) {
        Define(classes.rubyEdit);
        return;
    }
    Define(rb_mKernel);
    g_inKernel = true;
    int state = 0;
    EvalInCopyScope(kGlobalSource, state);
    if (state != 0)
        rb_jump_tag(state);
}

void UndefineGlobalFunctions()
{
    if (!g_inKernel)
        return;
    g_inKernel = false;
    int state = 0;
    rb_eval_string_protect(kRemoveSource, &state);
    if (state != 0)
        rb_set_errinfo(Qnil);
}

} // namespace qmruby

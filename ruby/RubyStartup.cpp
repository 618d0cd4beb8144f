#include "ruby/RubyStartup.h"
#include "ruby/RubyGlobalFunctions.h"

#include "engine/Folders.h"
#include "model/RunMode.h"
#include "platform/DebugOutput.h"
#include "ruby/RubyClasses.h"
#include "ruby/RubyDrawingClasses.h"
#include "ruby/RubyConvert.h"
#include "ruby/RubyCopyScope.h"
#include "ruby/RubyHost.h"
#include "ruby/RubyView.h"

using namespace qmruby;

namespace {

// Where the folders below the install and plug-in paths go in $LOAD_PATH.
constexpr long kFirstLoadPathEntry = 8;

void SetDefaultEncoding(CRubyClassHandles& /*classes*/)
{
    rb_encoding* encoding = Windows1252();
    if (!encoding)
        rb_raise(rb_eEncodingError, "Windows-1252 is not available");
    if (rb_enc_find_index("CP1252") < 0)
        rb_enc_alias("CP1252", "Windows-1252");
    const VALUE value = rb_enc_from_encoding(encoding);
    rb_enc_set_default_external(value);
    rb_enc_set_default_internal(value);
}

CString ForwardSlashes(CString path)
{
    path.Replace('\\', '/');
    return path;
}

// $INSTALL_PATH (the editor application's folder, empty in every other run
// mode) and $EXE_PATH (this library's folder), and their folders "RubyInc"
// and "RubyBin32" in $LOAD_PATH at 8, 9 and 10. The values are set through
// the interpreter rather than as Ruby text, so that a folder name is never
// read as code. A shorter $LOAD_PATH gets them at its end (a nil in it would
// make every require fail), a longer one gets them inserted at 8.
void SetUpPaths(CRubyClassHandles& /*classes*/)
{
    const VALUE install = ToRubyString(ForwardSlashes(GetRunMode() == 0 ? GetExeFolder() : CString()));
    const VALUE exe = ToRubyString(ForwardSlashes(GetPluginFolder()));
    rb_gv_set("$INSTALL_PATH", install);
    rb_gv_set("$EXE_PATH", exe);
    const VALUE entries[] = {
        rb_str_plus(install, rb_str_new_cstr("/RubyInc")),
        rb_str_plus(install, rb_str_new_cstr("/RubyBin32")),
        rb_str_plus(exe, rb_str_new_cstr("/RubyBin32")),
    };
    const VALUE loadPath = rb_gv_get("$LOAD_PATH");
    long at = std::min(RARRAY_LEN(loadPath), kFirstLoadPathEntry);
    // Every copy in the process adds its folders to the one $LOAD_PATH; a
    // folder that an earlier copy added is not added again.
    bool added[std::size(entries)];
    for (std::size_t i = 0; i < std::size(entries); ++i)
        added[i] = RTEST(rb_ary_includes(loadPath, entries[i]));
    for (std::size_t i = 0; i < std::size(entries); ++i)
        if (!added[i])
            rb_funcall(loadPath, rb_intern("insert"), 2, LONG2NUM(at++), entries[i]);
}

// The definers in the interpreter's order; the classes this program's Ruby
// layer does not define leave their place empty.
constexpr struct {
    const char* name;
    void (*define)(CRubyClassHandles&);
} kDefiners[] = {
    {"paths", SetUpPaths},
    {"RubyEdit", DefineRubyEditClass},
    {"RubyEditConnector", DefineRubyEditConnectorClass},
    {"CustomModule", DefineCustomModuleClass},
    {"LineFormat", DefineLineFormatClass},
    {"Color", DefineColorClass},
    {"Font", DefineFontClass},
    {"Midi", DefineMidiClass},
    {"Frame", DefineFrameClass},
    {"Registry", DefineRegistryClass},
    {"DropListItems", DefineDropListItemsClass},
    {"Pen", DefinePenClass},
    {"Brush", DefineBrushClass},
    {"StringFormat", DefineStringFormatClass},
    {"CustomLineCap", DefineCustomLineCapClass},
    {"LinearGradientBrush", DefineLinearGradientBrushClass},
    {"PathGradientBrush", DefinePathGradientBrushClass},
    {"TextureBrush", DefineTextureBrushClass},
    {"HatchBrush", DefineHatchBrushClass},
    {"Bitmap", DefineBitmapClasses},
    {"GraphicsPath", DefineGraphicsPathClass},
    {"View", DefineViewClass},
    {"global functions", DefineGlobalFunctions},
};

struct CDefinition {
    void (*define)(CRubyClassHandles&);
    CRubyClassHandles* classes;
};

bool RunProtected(const char* name, void (*define)(CRubyClassHandles&), CRubyClassHandles& classes)
{
    CDefinition definition{define, &classes};
    int state = 0;
    Protect(
        +[](CDefinition* d) -> VALUE {
            d->define(*d->classes);
            return Qnil;
        },
        &definition, state);
    if (state == 0)
        return true;
    CString message;
    ProtectedToS(rb_errinfo(), message);
    ClearPendingError();
    CString line;
    line.Format("Ruby start-up: %s failed: %s\n", name, message.GetString());
    OutputDebugStringA(line.GetString());
    return false;
}

} // namespace

void RunRubyStartup(CRubyClassHandles& classes)
{
    OpenCopyScope();
    RunProtected("encoding", SetDefaultEncoding, classes);
    for (const auto& definer : kDefiners)
        RunProtected(definer.name, definer.define, classes);
}

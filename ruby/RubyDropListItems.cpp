// The Ruby class DropListItems: the item text of a drop list, parsed by the
// parser the drop-list controls use (CDropListItems), so that Ruby code
// sees the items and their numbers as a list shows them. Ruby thread only.

#include "components/gui/DropListItems.h"
#include "ruby/RubyClasses.h"
#include "ruby/RubyConvert.h"
#include "ruby/RubyCopyScope.h"
#include "ruby/RubyHost.h"
#include "ruby/RubyWrappedData.h"

#include <algorithm>

using namespace qmruby;

namespace {

VALUE g_dropListItemsClass = Qnil;

// Serves both as the class's allocator and as a direct call in LoadItems, so an object made by
// Marshal carries the same wrapped data as one made by new.
constexpr auto AllocateItems = AllocateWrapped<CDropListItems>;

CDropListItems& ItemsOf(VALUE self)
{
    return WrappedOf<CDropListItems>(self, "drop-list items");
}

// The keys are Ruby Strings, not Symbols: Ruby code reads option["text"], and option[:text] gives
// nil.
VALUE OptionHash(const CDropListItems::Entry& entry)
{
    const VALUE hash = rb_hash_new();
    rb_hash_aset(hash, rb_str_new_cstr("text"), ToRubyString(entry.text));
    rb_hash_aset(hash, rb_str_new_cstr("index"), INT2FIX(entry.id));
    rb_hash_aset(hash, rb_str_new_cstr("level"), INT2FIX(entry.depth));
    rb_hash_aset(hash, rb_str_new_cstr("isPopup"), entry.hasSubmenu ? Qtrue : Qfalse);
    return hash;
}

// Takes any number of arguments: none gives an empty list, and those after the first are ignored.
VALUE InitializeItems(int argc, VALUE* argv, VALUE self)
{
    CDropListItems& items = ItemsOf(self);
    items.SetText(argc > 0 ? RubyToCString(argv[0]) : CString());
    return self;
}

// Runs for dup and clone. Only the text is handed over, so the copy gets its own entries from it.
VALUE CopyItems(VALUE self, VALUE other)
{
    CDropListItems& items = ItemsOf(self);
    items.SetText(ItemsOf(other).GetText());
    return self;
}

VALUE ItemCount(VALUE self)
{
    return INT2FIX(ItemsOf(self).GetCount());
}

VALUE ItemText(VALUE self)
{
    return ToRubyString(ItemsOf(self).GetText());
}

VALUE Options(VALUE self)
{
    const CDropListItems& items = ItemsOf(self);
    const VALUE list = rb_ary_new_capa(items.GetCount());
    for (const auto& entry : items.GetEntries())
        rb_ary_push(list, OptionHash(entry));
    return list;
}

// Entries that open a submenu are left out. The search starts at 0, so an empty list gives 0;
// items 3 and 7 beside a submenu entry numbered 9 give 7.
VALUE HighestIndex(VALUE self)
{
    int highest = 0;
    for (const auto& entry : ItemsOf(self).GetEntries())
        if (!entry.hasSubmenu)
            highest = std::max(highest, entry.id);
    return INT2FIX(highest);
}

// An index that finds no entry gives nil, not an error.
VALUE OptionByIndex(VALUE self, VALUE index)
{
    const CDropListItems::Entry* entry = ItemsOf(self).FindItem(RubyToInt(index), true);
    return entry ? OptionHash(*entry) : Qnil;
}

// Together with LoadItems this makes the object work with Marshal. The text is the whole state, so
// the depth limit has nothing to act on.
VALUE DumpItems(VALUE self, VALUE /*depth*/)
{
    return ToRubyString(ItemsOf(self).GetText());
}

VALUE LoadItems(VALUE klass, VALUE text)
{
    // Raises TypeError for an argument that is no text, before an object is allocated for it.
    StringValue(text);
    const VALUE object = AllocateItems(klass);
    ItemsOf(object).SetText(RubyToCString(text));
    return object;
}

} // namespace

namespace qmruby {

void DefineDropListItemsClass(CRubyClassHandles& /*classes*/)
{
    // The allocator makes the native list before initialize or initialize_copy runs, and both
    // depend on that through ItemsOf. _load is defined on the class itself because Marshal calls
    // it there, while _dump is called on the object.
    g_dropListItemsClass = DefineCopyClass("DropListItems", rb_cObject);
    rb_define_alloc_func(g_dropListItemsClass, AllocateItems);
    rb_define_method(g_dropListItemsClass, "initialize", InitializeItems, -1);
    rb_define_method(g_dropListItemsClass, "initialize_copy", CopyItems, 1);
    rb_define_method(g_dropListItemsClass, "count", ItemCount, 0);
    rb_define_method(g_dropListItemsClass, "items", ItemText, 0);
    rb_define_method(g_dropListItemsClass, "options", Options, 0);
    rb_define_method(g_dropListItemsClass, "highestIndex", HighestIndex, 0);
    rb_define_method(g_dropListItemsClass, "getOptionByIndex", OptionByIndex, 1);
    rb_define_method(g_dropListItemsClass, "_dump", DumpItems, 1);
    rb_define_singleton_method(g_dropListItemsClass, "_load", LoadItems, 1);
}

} // namespace qmruby

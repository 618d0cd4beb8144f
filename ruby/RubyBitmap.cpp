// The Ruby classes Bitmap (an image) and BitmapData (the pixels of a locked
// Bitmap). A bitmap stores itself as a reference into the schematic's
// bitmap table ("00", the index, a space when the index has an even number
// of digits: always an odd length) or as its PNG bytes in lower-case
// hexadecimal (always an even length): both are stored formats.

#include "components/gui/StoredImage.h"
#include "engine/Synth.h"
#include "model/BitmapTable.h"
#include "model/Inst.h"
#include "platform/Gdiplus.h"
#include "platform/Utf16.h"
#include "ruby/RubyConvert.h"
#include "ruby/RubyCopyScope.h"
#include "ruby/RubyDrawingClasses.h"
#include "ruby/RubyHost.h"

#include <cstdlib>
#include <cstring>

using namespace qmruby;

namespace {

// A lock's record, shared by the bitmap and its BitmapData: once the bitmap
// is unlocked or collected the buffer is gone, and live turns false.
struct CBitmapLock {
    // Width, Height, Stride and Scan0 as LockBits filled them in. The width, height and bpp
    // methods read them without looking at live; whatever touches Scan0 has to test live first.
    Gdiplus::BitmapData data;
    bool live = false;
};

// The C++ side of a Ruby Bitmap object. The image may be null when loading or decoding gave none,
// and the methods then report size 0 or do nothing.
struct CRubyBitmap {
    std::unique_ptr<Gdiplus::Bitmap> image;
    // Set while a lock of this image is live and empty otherwise, so UnlockBitmap can tell the
    // current lock from an older one by comparing pointers.
    std::shared_ptr<CBitmapLock> lock;

    // The destructor body runs before the members are destroyed, so the image still exists when it
    // is unlocked. A BitmapData that outlives the bitmap keeps the record through its own
    // shared_ptr; clearing live stops it from reading a buffer that went with the image.
    ~CRubyBitmap()
    {
        if (lock && lock->live && image)
            image->UnlockBits(&lock->data);
        if (lock)
            lock->live = false;
    }
};

// Raises TypeError for an object that is not T_DATA or whose pointer is null. rb_raise jumps over
// C++ frames without running destructors, so callers use this before they create any local that
// owns something.
CRubyBitmap& BitmapOfSelf(VALUE self)
{
    Check_Type(self, T_DATA);
    auto* bitmap = static_cast<CRubyBitmap*>(DATA_PTR(self));
    if (!bitmap)
        rb_raise(rb_eTypeError, "wrong argument type (no bitmap)");
    return *bitmap;
}

// The Ruby object owns the record and its free function deletes it when collected. A null image is
// accepted and gives a Bitmap of size 0.
VALUE WrapBitmap(VALUE klass, std::unique_ptr<Gdiplus::Bitmap> image)
{
    auto* data = new CRubyBitmap{std::move(image), nullptr};
    return WrapDrawingObject(
        klass, [](void* p) { delete static_cast<CRubyBitmap*>(p); }, data);
}

// Returns the shared_ptr that the BitmapData object holds, by reference. A caller that may run
// Ruby code while using the record takes a copy, as DataFromArray does.
std::shared_ptr<CBitmapLock>& LockOfSelf(VALUE self)
{
    Check_Type(self, T_DATA);
    auto* lock = static_cast<std::shared_ptr<CBitmapLock>*>(DATA_PTR(self));
    if (!lock)
        rb_raise(rb_eTypeError, "wrong argument type (no bitmap data)");
    return *lock;
}

UINT ImageWidth(const CRubyBitmap& bitmap)
{
    return bitmap.image ? bitmap.image->GetWidth() : 0;
}

UINT ImageHeight(const CRubyBitmap& bitmap)
{
    return bitmap.image ? bitmap.image->GetHeight() : 0;
}

// Pixels per unit: 8 without an argument, the argument when above 0, else 1.
double SizeDivisor(int argc, VALUE* argv)
{
    // An image 100 pixels wide answers 12.5 without an argument, 50.0 for 2 and 100.0 for 0 or a
    // negative number. The divisor is a double, so the fraction is kept.
    if (argc == 0)
        return 8;
    const double scale = RubyToFloatScaled(argv[0], 1);
    return scale > 0 ? scale : 1;
}

// The path must be a string without an embedded NUL, else rb_string_value_cstr raises; that
// happens before the CString and the wide string exist, so the jump skips no destructor.
VALUE NewBitmap(VALUE klass, VALUE name)
{
    const CString path(rb_string_value_cstr(&name));
    const std::u16string wide = Cp1252ToUtf16(path);
    std::unique_ptr<Gdiplus::Bitmap> image(Gdiplus::Bitmap::FromFile(wide.c_str()));
    return WrapBitmap(klass, std::move(image));
}

VALUE BitmapWidth(int argc, VALUE* argv, VALUE self)
{
    rb_check_arity(argc, 0, 1);
    return rb_float_new(ImageWidth(BitmapOfSelf(self)) / SizeDivisor(argc, argv));
}

VALUE BitmapHeight(int argc, VALUE* argv, VALUE self)
{
    rb_check_arity(argc, 0, 1);
    return rb_float_new(ImageHeight(BitmapOfSelf(self)) / SizeDivisor(argc, argv));
}

VALUE BitmapWidthPixels(VALUE self)
{
    return UINT2NUM(ImageWidth(BitmapOfSelf(self)));
}

VALUE BitmapHeightPixels(VALUE self)
{
    return UINT2NUM(ImageHeight(BitmapOfSelf(self)));
}

// Locks the whole image and returns a BitmapData that shares the lock record with the bitmap. The
// object is returned even when there is no image or the lock is refused, so scripts get zero sizes
// and not nil.
VALUE LockBitmap(VALUE self)
{
    CRubyBitmap& bitmap = BitmapOfSelf(self);
    auto lock = std::make_shared<CBitmapLock>();
    if (bitmap.image) {
        const Gdiplus::Rect whole(0, 0, static_cast<int>(ImageWidth(bitmap)), static_cast<int>(ImageHeight(bitmap)));
        // Pixels are handed over 32 bits each, as the image keeps them or
        // with an opaque alpha for one without; what fromArray writes goes
        // back into the image at unlock.
        const Gdiplus::PixelFormat own = bitmap.image->GetPixelFormat();
        // Only these two formats are passed through as they are; an image in another format, such
        // as 24 bits per pixel, is presented as 32bppARGB. A row of 100 pixels then takes 400
        // bytes.
        const Gdiplus::PixelFormat format = own == Gdiplus::PixelFormat32bppRGB || own == Gdiplus::PixelFormat32bppPARGB
                                                ? own
                                                : Gdiplus::PixelFormat32bppARGB;
        // live becomes true only if LockBits succeeds, and every later access to the buffer
        // depends on it.
        lock->live = bitmap.image->LockBits(&whole, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeWrite, format,
                                            &lock->data)
                     == Gdiplus::Ok;
    }
    // A refused lock gives a BitmapData over no pixels.
    if (lock->live)
        bitmap.lock = lock;
    else
        lock->data = Gdiplus::BitmapData{};
    // The free function deletes just this shared_ptr, not the lock: collecting the BitmapData
    // leaves the image locked until the Bitmap itself is destroyed. The bitmap took its copy
    // above, before the move empties the local.
    return WrapDrawingObject(
        DrawingClassHandle(DrawingClass::BitmapData),
        [](void* p) { delete static_cast<std::shared_ptr<CBitmapLock>*>(p); },
        new std::shared_ptr<CBitmapLock>(std::move(lock)));
}

// Anything that is not a BitmapData is ignored and answers nil, without a TypeError.
VALUE UnlockBitmap(VALUE self, VALUE data)
{
    CRubyBitmap& bitmap = BitmapOfSelf(self);
    if (!IsDrawingObject(data, DrawingClass::BitmapData))
        return Qnil;
    const std::shared_ptr<CBitmapLock>& lock = LockOfSelf(data);
    // Data from another bitmap, or from a lock already ended, fails this test, so a second unlock
    // has no effect and UnlockBits runs once per lock.
    if (lock && lock == bitmap.lock && lock->live) {
        bitmap.image->UnlockBits(&lock->data);
        lock->live = false;
        // Dropping the bitmap's share does not invalidate lock, which refers to the shared_ptr
        // inside the BitmapData object.
        bitmap.lock.reset();
    }
    return Qnil;
}

// The current engine's bitmap table, when the running item's target is a
// component of one.
CBitmapTable* CurrentBitmapTable()
{
    auto* component = dynamic_cast<CInst*>(CRubyHost::GetInstance()->GetCurrentTarget());
    IModelEngine* engine = component ? component->GetEngine() : nullptr;
    return engine ? engine->GetBitmapTable() : nullptr;
}

bool ReferencesEnabled()
{
    auto* component = dynamic_cast<CInst*>(CRubyHost::GetInstance()->GetCurrentTarget());
    IModelEngine* engine = component ? component->GetEngine() : nullptr;
    return engine && engine->AreBitmapTableRefsEnabled();
}

// Body of _dump. A bitmap without an image or surface gives an empty string, which LoadBitmap
// turns into nil. With references enabled, an image found in the table is stored by index;
// otherwise its PNG bytes are written out.
VALUE DumpBitmap(VALUE self, VALUE /*depth*/)
{
    CRubyBitmap& bitmap = BitmapOfSelf(self);
    if (!bitmap.image || !bitmap.image->Surface())
        return ToRubyString(CString());
    CBitmapTable* table = ReferencesEnabled() ? CurrentBitmapTable() : nullptr;
    if (const int index = table ? table->Find(bitmap.image.get()) : -1; index >= 0) {
        CString text;
        text.Format("00%d", index);
        // Index 7 gives "007", already 3 characters; index 12 gives "0012", which the space
        // extends to 5. LoadBitmap tells the two formats apart by this odd length alone.
        if ((text.GetLength() - 2) % 2 == 0)
            text += " ";
        return ToRubyString(text);
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    const std::vector<BYTE> bytes = gui::EncodeImage(*bitmap.image, "png");
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const BYTE b : bytes) {
        // High digit first: byte 79 becomes "4f". Two characters per byte keep the length even.
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return ToRubyStringN(hex.data(), static_cast<long>(hex.size()));
}

// A character that is no hexadecimal digit counts as 0, so damaged text changes bytes but raises
// nothing. Upper case is read too, though DumpBitmap writes lower case.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

VALUE LoadBitmap(VALUE klass, VALUE stored)
{
    StringValue(stored);
    const char* text = RSTRING_PTR(stored);
    const long length = RSTRING_LEN(stored);
    if (length == 0)
        return Qnil;
    if (length % 2 == 1) {
        // Skips the leading "00"; atoi stops at the padding space, so "0012 " gives 12.
        const int index = length > 2 ? std::atoi(text + 2) : 0;
        CBitmapTable* table = CurrentBitmapTable();
        Gdiplus::Bitmap* entry = table && index >= 0 ? table->GetBitmap(index) : nullptr;
        if (!entry)
            return Qnil;
        const Gdiplus::Rect whole(0, 0, static_cast<int>(entry->GetWidth()), static_cast<int>(entry->GetHeight()));
        // The Ruby object owns its image and deletes it, so it gets a clone: the table's own entry
        // must not be handed over.
        return WrapBitmap(klass, std::unique_ptr<Gdiplus::Bitmap>(entry->Clone(whole, entry->GetPixelFormat())));
    }
    std::vector<BYTE> bytes(static_cast<std::size_t>(length / 2));
    // The length is even here, so the second digit of each pair exists. "4f" becomes 4 << 4 | 15,
    // which is 79.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<BYTE>(HexDigit(text[2 * i]) << 4 | HexDigit(text[2 * i + 1]));
    return WrapBitmap(klass, gui::DecodeImage(bytes));
}

// ---- BitmapData ------------------------------------------------------------------------

const Gdiplus::BitmapData& RecordOf(VALUE self)
{
    return LockOfSelf(self)->data;
}

VALUE DataWidth(VALUE self)
{
    return UINT2NUM(RecordOf(self).Width);
}

VALUE DataHeight(VALUE self)
{
    return UINT2NUM(RecordOf(self).Height);
}

VALUE DataBpp(VALUE self)
{
    const Gdiplus::BitmapData& data = RecordOf(self);
    // Bytes per pixel, not bits: a stride of 400 over 100 pixels gives 4. The cast keeps the
    // division signed, as Stride may be negative, and a width of 0 answers 0.
    return INT2NUM(data.Width ? data.Stride / static_cast<int>(data.Width) : 0);
}

VALUE DataPixels(VALUE self)
{
    const std::shared_ptr<CBitmapLock>& lock = LockOfSelf(self);
    // The buffer's address as an Integer, or 0 once the lock has ended. An address a script keeps
    // is not updated by unlocking.
    return ULONG2NUM(lock->live ? reinterpret_cast<UINT_PTR>(lock->data.Scan0) : 0);
}

// The buffer's bytes while the lock lasts; none after it.
std::size_t BufferBytes(const CBitmapLock& lock)
{
    if (!lock.live || !lock.data.Scan0 || lock.data.Stride <= 0)
        return 0;
    // Widened before multiplying, so a large image does not overflow int. 100 by 50 pixels at 4
    // bytes each give 400 * 50 = 20000 bytes.
    return static_cast<std::size_t>(lock.data.Stride) * lock.data.Height;
}

VALUE DataToArray(VALUE self)
{
    const CBitmapLock& lock = *LockOfSelf(self);
    // 0 after an unlock, so the loop does not run, Scan0 is not read and the result is an empty
    // array.
    const std::size_t size = BufferBytes(lock);
    const auto* bytes = static_cast<const BYTE*>(lock.data.Scan0);
    const VALUE array = rb_ary_new_capa(static_cast<long>(size));
    for (std::size_t i = 0; i < size; ++i)
        rb_ary_push(array, INT2FIX(bytes[i]));
    return array;
}

// Carries one element into and out of the protected body, since Protect passes a single context
// pointer.
struct CElementByte {
    VALUE array;
    long index;
    unsigned long long value;
};

VALUE ElementByte(CElementByte* element)
{
    // rb_to_int raises for a value without an integer conversion, and NUM2ULL for one that does
    // not fit 64 bits. A Float loses its fraction: 3.7 gives 3.
    element->value = NUM2ULL(rb_to_int(RARRAY_AREF(element->array, element->index)));
    return Qnil;
}

VALUE DataFromArray(VALUE self, VALUE array)
{
    // The conversions run under rb_protect: an element that is no number
    // raises only once the lock is given back.
    int state = 0;
    {
        // A copy, not a reference: it keeps the record alive while a conversion runs Ruby code.
        const std::shared_ptr<CBitmapLock> lock = LockOfSelf(self);
        if (!RB_TYPE_P(array, T_ARRAY))
            return Qnil;
        auto* bytes = static_cast<BYTE*>(lock->data.Scan0);
        // Both bounds are evaluated again for each element, because a conversion may also shorten
        // the array. The shorter of buffer and array decides; the bytes beyond it stay as they
        // were.
        for (std::size_t i = 0; i < BufferBytes(*lock) && i < static_cast<std::size_t>(RARRAY_LEN(array)); ++i) {
            CElementByte element{array, static_cast<long>(i), 0};
            Protect(ElementByte, &element, state);
            if (state != 0)
                break;
            // Ruby's conversion may run code that unlocks: the size is read again.
            if (i < BufferBytes(*lock))
                bytes[i] = static_cast<BYTE>(element.value & 0xFF);
        }
    }
    if (state != 0)
        rb_jump_tag(state);
    return Qnil;
}

} // namespace

namespace qmruby {

void DefineBitmapClasses(CRubyClassHandles& /*classes*/)
{
    const VALUE bitmap = DefineCopyClass("Bitmap", rb_cObject);
    DrawingClassHandle(DrawingClass::Bitmap) = bitmap;
    // Without an allocator Ruby cannot create a Bitmap with a null record; instances come from
    // WrapBitmap, by way of new or _load.
    rb_undef_alloc_func(bitmap);
    rb_define_singleton_method(bitmap, "new", NewBitmap, 1);
    rb_define_method(bitmap, "width", BitmapWidth, -1);
    rb_define_method(bitmap, "height", BitmapHeight, -1);
    rb_define_method(bitmap, "widthPixels", BitmapWidthPixels, 0);
    rb_define_method(bitmap, "heightPixels", BitmapHeightPixels, 0);
    rb_define_method(bitmap, "lock", LockBitmap, 0);
    rb_define_method(bitmap, "unlock", UnlockBitmap, 1);
    rb_define_method(bitmap, "_dump", DumpBitmap, 1);
    rb_define_singleton_method(bitmap, "_load", LoadBitmap, 1);

    const VALUE data = DefineCopyClass("BitmapData", rb_cObject);
    DrawingClassHandle(DrawingClass::BitmapData) = data;
    // No new is defined either: a BitmapData is obtained from Bitmap#lock.
    rb_undef_alloc_func(data);
    rb_define_method(data, "width", DataWidth, 0);
    rb_define_method(data, "height", DataHeight, 0);
    rb_define_method(data, "bpp", DataBpp, 0);
    rb_define_method(data, "pixels", DataPixels, 0);
    rb_define_method(data, "toArray", DataToArray, 0);
    rb_define_method(data, "fromArray", DataFromArray, 1);
}

// Null for a value that is no Bitmap, and for a Bitmap without an image. The pointer stays owned
// by the Ruby object, so the caller must keep that object reachable while using it.
Gdiplus::Bitmap* BitmapOf(VALUE value)
{
    return IsDrawingObject(value, DrawingClass::Bitmap) ? static_cast<CRubyBitmap*>(DATA_PTR(value))->image.get()
                                                        : nullptr;
}

} // namespace qmruby

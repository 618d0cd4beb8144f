#pragma once

// CTypedValueSlot: keeps alive the array or bitmap a component last handed
// out on one output, until the next one replaces it or the slot is cleared.

#include "model/InstTypes.h"
#include "platform/GdiplusImage.h"

#include <memory>
#include <variant>

class CTypedValueSlot {
public:
    // Replaces the held value by value and answers its new home.
    template <class T>
    T* Hold(T value)
    {
        auto held = std::make_unique<T>(std::move(value));
        T* address = held.get();
        m_value = std::move(held);
        return address;
    }
    Gdiplus::Bitmap* Hold(std::unique_ptr<Gdiplus::Bitmap> bitmap)
    {
        Gdiplus::Bitmap* address = bitmap.get();
        m_value = std::move(bitmap);
        return address;
    }
    void Clear() { m_value = std::monostate{}; }

private:
    std::variant<std::monostate, std::unique_ptr<FloatArray>, std::unique_ptr<IntArray>, std::unique_ptr<StringArray>,
                 std::unique_ptr<Gdiplus::Bitmap>>
        m_value;
};

#pragma once

// What a toolbox entry asks of the toolbox that lists it: whether it can be
// inserted into the shown module now, which entry is the list's current one
// (the selected row) and how many copies an insertion of it would make.
// The toolbox implements it; tests hand in a stand-in.

class CGOToolboxItem;

class IToolboxItemOwner {
public:
    virtual bool CanInsert(const CGOToolboxItem& item) = 0;
    // Null when no entry is current.
    virtual const CGOToolboxItem* GetCurrentItem() const = 0;
    // The current entry's insert count (1 when it became current).
    virtual int GetCurrentInsertCount() const = 0;

protected:
    ~IToolboxItemOwner() = default;
};

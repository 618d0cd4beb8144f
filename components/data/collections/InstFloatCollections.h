/*
 * Binds the collection templates to FloatElement and adds only a name and a description to each.
 * Storage, triggers and pulls come from the templates, so a change of behaviour there reaches the
 * other element types too.
 */
#pragma once

// The float members of the typed collections.

#include "components/data/collections/TypedCollections.h"

// Contents are read from files of any version, since FloatElement sets the first one to 0.
class CInstFloatArray : public CInstTypedArray<FloatElement> {
public:
    using CInstTypedArray::CInstTypedArray;
    CString GetName() override { return "Float Array"; }
    CString GetDescription() override { return "A list of floats edited by set, insert, remove and clear"; }
};

class CInstFloatArrayFixedSize : public CInstTypedArrayFixedSize<FloatElement> {
public:
    using CInstTypedArrayFixedSize::CInstTypedArrayFixedSize;
    CString GetName() override { return "Float Array Fixed Size"; }
    CString GetDescription() override { return "A float array of a given size built from a source"; }
};

class CInstFloatArrayHistory : public CInstTypedArrayHistory<FloatElement> {
public:
    using CInstTypedArrayHistory::CInstTypedArrayHistory;
    CString GetName() override { return "Float History"; }
    CString GetDescription() override { return "The last values added, newest or oldest first"; }
};

// The array and the index are each pulled with a fresh id, not with that of the trigger.
class CInstFloatGetAt : public CInstTypedGetAt<FloatElement> {
public:
    using CInstTypedGetAt::CInstTypedGetAt;
    CString GetName() override { return "Float Get At"; }
    CString GetDescription() override { return "The element of a float array at an index"; }
};

// A push pulls its value with the trigger's own id, unlike the integer queue.
class CInstFloatQueue : public CInstTypedSequence<FloatElement, CollectionOrder::Queue> {
public:
    using CInstTypedSequence::CInstTypedSequence;
    CString GetName() override { return "Float Queue"; }
    CString GetDescription() override { return "Floats taken out in the order they were put in"; }
};

// Files before version 110 hold no contents for it, so it loads empty from them.
class CInstFloatStack : public CInstTypedSequence<FloatElement, CollectionOrder::Stack> {
public:
    using CInstTypedSequence::CInstTypedSequence;
    CString GetName() override { return "Float Stack"; }
    CString GetDescription() override { return "Floats taken out last in, first out"; }
};

/*
 * Binds the collection templates to IntElement and adds only a name and a description to each.
 * Where these differ from the float classes in saved data or pull ids, the difference lies in the
 * constants of IntElement.
 */
#pragma once

// The integer members of the typed collections.

#include "components/data/collections/TypedCollections.h"

// Contents are read from file version 89 on; an older file leaves the array empty.
class CInstIntArray : public CInstTypedArray<IntElement> {
public:
    using CInstTypedArray::CInstTypedArray;
    CString GetName() override { return "Int Array"; }
    CString GetDescription() override { return "A list of integers edited by set, insert, remove and clear"; }
};

class CInstIntArrayFixedSize : public CInstTypedArrayFixedSize<IntElement> {
public:
    using CInstTypedArrayFixedSize::CInstTypedArrayFixedSize;
    CString GetName() override { return "Int Array Fixed Size"; }
    CString GetDescription() override { return "An integer array of a given size built from a source"; }
};

class CInstIntArrayHistory : public CInstTypedArrayHistory<IntElement> {
public:
    using CInstTypedArrayHistory::CInstTypedArrayHistory;
    CString GetName() override { return "Int History"; }
    CString GetDescription() override { return "The last values added, newest or oldest first"; }
};

// Its value is answered on integer pulls only; float and string pulls go to the base class.
class CInstIntGetAt : public CInstTypedGetAt<IntElement> {
public:
    using CInstTypedGetAt::CInstTypedGetAt;
    CString GetName() override { return "Int Get At"; }
    CString GetDescription() override { return "The element of an integer array at an index"; }
};

// A push pulls its value with a fresh id, where the float queue uses the trigger's.
class CInstIntQueue : public CInstTypedSequence<IntElement, CollectionOrder::Queue> {
public:
    using CInstTypedSequence::CInstTypedSequence;
    CString GetName() override { return "Int Queue"; }
    CString GetDescription() override { return "Integers taken out in the order they were put in"; }
};

// Contents are read whatever the file version, unlike those of the float stack.
class CInstIntStack : public CInstTypedSequence<IntElement, CollectionOrder::Stack> {
public:
    using CInstTypedSequence::CInstTypedSequence;
    CString GetName() override { return "Int Stack"; }
    CString GetDescription() override { return "Integers taken out last in, first out"; }
};

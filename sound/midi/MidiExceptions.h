#pragma once

// The failures of the MIDI device layer, thrown by value and caught by
// reference: a failing MIDI system call carries the system's text for its
// result; allocation and signalling-event failures carry fixed texts.

#include "platform/MidiSystem.h"

#include <exception>
#include <new>

class CMIDIInException : public std::exception {
public:
    explicit CMIDIInException(MMRESULT result);
    const char* what() const noexcept override { return m_text; }
    MMRESULT GetResult() const { return m_result; }

private:
    MMRESULT m_result;
    char m_text[128];
};

class CMIDIOutException : public std::exception {
public:
    explicit CMIDIOutException(MMRESULT result);
    const char* what() const noexcept override { return m_text; }
    MMRESULT GetResult() const { return m_result; }

private:
    MMRESULT m_result;
    char m_text[128];
};

class CMIDIInMemFailure : public std::bad_alloc {
public:
    const char* what() const noexcept override { return "Memory allocation within a CMIDIInDevice object failed."; }
};

class CMIDIInEventFailure : public std::exception {
public:
    const char* what() const noexcept override
    {
        return "Unable to create a signalling event for CMIDIInDevice object.";
    }
};

class CMIDIOutMemFailure : public std::bad_alloc {
public:
    const char* what() const noexcept override { return "Memory allocation within a CMIDIOutDevice object failed."; }
};

class CMIDIOutEventFailure : public std::exception {
public:
    const char* what() const noexcept override
    {
        return "Unable to create a signalling event for CMIDIOutDevice object.";
    }
};

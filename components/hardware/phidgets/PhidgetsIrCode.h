#pragma once

// The infrared component's learned-code text: the code data as lower-case
// hexadecimal, then the code information's fields joined by ",":
//   data,bits,encoding,length,gap,trail,header0,header1,one0,one1,zero0,zero1,
//   repeat values up to the first 0 (which is written as "|"; 26 non-zero
//   values end without one),minimum repeat,toggle mask,carrier,duty cycle
// The same text, sent back, transmits the same code.

#include "platform/CString.h"
#include "platform/PhidgetLibrary.h"

#include <vector>

// The longest code the library carries.
inline constexpr int kIrMaxCodeBytes = 16;

CString IrCodeHex(const unsigned char* data, int length);
CString IrLearnedText(const unsigned char* data, int length, const PhidgetIrCodeInfo& info);

// The code data and the record of a learned-code text; false when the text
// holds no "," or its fields do not parse. At most kIrMaxCodeBytes bytes
// are taken from the data.
bool ParseIrLearnedText(CString text, std::vector<unsigned char>& data, PhidgetIrCodeInfo& info);

// The archive record of a compiled code object: the first two input bytes
// give the file version (little-endian) it is read with, the rest is the
// record. A record that loads is checked, dumped and saved again.

#include "asm/AsmCode.h"
#include "fuzz/FuzzTargets.h"
#include "platform/Archive.h"
#include "platform/TextException.h"

void FuzzCodeObject(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return;
    const int version = data[0] | data[1] << 8;
    CMemFile file(const_cast<BYTE*>(data + 2), static_cast<UINT>(size - 2));
    CAsmCode code;
    try {
        CArchive ar(&file, CArchive::load, CArchive::kBufferSize);
        code.Load(ar, version);
        code.CheckLoadedLayout();
    } catch (const CArchiveException&) {
        return;
    } catch (const CTextException&) {
        return;
    }
    code.GetDumpText();
    try {
        CMemFile saved;
        CArchive ar(&saved, CArchive::store);
        code.Save(ar);
        ar.Close();
    } catch (const CTextException&) {
    }
}

/*
 * Turns program and bank structures into the bytes of a preset file and back. The writers start
 * from a zeroed header, fill it at fixed offsets, append the values, nested programs or chunk, and
 * set the byte count last, when the size is known. The readers move one cursor through header and
 * body and compare the sizes and counts that steer the reading with the bytes left before using
 * them; a mismatch leaves through Require as a CVstFileError. The Encode functions and
 * DecodeVstChunkHeader handle a header alone.
 */
#include "platform/vst/VstPresetFile.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// Offsets shared by every header.
constexpr std::size_t kByteCountAt = 4;
constexpr std::size_t kMagicAt = 8;
constexpr std::size_t kFormatVersionAt = 12;
constexpr std::size_t kPluginIdAt = 16;
constexpr std::size_t kPluginVersionAt = 20;
constexpr std::size_t kCountAt = 24;
constexpr std::size_t kNameOrReservedAt = 28;
// "CcnK" and the byte count are not counted in the byte count.
constexpr std::size_t kBytesBeforeCount = 8;

// Appends the highest byte first, whatever the machine's own byte order: 60 becomes 00 00 00 3C.
void PutInt(VstFileBytes& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Overwrites four bytes that must already exist, for header fields whose room was set aside
// beforehand.
void PutInt(std::uint8_t* out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

std::uint32_t GetInt(const std::uint8_t* bytes)
{
    // Each byte is widened to unsigned before the shift; as a plain int, a first byte of 0x80 or
    // more would be shifted into the sign bit.
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8)
           | std::uint32_t{bytes[3]};
}

// The fields from the magic to the count, at 8 .. 27 of a header.
void PutFields(std::uint8_t* out, const CVstFileHeader& header)
{
    PutInt(out + kMagicAt, static_cast<std::uint32_t>(header.magic));
    PutInt(out + kFormatVersionAt, static_cast<std::uint32_t>(header.formatVersion));
    PutInt(out + kPluginIdAt, static_cast<std::uint32_t>(header.pluginId));
    PutInt(out + kPluginVersionAt, static_cast<std::uint32_t>(header.pluginVersion));
    PutInt(out + kCountAt, static_cast<std::uint32_t>(header.count));
}

void PutName(std::uint8_t* out, const std::string& name)
{
    // Clearing the whole field first gives the terminating zero and zero padding, since at most 27
    // bytes are copied: a name of 30 characters loses its last 3, and byte 28 stays zero.
    std::memset(out, 0, kVstFileProgramNameSize);
    std::memcpy(out, name.data(), std::min(name.size(), kVstFileProgramNameSize - 1));
}

// The byte count field of a whole file of size bytes.
void PutByteCount(VstFileBytes& file)
{
    // Has to run after the body is appended. A program with 2 values is 56 + 8 = 64 bytes long and
    // gets 64 - 8 = 56 here.
    PutInt(file.data() + kByteCountAt, static_cast<std::uint32_t>(file.size() - kBytesBeforeCount));
}

void Require(bool condition, const char* what)
{
    if (!condition)
        throw CVstFileError(what);
}

// A reader over the bytes of one file that refuses to read past them.
class CFileCursor {
public:
    CFileCursor(const std::uint8_t* bytes, std::size_t size) : m_bytes(bytes), m_size(size) {}

    // Returns a pointer into the caller's buffer, not a copy, and moves past the bytes. Take(0)
    // gives the current position without moving.
    const std::uint8_t* Take(std::size_t count)
    {
        // The position never passes the size, so this subtraction cannot wrap, while adding a huge
        // count to the position could.
        Require(count <= m_size - m_position, "the file ends early");
        const std::uint8_t* at = m_bytes + m_position;
        m_position += count;
        return at;
    }
    std::size_t Left() const { return m_size - m_position; }

private:
    const std::uint8_t* m_bytes;
    std::size_t m_size;
    std::size_t m_position = 0;
};

// Checks nothing itself: the caller must have made sure that at least 28 bytes are there.
CVstFileHeader ReadFields(const std::uint8_t* header)
{
    CVstFileHeader fields;
    fields.magic = static_cast<VstInt32>(GetInt(header + kMagicAt));
    fields.formatVersion = static_cast<VstInt32>(GetInt(header + kFormatVersionAt));
    fields.pluginId = static_cast<VstInt32>(GetInt(header + kPluginIdAt));
    fields.pluginVersion = static_cast<VstInt32>(GetInt(header + kPluginVersionAt));
    fields.count = static_cast<VstInt32>(GetInt(header + kCountAt));
    return fields;
}

// The header at the cursor, of the kind expected; its byte count must fit
// the bytes that follow.
CVstFileHeader TakeHeader(CFileCursor& cursor, std::size_t headerSize, VstInt32 expected, const char* what)
{
    // Taking the whole header first puts every fixed offset read from it within bounds and leaves
    // the cursor at the body.
    const std::uint8_t* header = cursor.Take(headerSize);
    Require(static_cast<VstInt32>(GetInt(header)) == kVstFileMagic, "the file does not start with \"CcnK\"");
    CVstFileHeader fields = ReadFields(header);
    Require(fields.magic == expected, what);
    const std::uint32_t claimed = GetInt(header + kByteCountAt);
    // The first test keeps the unsigned subtraction in the second from wrapping. For a program
    // header the count must be at least 48; with 2 values it is 56, so 8 more bytes must follow. A
    // count smaller than the rest is accepted, because inside a bank other programs follow.
    Require(claimed >= headerSize - kBytesBeforeCount && claimed - (headerSize - kBytesBeforeCount) <= cursor.Left(),
            "the file's byte count is larger than the file");
    return fields;
}

std::string TakeName(const std::uint8_t* field)
{
    // A field without a zero is legal input here: the search stops after 28 bytes and the name
    // then takes all of them.
    const auto* end = static_cast<const std::uint8_t*>(std::memchr(field, 0, kVstFileProgramNameSize));
    return std::string(reinterpret_cast<const char*>(field),
                       end ? static_cast<std::size_t>(end - field) : kVstFileProgramNameSize);
}

float TakeFloat(CFileCursor& cursor)
{
    return std::bit_cast<float>(GetInt(cursor.Take(4)));
}

// A chunk file's chunk: as many bytes as its size field gives.
VstFileBytes TakeChunk(CFileCursor& cursor, const std::uint8_t* sizeField)
{
    const std::uint32_t size = GetInt(sizeField);
    // Tested before the vector is built, so a false size cannot cause a huge allocation.
    Require(size <= cursor.Left(), "the chunk size is larger than the file");
    const std::uint8_t* chunk = cursor.Take(size);
    return VstFileBytes(chunk, chunk + size);
}

CVstProgramFile ReadProgram(CFileCursor& cursor)
{
    // Remembers where this program starts, because inside a bank its name lies at an offset from
    // its own header and not from the start of the file.
    const std::uint8_t* start = cursor.Take(0);
    CVstProgramFile program;
    program.header = TakeHeader(cursor, kVstProgramHeaderSize, kVstProgramValuesMagic, "not a program of values");
    program.name = TakeName(start + kNameOrReservedAt);
    // Dividing the bytes left avoids a product that could overflow. With 10 bytes left, a count of
    // 2 passes and 3 is refused.
    Require(program.header.count >= 0 && static_cast<std::size_t>(program.header.count) <= cursor.Left() / 4,
            "the program has more values than the file holds");
    for (VstInt32 i = 0; i < program.header.count; ++i)
        program.values.push_back(TakeFloat(cursor));
    return program;
}

} // namespace

VstFileBytes WriteVstProgramFile(const CVstProgramFile& program)
{
    // Any other magic takes the values branch and is written as it stands in the header.
    const bool chunk = program.header.magic == kVstProgramChunkMagic;
    CVstFileHeader fields = program.header;
    if (!chunk)
        fields.count = static_cast<VstInt32>(program.values.size());
    VstFileBytes file(kVstProgramHeaderSize, 0);
    PutInt(file.data(), static_cast<std::uint32_t>(kVstFileMagic));
    PutFields(file.data(), fields);
    PutName(file.data() + kNameOrReservedAt, program.name);
    if (chunk) {
        // The size lands at bytes 56 to 59, which completes the 60-byte chunk header, and the
        // chunk follows directly.
        PutInt(file, static_cast<std::uint32_t>(program.chunk.size()));
        file.insert(file.end(), program.chunk.begin(), program.chunk.end());
    } else {
        for (float value : program.values)
            PutInt(file, std::bit_cast<std::uint32_t>(value));
    }
    PutByteCount(file);
    return file;
}

VstFileBytes WriteVstBankFile(const CVstBankFile& bank)
{
    const bool chunk = bank.header.magic == kVstBankChunkMagic;
    CVstFileHeader fields = bank.header;
    if (!chunk)
        fields.count = static_cast<VstInt32>(bank.programs.size());
    VstFileBytes file(kVstBankHeaderSize, 0);
    PutInt(file.data(), static_cast<std::uint32_t>(kVstFileMagic));
    PutFields(file.data(), fields);
    if (fields.formatVersion >= 2)
        PutInt(file.data() + kNameOrReservedAt, static_cast<std::uint32_t>(bank.currentProgram));
    if (chunk) {
        PutInt(file, static_cast<std::uint32_t>(bank.chunk.size()));
        file.insert(file.end(), bank.chunk.begin(), bank.chunk.end());
    } else {
        for (const CVstProgramFile& program : bank.programs) {
            // Each program is written as a complete file with its own "CcnK" and byte count, which
            // is what ReadProgram expects when it walks the bank.
            const VstFileBytes bytes = WriteVstProgramFile(program);
            file.insert(file.end(), bytes.begin(), bytes.end());
        }
    }
    PutByteCount(file);
    return file;
}

CVstProgramFile ReadVstProgramFile(const std::uint8_t* bytes, std::size_t size)
{
    CFileCursor cursor(bytes, size);
    // The magic is looked at before the cursor has taken a header, so its 12 bytes need a check of
    // their own.
    Require(size >= kMagicAt + 4, "the file ends early");
    // ReadProgram also gets files of an unknown kind; its TakeHeader refuses them.
    if (static_cast<VstInt32>(GetInt(bytes + kMagicAt)) != kVstProgramChunkMagic)
        return ReadProgram(cursor);
    CVstProgramFile program;
    program.header = TakeHeader(cursor, kVstProgramChunkHeaderSize, kVstProgramChunkMagic, "not a program file");
    program.name = TakeName(bytes + kNameOrReservedAt);
    program.chunk = TakeChunk(cursor, bytes + kVstProgramHeaderSize);
    return program;
}

CVstBankFile ReadVstBankFile(const std::uint8_t* bytes, std::size_t size)
{
    CFileCursor cursor(bytes, size);
    Require(size >= kMagicAt + 4, "the file ends early");
    const bool chunk = static_cast<VstInt32>(GetInt(bytes + kMagicAt)) == kVstBankChunkMagic;
    CVstBankFile bank;
    // Whatever is not a chunk bank is tried as a bank of values, so a foreign magic fails in
    // TakeHeader.
    bank.header = TakeHeader(cursor, chunk ? kVstBankChunkHeaderSize : kVstBankHeaderSize,
                             chunk ? kVstBankChunkMagic : kVstBankValuesMagic, "not a bank file");
    if (bank.header.formatVersion >= 2)
        bank.currentProgram = static_cast<VstInt32>(GetInt(bytes + kNameOrReservedAt));
    if (chunk) {
        // The size field at byte 156 is the end of the 160-byte header already taken, so the
        // cursor stands at the chunk itself.
        bank.chunk = TakeChunk(cursor, bytes + kVstBankHeaderSize);
        return bank;
    }
    // Every program takes at least its header, so a count larger than the
    // file is refused before anything is read.
    Require(bank.header.count >= 0
                && static_cast<std::size_t>(bank.header.count) <= cursor.Left() / kVstProgramHeaderSize,
            "the bank has more programs than the file holds");
    // Each call leaves the cursor behind the program's last value, where the next "CcnK" must
    // follow at once; a program's own byte count is not used to skip ahead.
    for (VstInt32 i = 0; i < bank.header.count; ++i)
        bank.programs.push_back(ReadProgram(cursor));
    return bank;
}

std::array<std::uint8_t, kVstProgramChunkHeaderSize>
EncodeVstProgramChunkHeader(const CVstFileHeader& header, const std::string& name, std::uint32_t chunkSize)
{
    std::array<std::uint8_t, kVstProgramChunkHeaderSize> bytes{};
    PutInt(bytes.data(), static_cast<std::uint32_t>(kVstFileMagic));
    // Counts the 52 header bytes after this field as well: a chunk of 100 bytes gives 152.
    PutInt(bytes.data() + kByteCountAt, chunkSize + static_cast<std::uint32_t>(bytes.size() - kBytesBeforeCount));
    PutFields(bytes.data(), header);
    PutName(bytes.data() + kNameOrReservedAt, name);
    PutInt(bytes.data() + kVstProgramHeaderSize, chunkSize);
    return bytes;
}

std::array<std::uint8_t, kVstBankChunkHeaderSize> EncodeVstBankChunkHeader(const CVstFileHeader& header,
                                                                           std::uint32_t chunkSize)
{
    // The braces zero the 128 reserved bytes, and nothing below writes to them.
    std::array<std::uint8_t, kVstBankChunkHeaderSize> bytes{};
    PutInt(bytes.data(), static_cast<std::uint32_t>(kVstFileMagic));
    // Here 152 header bytes follow the field, so a chunk of 100 bytes gives 252.
    PutInt(bytes.data() + kByteCountAt, chunkSize + static_cast<std::uint32_t>(bytes.size() - kBytesBeforeCount));
    PutFields(bytes.data(), header);
    PutInt(bytes.data() + kVstBankHeaderSize, chunkSize);
    return bytes;
}

CVstFileHeader DecodeVstChunkHeader(const std::uint8_t* bytes)
{
    // Needs 28 readable bytes, which the caller must ensure since no size is passed. The byte
    // count is not examined.
    Require(static_cast<VstInt32>(GetInt(bytes)) == kVstFileMagic, "the file does not start with \"CcnK\"");
    return ReadFields(bytes);
}
